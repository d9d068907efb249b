/*
 * End-to-end tests of the desktop view against a running test server. Each test signs in, starts a
 * session whose preferences are reset to all groups, an ascending field-1 sort and a shown detail
 * pane of fixed width, and then builds and shows the view and keeps pointers to its list and
 * model. Tests drive the view with real mouse clicks on rows, header sections and tool buttons,
 * and through the group box. They then check the model rows, the selection, the detail pane
 * content and the stored preferences. Teardown destroys the view before the session it was built
 * on and expects the fixture's notice list to be empty.
 */
#include "e2e/ServerFixture.h"

#include "GuiTestApp.h"

#include "core/app/CSession.h"
#include "core/model/CShowColumns.h"
#include "core/prefs/CAppPrefMgr.h"
#include "core/prefs/SortKey.h"
#include "gui/views/CCofferlyDesktopView.h"
#include "gui/views/CCofferlyDetailView.h"
#include "gui/views/CQtPicture.h"
#include "gui/views/CRecordListCtrl.h"
#include "gui/views/CRecordListModel.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace cofferly {
namespace {

class DesktopViewTest : public e2e::ServerFixture {
protected:
    // This width is written to the preferences in SetUp. It is checked both on the shown pane and
    // in the preferences reread after SaveViewState.
    static constexpr int kPaneWidth = 260;

    // The application object must exist before any widget is made. Sign-in must succeed before the
    // session can start with the same user and password.
    void SetUp() override {
        gui_testing::EnsureApplication();
        InstallQtPictureDecoder();
        ServerFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(SignIn());
        // Preferences live under the fixture directory's data folder. A later CAppPrefMgr on the
        // same path can reread what this session stored.
        m_session = std::make_unique<CSession>(
            m_connector, std::make_shared<CAppPrefMgr>(m_connector, s_directory / "data"));
        ASSERT_EQ(m_session->Start(e2e::kUser, e2e::kPassword).status, 0);
        // Every test opens on all groups sorted by field 1, whatever an earlier test stored.
        m_session->Prefs()->SetCurrentGroup(CUID::Wildcard());
        m_session->Prefs()->SetSortInfo(sortkey::kFieldOneAscending);
        m_session->Prefs()->SetShowDetailPane(1);
        m_session->Prefs()->SetDetailPaneWidth(kPaneWidth);
        // The view reads the group, sort key and pane settings from the preferences when it is
        // constructed, so they are set first.
        m_view = std::make_unique<CCofferlyDesktopView>(*m_session);
        // A fixed, shown size gives rows and header sections real on-screen rectangles for the
        // simulated clicks.
        m_view->resize(1000, 500);
        m_view->show();
        m_list = m_view->RecordList();
        m_model = m_list->Model();
    }

    void TearDown() override {
        // The view was built on a reference to the session, so the view is reset first.
        m_view.reset();
        m_session.reset();
        EXPECT_TRUE(m_notices.empty());
    }

    // The records of the vault not marked deleted, of one group or (wildcard) of all.
    std::size_t CountRecords(const CUID& groupID) const {
        return m_session->Database().GetRecords().CountMatching(CUID::Wildcard(), groupID);
    }

    const CCategoryItem* Group(const std::string& name) const {
        return static_cast<const CCategoryItem*>(
            m_session->Database().GetGroups().FindByName(name));
    }

    // The box label of a group: its name and the count of its records.
    QString GroupLabel(const std::string& name) const {
        const CCategoryItem* group = Group(name);
        if (group == nullptr)
            return QString();
        // For example, "Finance" holding 3 live records gives "Finance (3)". The count is read
        // fresh, so the label still matches the box after records change.
        return QString::fromStdString(name + " (" + std::to_string(CountRecords(group->GetID())) +
                                      ")");
    }

    void ChooseGroup(const std::string& name) {
        const int index = m_view->GroupBox()->findText(GroupLabel(name));
        // Index 0 is the All Groups entry, so a real group sits at 1 or later. A failing ASSERT
        // here only returns from this helper.
        ASSERT_GE(index, 1) << name;
        m_view->GroupBox()->setCurrentIndex(index);
    }

