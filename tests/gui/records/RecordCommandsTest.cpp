/*
 * Drives the main window's record commands through their actions and keys: delete, new, edit,
 * duplicate, the attachment toggle, select all, paging and reload. Each test logs in as alice
 * (e2e::kUser) or bob, selects rows and triggers a command, then checks the live records, the list
 * model and the prompt texts. Most tests reload the vault afterwards to show the change was
 * stored. Prompts are answered from m_prompt's queue, and modal dialogs are worked by CUiScript
 * steps. RunEditor and AttachFile run a command while a script waits for the named modal and acts
 * on it; the tests assert the bool they return.
 */
#include "RecordsFixture.h"

#include "core/edit/RecordAttachments.h"
#include "core/edit/RecordCommands.h"
#include "core/model/CTypeItem.h"
#include "core/prefs/SortKey.h"
#include "core/search/CSmartTypesMgr.h"
#include "core/view/CMainViewState.h"
#include "gui/app/CLockController.h"
#include "gui/views/CRecordListModel.h"

#include <QComboBox>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <fstream>

namespace cofferly::guitest {
namespace {

constexpr const char* kBob = "bob@example.com";
constexpr const char* kBobPassword = "bob-password";
constexpr const char* kBobsGroup = "Personal-bob@example.com";
// ColumnOf maps this key to the list column; the test requires that result to be non-negative
// before reading the column.
constexpr int kAttachmentColumn = 14;

class RecordCommandsTest : public RecordsFixture {
protected:
    // Returns every prompt text recorded since the last m_prompt->Clear(), in the order shown.
    std::vector<std::string> Shown() const { return m_prompt->Texts(); }

    // Runs a command that opens the record editor; edit works its controls before it closes.
    bool RunEditor(const std::function<void()>& command,
                   const std::function<void(QWidget*)>& edit) {
        // The step fires once a modal named "detailViewDialog" is up and hands that dialog to
        // edit. RunScripted runs the command while the script drives the modal.
        CUiScript script;
        script.Then([] { return ModalNamed("detailViewDialog") != nullptr; },
                    [edit] { edit(ModalNamed("detailViewDialog")); }, "record editor");
        return RunScripted(script, command);
    }
    // Closes the editor without saving, for tests that only need to see it open.
    static void Cancel(QWidget* dialog) { Click(dialog, "cancelButton"); }

