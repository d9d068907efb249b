/*
 * Drives the main window's panel, tree and list modes and the settings they save, through the
 * signed-in client of ViewFixture. Each test acts on the UI, compares the visible labels or row
 * counts with values worked out from the vault, then calls CloseAndStartAgain, which drops the app
 * and the connector and preference singletons and signs in again, so the checks after it see only
 * what a fresh start restores. TypeLabels is the reference that both the panel's type list and the
 * tree's top rows are compared with.
 */
#include "ViewFixture.h"

#include "core/model/CTypesList.h"
#include "core/search/CSmartTypesMgr.h"
#include "core/view/CMainViewState.h"
#include "gui/views/CCofferlyDetailView.h"
#include "gui/views/CPanelViewCtrl.h"

#include <QListView>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTreeView>

namespace cofferly::guitest {
namespace {

// "Name (N)" for every type with live records, N counted here from the vault, in name order.
QStringList TypeLabels(CSession& session) {
    // Keyed by type name; std::map orders by code unit, so the labels are sorted again
    // case-insensitively below.
    std::map<QString, int> counts;
    for (const CRecord* record : session.Database().GetRecords()) {
        // GetRecords can hand back deleted records, and skipping them keeps the counts to the live
        // ones the views show.
        if (record->IsDeleted())
            continue;
        const CTypeItem* type = session.Database().GetTypes().FindType(record->GetTypeID());
        ++counts[QString::fromStdString(type->GetName())];
    }
    QStringList labels;
    // For example, three live records of type Web Login give "Web Login (3)".
    for (const auto& [name, count] : counts)
        labels << QString("%1 (%2)").arg(name).arg(count);
    // The sort runs over the whole label, so "bank (1)" comes before "Email (2)" whatever their
    // case.
    labels.sort(Qt::CaseInsensitive);
    return labels;
}

class PanelModeTest : public ViewFixture {};

TEST_F(PanelModeTest, ViewingARecordRaisesRecentlyViewedAndTheServerKeepsIt) {
    ASSERT_TRUE(StartSignedIn());
    ClickViewButton("panelViewButton");
    ASSERT_EQ(View()->Mode(), CMainViewState::kPanel);
    EXPECT_EQ(ListLabels("panelTypeList"), TypeLabels(*m_app->Session()));
    // The new-type action is visible in panel mode and hidden in tree mode (checked again in the
    // tree test).
    EXPECT_TRUE(Frame()->findChild<QToolButton*>("newTypeButton")->defaultAction()->isVisible());
    const QStringList smart = ListLabels("panelSmartList");
    // Exactly three smart entries; the middle one's count is read from CSmartTypesMgr before
    // anything has been viewed here.
    ASSERT_EQ(smart.size(), 3);
    EXPECT_TRUE(smart[0].startsWith("Recently Modified(")) << smart[0].toStdString();
    EXPECT_TRUE(smart[2].startsWith("Most Viewed(")) << smart[2].toStdString();
    const int viewedBefore = CSmartTypesMgr::Instance()->GetCount(SmartKind::RecentlyViewed);
    EXPECT_EQ(smart[1], QString("Recently Viewed(%1)").arg(viewedBefore));

    auto* types = Frame()->findChild<QListWidget*>("panelTypeList");
    // Matched by pattern because the label ends in a vault-dependent count.
    types->setCurrentRow(
        static_cast<int>(ListLabels("panelTypeList").indexOf(QRegularExpression("^Web Login .*"))));
    const QStringList labels = ListLabels("panelRecordList");
    const int botRow = static_cast<int>(labels.indexOf("build-bot"));
    ASSERT_GE(botRow, 0);
    EXPECT_TRUE(labels.contains("alice.private"));
    auto* records = Frame()->findChild<QListView*>("panelRecordList");
    // Making build-bot the current row counts as viewing it: the detail pane shows it and the
    // Recently Viewed count rises.
    records->selectionModel()->setCurrentIndex(records->model()->index(botRow, 0),
                                               QItemSelectionModel::ClearAndSelect);
    // The list keeps ten at most.
    const QString raised = QString("Recently Viewed(%1)").arg(std::min(viewedBefore + 1, 10));
    // The label may not change at once, so WaitFor polls; with 4 viewed before it expects
    // "Recently Viewed(5)", with 10 it stays at 10.
    EXPECT_TRUE(WaitFor([&] { return ListLabels("panelSmartList").value(1) == raised; }))
        << ListLabels("panelSmartList").value(1).toStdString();
    EXPECT_EQ(View()->DetailPane()->Content()->header, "build-bot");

    ASSERT_TRUE(CloseAndStartAgain());
    EXPECT_EQ(View()->Mode(), CMainViewState::kPanel);
    // Panel mode is stored as 0; list mode is stored as 1 in the tree test.
    EXPECT_EQ(Prefs().GetLastView(), 0);
    auto* smartList = Frame()->findChild<QListWidget*>("panelSmartList");
    // Item 1 is Recently Viewed; build-bot among its records shows the viewing survived the
    // restart.
    emit smartList->itemClicked(smartList->item(1));
    EXPECT_TRUE(ListLabels("panelRecordList").contains("build-bot"));

    // The heading collapses the smart list, giving its room to the types, and expands it again.
    auto* heading = Frame()->findChild<QToolButton*>("smartTypesHeader");
    auto* typeList = Frame()->findChild<QListWidget*>("panelTypeList");
    ASSERT_NE(heading, nullptr);
    // Taken before collapsing so the height after expanding again can be compared exactly.
    const int typesHeight = typeList->height();
    QTest::mouseClick(heading, Qt::LeftButton);
    EXPECT_FALSE(smartList->isVisible());
    EXPECT_GT(typeList->height(), typesHeight);
    QTest::mouseClick(heading, Qt::LeftButton);
    EXPECT_TRUE(smartList->isVisible());
    EXPECT_EQ(typeList->height(), typesHeight);
}

class TreeModeTest : public ViewFixture {};

TEST_F(TreeModeTest, SearchLeavesOneRecordAndListModeEmptiesTheBox) {
    ASSERT_TRUE(StartSignedIn());
    ClickViewButton("treeViewButton");
    ASSERT_EQ(View()->Mode(), CMainViewState::kTree);
    auto* tree = Frame()->findChild<QTreeView*>("recordTree");
    EXPECT_EQ(Labels(tree->model()), TypeLabels(*m_app->Session()));
    EXPECT_FALSE(Frame()->findChild<QToolButton*>("newTypeButton")->defaultAction()->isVisible());
    // The button of the mode already shown is disabled.
    EXPECT_FALSE(Frame()->findChild<QToolButton*>("treeViewButton")->isEnabled());

    // alice's URL, which no other record holds.
    QTest::keyClicks(View()->SearchBox(), "intranet.example.com");
    const QAbstractItemModel* model = tree->model();
    // The search leaves one type row with one child, alice, who also becomes the detail pane's
    // record.
    ASSERT_EQ(Labels(model), QStringList({"Web Login (1)"}));
    EXPECT_EQ(Labels(model, model->index(0, 0)), QStringList({"alice"}));
    EXPECT_EQ(View()->DetailPane()->Content()->header, "alice");

    ClickViewButton("listViewButton");
    // Switching to list mode empties the box, so every live record is listed again.
    EXPECT_EQ(View()->SearchBox()->text(), "");
    EXPECT_EQ(RowCount(), LiveRecordCount());
    EXPECT_EQ(Prefs().GetLastView(), 1);

    // In list mode the box filters too.
    QTest::keyClicks(View()->SearchBox(), "COMPANY INTRANET");
    EXPECT_EQ(RowCount(), 1);
}

class SearchColumnTest : public ViewFixture {};

TEST_F(SearchColumnTest, FieldOneOnlyStopsMatchingOtherFieldsAndSurvivesARestart) {
    ASSERT_TRUE(StartSignedIn());
    // build-bot's URL.
    QTest::keyClicks(View()->SearchBox(), "ci.example");
    // With every field searched, the URL finds build-bot.
    EXPECT_EQ(RowCount(), 1);

    // Page 0 of Options holds the search-column choice; picking field 1 stores column 1 and the
    // URL stops matching.
    RunOptions(0,
               [](QWidget* dialog) { Child<QRadioButton>(dialog, "searchField1Radio")->click(); });
    EXPECT_EQ(RowCount(), 0);
    EXPECT_EQ(Prefs().GetSearchColumn(), 1);

    ASSERT_TRUE(CloseAndStartAgain());
    // The stored column 1 comes back as kSearchFirstField.
    EXPECT_EQ(View()->SearchColumns(), kSearchFirstField);
    QTest::keyClicks(View()->SearchBox(), "ci.example");
    EXPECT_EQ(RowCount(), 0);
    View()->SearchBox()->clear();
    QTest::keyClicks(View()->SearchBox(), "build");
    // "build" still matches because it is in build-bot's first field, the only one searched.
    EXPECT_EQ(RowCount(), 1);

    RunOptions(0, [](QWidget* dialog) { Child<QRadioButton>(dialog, "searchAllRadio")->click(); });
    // Searching every field is stored as -1.
    EXPECT_EQ(Prefs().GetSearchColumn(), -1);
}

class DetailsStateTest : public ViewFixture {};

TEST_F(DetailsStateTest, HiddenPaneAndItsWidthComeBackAfterARestart) {
    ASSERT_TRUE(StartSignedIn());
    auto* splitter = qobject_cast<QSplitter*>(View()->DetailPane()->parentWidget());
    ASSERT_NE(splitter, nullptr);
    // For example, panes of 680 and 320 give 1000, and the sizes set are {680, 320}.
    const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
    splitter->setSizes({total - 320, 320});
    ASSERT_EQ(View()->DetailPane()->width(), 320);
    // Hidden only after the width is set, so the width stored is the 320 chosen.
    View()->ToggleDetails();
    EXPECT_FALSE(View()->DetailPane()->isVisible());

    ASSERT_TRUE(CloseAndStartAgain());
    EXPECT_FALSE(View()->IsDetailPaneShown());
    EXPECT_FALSE(View()->DetailPane()->isVisible());
    EXPECT_EQ(Prefs().GetDetailPaneWidth(), 320);
    View()->ToggleDetails();
    // The width is applied after the pane shows, so it is polled.
    EXPECT_TRUE(WaitFor([this] { return View()->DetailPane()->width() == 320; }))
        << View()->DetailPane()->width();
}

} // namespace
} // namespace cofferly::guitest
