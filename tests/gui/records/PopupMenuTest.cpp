/*
 * Exercises the record popup menu built by Records().BuildPopupMenu(): which entries are enabled
 * for one, two or no selected rows, and how the group and type submenus move and retype a record.
 * Each test selects rows first and builds a fresh menu before triggering an entry; after a
 * selection change it re-selects and rebuilds before the next trigger. Every move or retype is
 * checked on the live record and again after ReloadVault, which shows the change was stored. One
 * test logs in as bob to see groups greyed by his rights. The last test retypes a record by
 * sending drag events by hand to the panel view's type list.
 */
#include "RecordsFixture.h"

#include "core/model/CTypeItem.h"
#include "core/view/CMainViewState.h"
#include "gui/app/CRecordPopupMenu.h"
#include "gui/views/CPanelRecordModel.h"
#include "gui/views/CPanelViewCtrl.h"

#include <QDragEnterEvent>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QTest>

#include <memory>

namespace cofferly::guitest {
namespace {

class PopupMenuTest : public RecordsFixture {
protected:
    // Matches the text exactly and searches only this menu's own actions, not its submenus; it
    // returns null when nothing matches.
    static QAction* Entry(QMenu* menu, const QString& text) {
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }
    // Separators are skipped, so comparisons with an expected list ignore the menu's dividers.
    static QStringList Texts(QMenu* menu) {
        QStringList texts;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator())
                texts << action->text();
        }
        return texts;
    }
    // Looks the action up by object name anywhere below the menu; a missing action counts as
    // disabled.
    static bool Enabled(QMenu* menu, const char* name) {
        auto* action = menu->findChild<QAction*>(name);
        return action != nullptr && action->isEnabled();
    }
};