    // Writes size bytes of 'x' and returns the path, so the call can sit inside AttachFile's
    // argument.
    static std::filesystem::path WriteFile(const std::filesystem::path& path, std::size_t size) {
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
        return path;
    }
    // Triggers the attachment toggle and answers its file dialog with the given path.
    bool AttachFile(const std::filesystem::path& path) {
        CUiScript script;
        script.Then([] { return ModalNamed("attachmentFileDialog") != nullptr; },
                    [path] {
                        ChooseFile(ModalNamed("attachmentFileDialog"),
                                   QString::fromStdString(path.string()));
                    },
                    "attachment file");
        return RunScripted(script, [this] { Records().ToggleAttachment(); });
    }
};

TEST_F(RecordCommandsTest, DeleteAsksThenDeletesTheSelectedRowsBehindTheBusyWindow) {
    ASSERT_TRUE(StartAs(e2e::kUser, e2e::kPassword));
    const std::vector<CRecord*> doomed = RecordsIn("Engineering", 2);
    ASSERT_EQ(doomed.size(), 2u);
    const CUID first = doomed[0]->GetID();
    const CUID second = doomed[1]->GetID();
    const int rows = RowCount();
    SelectRows(doomed);
    ASSERT_TRUE(Action("deleteItemAction")->isEnabled());

    // The first answer is No: the question is shown, yet nothing is deleted and the row count
    // stays.
    m_prompt->Queue(PromptAnswer::No);
    Action("deleteItemAction")->trigger();
    EXPECT_EQ(Shown(), std::vector<std::string>{std::string(kDeleteRecordsQuestion)});
    EXPECT_EQ(RowCount(), rows);
    EXPECT_FALSE(doomed[0]->IsDeleted());

    m_prompt->Clear();
    // With nothing queued the prompt's answer lets the delete go ahead; the recorder captures the
    // busy window's title while it runs.
    CShowRecorder busy("busyWindow");
    Action("deleteItemAction")->trigger();
    EXPECT_EQ(busy.Titles(), QStringList{"Delete Records"});
    EXPECT_EQ(Shown(), std::vector<std::string>{std::string(kDeleteRecordsQuestion)});
    EXPECT_TRUE(doomed[0]->IsDeleted());
    EXPECT_TRUE(doomed[1]->IsDeleted());
    EXPECT_EQ(RowCount(), rows - 2);
    // The row that took the deleted rows' place is the selection, shown in the pane.
    ASSERT_NE(View()->GetSelectedRecord(), nullptr);
    EXPECT_FALSE(View()->GetSelectedRecord()->IsDeleted());

    // After the reload both IDs are gone, and the list is still two rows shorter.
    Frame()->ReloadVault();
    EXPECT_EQ(RowCount(), rows - 2);
    EXPECT_EQ(Database().GetRecords().FindRecordByID(first), nullptr);
    EXPECT_EQ(Database().GetRecords().FindRecordByID(second), nullptr);
}

TEST_F(RecordCommandsTest, BobsRightsGateNewEditAndDelete) {
    ASSERT_TRUE(StartAs(kBob, kBobPassword));
    std::vector<CRecord*> rows = RecordsIn(kBobsGroup, 2);
    const std::vector<CRecord*> shared = RecordsIn("Shared", 1);
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(shared.size(), 1u);
    // The Shared record sits between bob's two. One forbidden row in the selection blocks the
    // whole delete and skips the question.
    rows.insert(rows.begin() + 1, shared.front());
    const int count = RowCount();

    // Bob may delete in his own group but not in Shared: nothing goes, and nothing is asked.
    SelectRows(rows);
    Action("deleteItemAction")->trigger();
    EXPECT_EQ(Shown(),
              std::vector<std::string>{"You don't have privilege to delete selected record(s)."});
    EXPECT_EQ(RowCount(), count);
    for (const CRecord* record : rows)
        EXPECT_FALSE(record->IsDeleted());

    // His own word has no add right; Finance lets him add but not edit.
    m_prompt->Clear();
    // A new record in Shared is refused for add, and an edit in Finance for edit. The two messages
    // come in that order, and no modal is left open.
    ChooseGroup("Shared");
    Action("newItemAction")->trigger();
    const std::vector<CRecord*> finance = RecordsIn("Finance", 1);
    ASSERT_EQ(finance.size(), 1u);
    ChooseGroup("Finance");
    SelectRows(finance);
    Action("editItemAction")->trigger();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"You don't have privilege to add record.",
                                                 "You don't have privilege to edit record."}));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Where his rights allow, the editor opens.
    m_prompt->Clear();
    ChooseGroup("Shared");
    SelectRows(RecordsIn("Shared", 1));
    // Editing in Shared and adding in his own group both open the editor, which is then cancelled.
    EXPECT_TRUE(RunEditor([this] { Action("editItemAction")->trigger(); }, Cancel));
    ChooseGroup(kBobsGroup);
    EXPECT_TRUE(RunEditor([this] { Action("newItemAction")->trigger(); }, Cancel));
    EXPECT_TRUE(Shown().empty());
}