    // The first shown record with a masked, non-empty field 2.
    const CRecord* RecordWithMaskedFieldTwo() const {
        for (int row = 0; row < m_model->rowCount(); ++row) {
            const CRecord* record = m_model->RecordAt(row);
            // Field index 1 is the second field. A masked but empty field would not show the
            // "****" the tests look for, so it is skipped.
            if (record->IsFieldMasked(1) && !record->GetField(1).empty())
                return record;
        }
        return nullptr;
    }

    // The text of a column id in every row, top to bottom.
    std::vector<std::string> Column(int columnId) const {
        std::vector<std::string> texts;
        // Column ids are mapped to model sections, because a section number need not equal its id.
        const int section = m_model->ColumnOf(columnId);
        for (int row = 0; row < m_model->rowCount(); ++row)
            texts.push_back(m_model->index(row, section).data().toString().toStdString());
        return texts;
    }

    void ClickRow(int row, Qt::KeyboardModifiers modifiers = {}) {
        // Clicks land on the field-1 cell. scrollTo comes first so the cell's visualRect lies
        // inside the viewport; an off-screen cell would give a point outside it.
        const QModelIndex cell = m_model->index(row, m_model->ColumnOf(kColumnField1));
        m_list->scrollTo(cell);
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, modifiers,
                          m_list->visualRect(cell).center());
    }