TEST_F(PopupMenuTest, GroupAndTypeEntriesMoveAndRetypeAndTheSelectionGreysEntries) {
    ASSERT_TRUE(StartAs(e2e::kUser, e2e::kPassword));
    CRecord* record = RecordsIn("Shared", 1).front();
    const CUID id = record->GetID();
    const std::string type = Database().GetTypes().FindType(record->GetTypeID())->GetName();
    // The target always differs from the record's own type, so the retype changes something: a
    // Credit Card record goes to E-mail, and any other record goes to Credit Card.
    const std::string target = type == "Credit Card" ? "E-mail" : "Credit Card";
    SelectRows({record});

    std::unique_ptr<CRecordPopupMenu> menu = Records().BuildPopupMenu();
    const QList<QAction*> entries = menu->actions();
    // Makes sure the menu holds at least kAttachmentPosition entries before the last one is read.
    ASSERT_GT(entries.size(), CRecordPopupMenu::kAttachmentPosition - 1);
    EXPECT_EQ(entries.back()->text(), "Add Attachment");
    for (const char* name :
         {"popupEditAction", "popupCustomizeAction", "popupDeleteAction", "popupDuplicateAction",
          "popupAttachmentAction", "popupExportAction", "popupPrintAction"})
        EXPECT_TRUE(Enabled(menu.get(), name)) << name;
    // Only a web login fills a page.
    EXPECT_EQ(Enabled(menu.get(), "popupAutoFillAction"), type == "Web Login");
    // The record's current group and type are the checked entries, and each submenu ends with its
    // edit entry.
    QMenu* groups = menu->GroupMenu();
    EXPECT_EQ(Texts(groups).back(), "Edit Groups...");
    EXPECT_EQ(Texts(menu->TypeMenu()).back(), "Edit Types...");
    ASSERT_NE(Entry(groups, "Shared"), nullptr);
    EXPECT_TRUE(Entry(groups, "Shared")->isChecked());
    ASSERT_NE(Entry(menu->TypeMenu(), QString::fromStdString(type)), nullptr);
    EXPECT_TRUE(Entry(menu->TypeMenu(), QString::fromStdString(type))->isChecked());
    // Finance lets alice add but not edit, so the server refuses the moved record: it stays.
    ASSERT_NE(Entry(groups, "Finance"), nullptr);
    Entry(groups, "Finance")->trigger();
    EXPECT_EQ(m_prompt->Texts(),
              std::vector<std::string>{"Operation failed. Please reload the database first."});
    // The refusal reaches the user as one prompt text, and the record keeps its Shared group ID.
    EXPECT_EQ(record->GetGroupID(), FindGroup("Shared")->GetID());
    m_prompt->Clear();

    // The record is selected again and a new menu is built before the next entry is triggered.
    SelectRows({record});
    menu = Records().BuildPopupMenu();
    groups = menu->GroupMenu();
    ASSERT_NE(Entry(groups, "Engineering"), nullptr);
    Entry(groups, "Engineering")->trigger();
    EXPECT_EQ(record->GetGroupID(), FindGroup("Engineering")->GetID());

    SelectRows({record});
    menu = Records().BuildPopupMenu();
    ASSERT_NE(Entry(menu->TypeMenu(), QString::fromStdString(target)), nullptr);
    Entry(menu->TypeMenu(), QString::fromStdString(target))->trigger();
    EXPECT_EQ(record->GetTypeID(), FindType(target)->GetID());
    EXPECT_TRUE(m_prompt->Texts().empty());

    // ReloadVault replaces the loaded records, so the record is fetched again by its ID. Its group
    // and type must have survived the reload.
    Frame()->ReloadVault();
    record = Database().GetRecords().FindRecordByID(id);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetGroupID(), FindGroup("Engineering")->GetID());
    EXPECT_EQ(record->GetTypeID(), FindType(target)->GetID());

    // Two rows: the single-record entries are greyed, moving and retyping stay on offer.
    SelectRows(RecordsIn("Shared", 2));
    // The record entries are checked on a menu built for two selected rows.
    menu = Records().BuildPopupMenu();
    for (const char* name :
         {"popupEditAction", "popupDuplicateAction", "popupCustomizeAction", "popupPrintAction"})
        EXPECT_FALSE(Enabled(menu.get(), name)) << name;
    // Delete stays enabled for a multi-row selection.
    EXPECT_TRUE(Enabled(menu.get(), "popupDeleteAction"));
    EXPECT_NE(Entry(menu->GroupMenu(), "Engineering"), nullptr);
    EXPECT_NE(Entry(menu->TypeMenu(), "Web Login"), nullptr);

    // With nothing selected, every record entry is greyed and each submenu holds only its edit
    // entry.
    View()->RecordList()->clearSelection();
    menu = Records().BuildPopupMenu();
    for (const char* name : {"popupEditAction", "popupDuplicateAction", "popupCustomizeAction",
                             "popupPrintAction", "popupDeleteAction", "popupExportAction"})
        EXPECT_FALSE(Enabled(menu.get(), name)) << name;
    EXPECT_EQ(Texts(menu->GroupMenu()), QStringList{"Edit Groups..."});
    EXPECT_EQ(Texts(menu->TypeMenu()), QStringList{"Edit Types..."});
}

TEST_F(PopupMenuTest, GroupsWithoutTheAddRightAreGreyedAndRecordsBobMayNotEditOfferNoMove) {
    // bob lacks the add right in Shared and Operations, so those groups are listed but greyed;
    // Finance and his personal group are offered.
    ASSERT_TRUE(StartAs("bob@example.com", "bob-password"));
    SelectRows(RecordsIn("Shared", 1));
    std::unique_ptr<CRecordPopupMenu> menu = Records().BuildPopupMenu();
    QMenu* groups = menu->GroupMenu();
    for (const char* greyed : {"Shared", "Operations"}) {
        ASSERT_NE(Entry(groups, greyed), nullptr) << greyed;
        EXPECT_FALSE(Entry(groups, greyed)->isEnabled()) << greyed;
    }
    for (const char* offered : {"Finance", "Personal-bob@example.com"}) {
        ASSERT_NE(Entry(groups, offered), nullptr) << offered;
        EXPECT_TRUE(Entry(groups, offered)->isEnabled()) << offered;
    }

    SelectRows(RecordsIn("Finance", 1));
    menu = Records().BuildPopupMenu();
    // A record bob may not edit gets neither group nor type entries.
    EXPECT_EQ(Texts(menu->GroupMenu()), QStringList{"Edit Groups..."});
    EXPECT_EQ(Texts(menu->TypeMenu()), QStringList{"Edit Types..."});
}