TEST_F(RecordCommandsTest, AttachmentIsLimitedUploadedAndDeletedAfterAsking) {
    ASSERT_TRUE(StartAs(e2e::kUser, e2e::kPassword));
    // Pins today's date so the stamp written to field 9 on upload is known in advance.
    Records().SetToday([] { return DateParts{2026, 12, 8}; });
    CRecord* record = RecordsIn("Shared", 1).front();
    const CUID id = record->GetID();
    ChooseGroup("Shared");
    SelectRows({record});
    EXPECT_EQ(Action("attachmentAction")->text(), "Add Attachment");

    const std::filesystem::path folder = m_client->Root();
    // One byte over kMaxAttachmentFileSize is refused with the message, and the record stays
    // without an attachment. AttachFile still succeeds because its file dialog ran.
    ASSERT_TRUE(AttachFile(WriteFile(folder / "too-large.bin", kMaxAttachmentFileSize + 1)));
    EXPECT_EQ(Shown(), std::vector<std::string>{std::string(kAttachmentTooLargeMessage)});
    EXPECT_FALSE(record->HasAttachment());

    m_prompt->Clear();
    ASSERT_TRUE(AttachFile(WriteFile(folder / "notes.txt", 200)));
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(record->GetAttachmentName(), "notes.txt");
    EXPECT_EQ(record->GetField(9), "December 08, 2026");
    // Once an attachment exists, the same action reads "Delete Attachment".
    EXPECT_EQ(Action("attachmentAction")->text(), "Delete Attachment");
    const CRecordListModel* model = View()->RecordList()->Model();
    const int column = model->ColumnOf(kAttachmentColumn);
    ASSERT_GE(column, 0);
    // The attachment column shows a decoration icon for the record's row only while the record has
    // an attachment.
    EXPECT_TRUE(
        model->data(model->index(model->RowOf(record), column), Qt::DecorationRole).isValid());

    Frame()->ReloadVault();
    record = Database().GetRecords().FindRecordByID(id);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetAttachmentName(), "notes.txt");
    SelectRows({record});

    // The first toggle, answered No, keeps the attachment; the second, with nothing queued,
    // removes it.
    m_prompt->Queue(PromptAnswer::No);
    Records().ToggleAttachment();
    EXPECT_EQ(Shown(), std::vector<std::string>{std::string(kDeleteAttachmentQuestion)});
    EXPECT_TRUE(record->HasAttachment());
    Records().ToggleAttachment();
    EXPECT_FALSE(record->HasAttachment());
    EXPECT_FALSE(
        model->data(model->index(model->RowOf(record), column), Qt::DecorationRole).isValid());
    Frame()->ReloadVault();
    // The removal was stored, not only applied in memory.
    EXPECT_FALSE(Database().GetRecords().FindRecordByID(id)->HasAttachment());
}