    void ClickHeader(int columnId) {
        QHeaderView* header = m_list->horizontalHeader();
        const int section = m_model->ColumnOf(columnId);
        // The point is the middle of the section in viewport coordinates. For example, a section
        // at 100 with size 140 gives x 170, at half the header's height.
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    void ClickButton(const char* objectName) {
        auto* button = m_view->findChild<QToolButton*>(QString::fromLatin1(objectName));
        ASSERT_NE(button, nullptr) << objectName;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // The value of the pane's Group line (kind Group) or of the line of a field index.
    std::string PaneValue(int fieldIndex) const {
        const auto& content = m_view->DetailPane()->Content();
        // The pane's content is optional. Sentinel strings keep a failed comparison readable
        // instead of dereferencing an empty optional.
        if (!content)
            return "<no content>";
        for (const auto& line : content->lines) {
            if (line.fieldIndex == fieldIndex)
                return line.value;
        }
        return "<no line>";
    }

    std::unique_ptr<CSession> m_session;
    std::unique_ptr<CCofferlyDesktopView> m_view;
    CRecordListCtrl* m_list = nullptr;
    CRecordListModel* m_model = nullptr;
};

TEST_F(DesktopViewTest, OpensWithTheBoxesTheColumnsAndTheFirstRowShown) {
    QComboBox* groups = m_view->GroupBox();
    EXPECT_EQ(groups->objectName(), "groupBox");
    EXPECT_EQ(m_view->SearchBox()->placeholderText(), " Search");
    const std::size_t total = CountRecords(CUID::Wildcard());
    // The box must hold at least All Groups, the two named groups and the trailing Edit Groups
    // entry.
    ASSERT_GE(groups->count(), 4);
    EXPECT_EQ(groups->itemText(0).toStdString(), "All Groups (" + std::to_string(total) + ")");
    EXPECT_EQ(groups->itemText(groups->count() - 1), "Edit Groups...");
    const int finance = groups->findText(GroupLabel("Finance"));
    const int shared = groups->findText(GroupLabel("Shared"));
    EXPECT_GE(finance, 1);
    // Finance must come before Shared in the box, and after All Groups.
    EXPECT_LT(finance, shared);

    EXPECT_EQ(static_cast<std::size_t>(m_model->rowCount()), total);
    EXPECT_EQ(m_model->columnCount(), CShowColumns::kColumnCount);
    EXPECT_EQ(m_list->horizontalHeader()->sectionSize(m_model->ColumnOf(kColumnType)), 140);
    // With nothing stored, the view opens with row 0 selected and its record in the pane.
    ASSERT_NE(m_view->GetSelectedRecord(), nullptr);
    EXPECT_EQ(m_list->selectionModel()->selectedRows().front().row(), 0);
    EXPECT_TRUE(m_view->DetailPane()->Content().has_value());
    EXPECT_EQ(m_view->DetailPane()->width(), kPaneWidth);
    EXPECT_FALSE(m_view->IsUnmasked());
}

TEST_F(DesktopViewTest, GroupNarrowsSelectionFillsPaneMaskShowsPlainAndHeaderReverses) {
    ChooseGroup("Shared");
    const CUID shared = Group("Shared")->GetID();
    EXPECT_EQ(m_view->GetCurrentGroupID(), shared);
    ASSERT_EQ(static_cast<std::size_t>(m_model->rowCount()), CountRecords(shared));
    ASSERT_GE(m_model->rowCount(), 2);
    // Choosing a group leaves no record selected, so the pane is empty.
    EXPECT_FALSE(m_view->DetailPane()->Content().has_value());
    for (const std::string& group : Column(kColumnGroup))
        EXPECT_EQ(group, "Shared");

    // The view opened sorted by field 1 ascending: its header turns that round, then back.
    ClickHeader(kColumnField1);
    EXPECT_EQ(m_view->GetSortKey(), sortkey::Make(kColumnField1, false));
    const std::vector<std::string> descending = Column(kColumnField1);
    // Differing first and last values keep the reversal check below from passing on a column of
    // equal texts.
    ASSERT_NE(descending.front(), descending.back());
    ClickHeader(kColumnField1);
    EXPECT_EQ(m_view->GetSortKey(), sortkey::Make(kColumnField1, true));
    EXPECT_EQ(Column(kColumnField1),
              std::vector<std::string>(descending.rbegin(), descending.rend()));
    // Another column always starts ascending.
    ClickHeader(kColumnDateModified);
    EXPECT_EQ(m_view->GetSortKey(), sortkey::Make(kColumnDateModified, true));

    const CRecord* masked = RecordWithMaskedFieldTwo();
    ASSERT_NE(masked, nullptr) << "the demo's web logins mask their password";
    ClickRow(m_model->RowOf(masked));
    ASSERT_EQ(m_view->GetSelectedRecord(), masked);
    ASSERT_TRUE(m_view->DetailPane()->Content().has_value());
    EXPECT_EQ(m_view->DetailPane()->Content()->header, masked->GetDisplayValue(0, true));
    EXPECT_EQ(m_view->DetailPane()->Content()->lines.front().value, "Shared");
    // A masked field reads "****" in both the pane and the list cell until the mask button is
    // pressed.
    EXPECT_EQ(PaneValue(1), "****");
    // Field 2 is the column right after field 1 in the column ids.
    const int passwordSection = m_model->ColumnOf(kColumnField1 + 1);
    const QModelIndex passwordCell = m_model->index(m_model->RowOf(masked), passwordSection);
    EXPECT_EQ(passwordCell.data().toString(), "****");

    ClickButton("maskButton");
    EXPECT_TRUE(m_view->IsUnmasked());
    EXPECT_EQ(PaneValue(1), masked->GetField(1));
    // The same cell index is read again and now shows the plain value, so unmasking repaints the
    // model data, not only the pane.
    EXPECT_EQ(passwordCell.data().toString().toStdString(), masked->GetField(1));
    ClickButton("maskButton");
    EXPECT_FALSE(m_view->IsUnmasked());
    EXPECT_EQ(PaneValue(1), "****");

    // A second row selected too: no selected record, the pane is cleared.
    ClickRow(m_model->RowOf(masked) == 0 ? 1 : 0, Qt::ControlModifier);
    EXPECT_EQ(m_list->selectionModel()->selectedRows().size(), 2);
    EXPECT_EQ(m_view->GetSelectedRecord(), nullptr);
    EXPECT_FALSE(m_view->DetailPane()->Content().has_value());
}

TEST_F(DesktopViewTest, EditGroupsEntryKeepsTheGroupAndAsksForTheEditor) {
    ChooseGroup("Finance");
    const CUID finance = m_view->GetCurrentGroupID();
    const QString label = m_view->GroupBox()->currentText();
    const int rows = m_model->rowCount();
    QSignalSpy editGroups(m_view.get(), &CCofferlyDesktopView::EditGroupsRequested);
    // The last entry is Edit Groups. Picking it emits the request once and puts the box back on
    // the previous group, with rows unchanged.
    m_view->GroupBox()->setCurrentIndex(m_view->GroupBox()->count() - 1);
    EXPECT_EQ(editGroups.count(), 1);
    EXPECT_EQ(m_view->GroupBox()->currentText(), label);
    EXPECT_EQ(m_view->GetCurrentGroupID(), finance);
    EXPECT_EQ(m_model->rowCount(), rows);
}

TEST_F(DesktopViewTest, EverySelectionOfARecordCountsAsOneView) {
    ChooseGroup("Shared");
    ASSERT_GE(m_model->rowCount(), 2);
    CRecord* record = m_model->RecordAt(1);
    const std::uint64_t before = record->GetViewCount();
    for (int pass = 0; pass < 3; ++pass) {
        ClickRow(0);
        ClickRow(1);
        // Each pass moves the selection from row 0 to row 1 once. Over three passes that gives
        // exactly +3 on row 1's record.
        ClickRow(1); // a click on the selected row is no new selection
    }
    EXPECT_EQ(record->GetViewCount(), before + 3);
}

TEST_F(DesktopViewTest, ReleaseEmptiesTheDisplaysAndRefreshBringsTheSelectionBack) {
    ChooseGroup("Shared");
    const QString label = m_view->GroupBox()->currentText();
    const int rows = m_model->rowCount();
    ClickRow(1);
    const CUID selectedID = m_view->GetSelectedRecord()->GetID();

    // Releasing the vault empties the list, the group box, the selection and the pane together.
    m_view->ReleaseVault();
    EXPECT_EQ(m_model->rowCount(), 0);
    EXPECT_EQ(m_view->GroupBox()->count(), 0);
    EXPECT_EQ(m_view->GetSelectedRecord(), nullptr);
    EXPECT_FALSE(m_view->DetailPane()->Content().has_value());

    // A reload replaces every record object meanwhile.
    ASSERT_EQ(m_session->Reload().status, 0);
    m_view->RefreshAll();
    EXPECT_EQ(m_model->rowCount(), rows);
    EXPECT_EQ(m_view->GroupBox()->currentText(), label);
    ASSERT_NE(m_view->GetSelectedRecord(), nullptr);
    EXPECT_EQ(m_view->GetSelectedRecord()->GetID(), selectedID);
    EXPECT_TRUE(m_view->DetailPane()->Content().has_value());
}

TEST_F(DesktopViewTest, ButtonsToggleTheDetailsAndAskForAReloadAndTheStateIsStored) {
    QSignalSpy reload(m_view.get(), &CCofferlyDesktopView::ReloadRequested);
    ClickButton("reloadButton");
    EXPECT_EQ(reload.count(), 1);

    const bool shown = m_view->IsDetailPaneShown();
    // The toggle must change both the stored flag and the pane's visibility. A second click
    // restores the starting state.
    ClickButton("detailsButton");
    EXPECT_EQ(m_view->IsDetailPaneShown(), !shown);
    EXPECT_EQ(m_view->DetailPane()->isVisible(), !shown);
    ClickButton("detailsButton");
    EXPECT_EQ(m_view->IsDetailPaneShown(), shown);

    ChooseGroup("Finance");
    // Clicking the group column changes the sort key, so the saved key differs from the SetUp
    // default.
    ClickHeader(kColumnGroup);
    const std::uint32_t key = m_view->GetSortKey();
    m_view->SaveViewState();
    // A separate preference manager on the same directory shows what SaveViewState actually wrote.
    CAppPrefMgr reread(m_connector, s_directory / "data");
    ASSERT_TRUE(reread.LoadPreferences(m_session->CurrentUser()));
    EXPECT_EQ(reread.GetSortInfo(), key);
    EXPECT_EQ(reread.GetCurrentGroup(), m_view->GetCurrentGroupID());
    EXPECT_EQ(reread.GetShowDetailPane() != 0, shown);
    EXPECT_EQ(reread.GetDetailPaneWidth(), kPaneWidth);

    // A new view opens on the stored group and sort key.
    CCofferlyDesktopView restored(*m_session);
    EXPECT_EQ(restored.GetCurrentGroupID(), m_view->GetCurrentGroupID());
    EXPECT_EQ(restored.GetSortKey(), key);
}

} // namespace
} // namespace cofferly