// Offscreen there is no drag loop to run, so the drag's events are sent to the type list as
// the toolkit would send them, with the data the record list gives a drag.
TEST_F(PopupMenuTest, DroppingAPanelRecordOnAnotherTypeRetypesIt) {
    ASSERT_TRUE(StartAs(e2e::kUser, e2e::kPassword));
    ChooseGroup("Shared");
    View()->SwitchMode(CMainViewState::kPanel);
    CPanelViewCtrl* panel = View()->Panel();
    CRecord* record = panel->SelectedRecord();
    ASSERT_NE(record, nullptr);
    const CUID id = record->GetID();
    QListWidget* types = panel->TypeList();
    const QString own = QString::fromStdString(
        Database().GetTypes().FindType(record->GetTypeID())->GetName() + " (");
    // The loop stops at the first row whose text does not start with the record's own type name
    // plus " (". Worked example: for a record typed E-mail in rows "E-mail (3)" and "Web Login
    // (5)", own is "E-mail (", row 0 matches and resets targetRow to -1, and row 1 gives targetRow
    // 1.
    int targetRow = -1;
    for (int row = 0; row < types->count() && targetRow < 0; ++row)
        targetRow = types->item(row)->text().startsWith(own) ? -1 : row;
    ASSERT_GE(targetRow, 0);
    // Keeps the text before the first " (", so "Web Login (5)" yields "Web Login".
    const std::string target = types->item(targetRow)->text().section(" (", 0, 0).toStdString();

    QListView* records = panel->RecordView();
    // The payload is the same one the record view's model would hand a real drag of the current
    // record. The unique_ptr frees it, since the events only borrow it.
    const std::unique_ptr<QMimeData> data(
        records->model()->mimeData({records->selectionModel()->currentIndex()}));
    ASSERT_NE(data, nullptr);
    QWidget* viewport = types->viewport();
    const QPoint onRow = types->visualItemRect(types->item(targetRow)).center();
    // This point near the bottom of the viewport must hit no row, so the middle event drags over
    // empty space; the assert ensures the list is short enough to leave such a gap.
    const QPoint belowRows(4, viewport->height() - 2);
    ASSERT_FALSE(types->indexAt(belowRows).isValid());

    // Enter and move over a row are accepted, a move over empty space is refused, and the move
    // back over the row is accepted again before the drop.
    QDragEnterEvent enter(onRow, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent outside(belowRows, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &outside);
    EXPECT_FALSE(outside.isAccepted());
    QDragMoveEvent move(onRow, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(onRow, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // The toolkit hands a drop over unaccepted; the view takes only such a drop.
    drop.setAccepted(false);
    QApplication::sendEvent(viewport, &drop);

    // Rather than checking at once, the test polls for up to five seconds for the record's type to
    // become the target.
    ASSERT_TRUE(WaitFor([&] { return record->GetTypeID() == FindType(target)->GetID(); },
                        std::chrono::seconds(5)));
    // Afterwards the panel shows the target type and keeps the moved record selected.
    EXPECT_EQ(panel->SelectedType(), FindType(target)->GetID());
    EXPECT_EQ(panel->SelectedRecord(), record);
    EXPECT_TRUE(m_prompt->Texts().empty());
    Frame()->ReloadVault();
    EXPECT_EQ(Database().GetRecords().FindRecordByID(id)->GetTypeID(), FindType(target)->GetID());
}

} // namespace
} // namespace cofferly::guitest