// The idle lock can come while a command waits in a dialog of its own; the unlock reloads the
// vault, so the record the command picked no longer exists and must not be touched.
TEST_F(RecordCommandsTest, LockWhileTheFileDialogIsOpenDropsTheAttachment) {
    ASSERT_TRUE(StartAs(e2e::kUser, e2e::kPassword));
    CRecord* record = RecordsIn("Shared", 1).front();
    const CUID id = record->GetID();
    ChooseGroup("Shared");
    SelectRows({record});
    const std::filesystem::path file = WriteFile(m_client->Root() / "late.txt", 100);

    CUiScript script;
    script
        .Then([] { return ModalNamed("attachmentFileDialog") != nullptr; },
              [this] {
                  // The lock is queued rather than called directly, so it runs from the file
                  // dialog's event loop after this step returns. The lock then comes while the
                  // command still waits in its dialog.
                  QMetaObject::invokeMethod(
                      Frame(), [this] { Frame()->Lock().Lock(); }, Qt::QueuedConnection);
              },
              "file dialog")
        .Then([] { return ModalNamed("unlockDialog") != nullptr; },
              [] {
                  QWidget* unlock = ModalNamed("unlockDialog");
                  SetText(unlock, "unlockPasswordEdit", e2e::kPassword);
                  Click(unlock, "unlockOkButton");
              },
              "unlock")
        .Then([this] { return !Frame()->Lock().IsLocked() && !Frame()->IsBusy(); },
              [file] {
                  ChooseFile(ModalNamed("attachmentFileDialog"),
                             QString::fromStdString(file.string()));
              },
              "file chosen after the unlock");
    ASSERT_TRUE(RunScripted(script, [this] { Records().ToggleAttachment(); }));

    // The record is fetched by ID because the reload replaced the one the command held. It must
    // have no attachment, and no message may have been shown.
    const CRecord* reloaded = Database().GetRecords().FindRecordByID(id);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_FALSE(reloaded->HasAttachment());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(RecordCommandsTest, NewEditAndDuplicateRefreshTheList) {
    ASSERT_TRUE(StartAs(e2e::kUser, e2e::kPassword));
    ChooseGroup("Shared");
    // The search text narrows the list; adding a new record must clear it again.
    View()->SearchBox()->setText("portal");
    const int rows = RowCount();

    // New: the group is preset, the type chosen here; the new row is the selection afterwards
    // and the search box is empty again.
    ASSERT_TRUE(RunEditor([this] { Action("newItemAction")->trigger(); },
                          [](QWidget* dialog) {
                              auto* types = Child<QComboBox>(dialog, "typeBox");
                              types->setCurrentIndex(types->findText("Web Login"));
                              SetText(dialog, "field1", "aaa new login");
                              Click(dialog, "okButton");
                          }));
    // The new record is found by its field 1 text and must sit in the preset Shared group.
    CRecord* added = FindRecord("aaa new login");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetGroupID(), FindGroup("Shared")->GetID());
    EXPECT_EQ(View()->GetSelectedRecord(), added);
    EXPECT_TRUE(View()->SearchBox()->text().isEmpty());
    EXPECT_GT(RowCount(), rows);

    // Edit: the row shows the new value.
    ASSERT_TRUE(RunEditor([this] { Action("editItemAction")->trigger(); },
                          [](QWidget* dialog) {
                              SetText(dialog, "field1", "aaa edited login");
                              Click(dialog, "okButton");
                          }));
    EXPECT_EQ(added->GetField(0), "aaa edited login");
    EXPECT_EQ(View()->GetSelectedRecord(), added);
    // The edited record must appear among the RecentlyModified smart type's contents.
    const std::vector<CRecord*> modified =
        CSmartTypesMgr::Instance()->GetContents(SmartKind::RecentlyModified);
    EXPECT_NE(std::find(modified.begin(), modified.end(), added), modified.end());
    const CRecordListModel* model = View()->RecordList()->Model();
    bool listed = false;
    // Scans every cell of the list for the edited text, so it passes whichever column shows field
    // 1.
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column)
            listed = listed || model->data(model->index(row, column)) == "aaa edited login";
    }
    EXPECT_TRUE(listed);

    // Duplicate: stored as a copy, and the list goes back to field 1 ascending.
    View()->SetSortKey(sortkey::Make(4, false));
    ASSERT_TRUE(RunEditor([this] { Action("duplicateItemAction")->trigger(); },
                          [](QWidget* dialog) { Click(dialog, "okButton"); }));
    // The duplicate stores field 1 with " Copy" appended.
    EXPECT_NE(FindRecord("aaa edited login Copy"), nullptr);
    EXPECT_EQ(View()->GetSortKey(), sortkey::kFieldOneAscending);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(RecordCommandsTest, SelectAllPageKeysAndReloadShortcut) {
    ASSERT_TRUE(StartAs(e2e::kUser, e2e::kPassword));
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    CRecordListCtrl* list = View()->RecordList();
    list->setFocus();

    // Ctrl+A selects every row. Edit needs a single record and turns off, while delete stays on.
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), RowCount());
    EXPECT_FALSE(Action("editItemAction")->isEnabled());
    EXPECT_TRUE(Action("deleteItemAction")->isEnabled());

    QScrollBar* bar = list->verticalScrollBar();
    // The list must be taller than one page, or Page Down could not move the bar a full page step.
    ASSERT_GT(bar->maximum(), bar->pageStep());
    bar->setValue(0);
    QTest::keyClick(list, Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), bar->pageStep());
    QTest::keyClick(list, Qt::Key_PageUp);
    EXPECT_EQ(bar->value(), 0);

    CShowRecorder busy("busyWindow");
    // Ctrl+R opens no busy window, while Ctrl+E reloads behind one titled "Reload Database".
    QTest::keyClick(list, Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(busy.Titles().isEmpty());
    QTest::keyClick(list, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(busy.Titles(), QStringList{"Reload Database"});

    // Select all is off in tree mode and back on in list mode.
    View()->SwitchMode(CMainViewState::kTree);
    EXPECT_FALSE(Action("selectAllAction")->isEnabled());
    View()->SwitchMode(CMainViewState::kList);
    EXPECT_TRUE(Action("selectAllAction")->isEnabled());
}

} // namespace
} // namespace cofferly::guitest
