/*
 * Tests the record editor dialog made by MakeDialog, opened as a new record, an existing one or a
 * duplicate. DetailViewHooks stand in for the main view's delete, autofill and type editing.
 * Records the dialog stores on OK are reported through m_added or m_updated, and Reload shows what
 * reached storage. The tests cover the new-record flow, the note limits and tag refusal,
 * Windows-1252 bytes through a reload, duplication, bob's rights per group and adding and removing
 * an attachment. Modal subdialogs such as the password generator and the file chooser are answered
 * by CUiScript steps. Editor field edits are numbered from 1 while GetField counts from 0, so edit
 * 3 holds GetField(2).
 */
#include "DetailViewSupport.h"

#include "core/edit/FieldDates.h"
#include "core/edit/RecordAttachments.h"
#include "core/edit/TagScriptCheck.h"
#include "core/model/DateField.h"
#include "core/model/Permissions.h"
#include "gui/dialogs/QtText.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QListWidget>

#include <fstream>

namespace cofferly::guitest {
namespace {

class RecordEditorTest : public DetailViewFixture {};

const std::string kWebLogin = "Web Login";

// Runs "Password..." with the generator answered by its first fresh candidate; that candidate.
QString GenerateInto(QWidget* dialog) {
    QString generated;
    CUiScript script;
    script.Then([] { return ModalNamed("generatePasswordDialog") != nullptr; },
                [&generated] {
                    QWidget* generator = ModalNamed("generatePasswordDialog");
                    // Each box is clicked only when it is unchecked, since a click toggles and
                    // would otherwise turn a checked set off.
                    for (const char* set : {"lowerBox", "digitBox"}) {
                        auto* box = Child<QCheckBox>(generator, set);
                        if (!box->isChecked())
                            box->click();
                    }
                    Click(generator, "generateButton");
                    auto* candidates = Child<QListWidget>(generator, "candidateList");
                    // A failed assert returns only from this lambda, leaving generated empty; the
                    // caller's non-empty check then fails.
                    ASSERT_GT(candidates->count(), 0);
                    candidates->setCurrentRow(0);
                    generated = candidates->currentItem()->text();
                    Click(generator, "okButton");
                },
                "generator");
    // The script is armed before the click, because the generator opens modally from the click and
    // must be answered while open. Finish reports whether the step ran.
    script.Start();
    Click(dialog, "passwordButton");
    EXPECT_TRUE(script.Finish());
    return generated;
}

// A new record: the lists start on their cue texts, OK wants a group and a type, the type's
// titles, masks and "Autofill..." follow the choice, and the stored record carries today's
// stamp in field 10 also after a reload. A new record left empty is not stored at all.
TEST_F(RecordEditorTest, NewRecordInASharedGroupIsStoredWithTodaysStampAndKeptAfterAReload) {
    ASSERT_TRUE(StartAs(e2e::kUser, e2e::kPassword));
    const int recordsBefore = LiveRecordCount();
    DetailViewHooks hooks;
    // Stub hooks, so the delete, autofill and type-edit buttons reach nothing outside the test.
    hooks.deleteRecord = [] { return true; };
    hooks.autofill = [](const CRecord&) {};
    hooks.editTypes = [] {};

    auto empty = MakeDialog(hooks);
    empty->OpenNew(FindType(kWebLogin)->GetID(), FindGroup("Shared")->GetID());
    empty->show();
    // A new record left empty still closes as Accepted, but nothing is added and the count stays
    // the same.
    Click(empty.get(), "okButton");
    EXPECT_EQ(empty->result(), QDialog::Accepted);
    EXPECT_TRUE(m_added.empty());
    EXPECT_EQ(LiveRecordCount(), recordsBefore);

    // Someone else's personal group, as an administrator's vault may hold one.
    auto stranger = std::make_unique<CCategoryItem>();
    stranger->SetName("Personal-carol@example.com");
    stranger->SetID(CUID::Generate());
    const CUID strangerID = stranger->GetID();
    Database().GetGroups().Insert(std::move(stranger));
    auto inStranger = MakeDialog(hooks);
    inStranger->OpenNew(CUID(), strangerID);
    EXPECT_TRUE(Entries(inStranger.get(), "groupBox").contains("Personal-carol@example.com"));
    EXPECT_EQ(Child<QComboBox>(inStranger.get(), "groupBox")->currentText(),
              "Personal-carol@example.com");

    // Before any field has lost the focus, "Password..." fills field 1.
    auto first = MakeDialog(hooks);
    first->OpenNew(FindType(kWebLogin)->GetID(), FindGroup("Shared")->GetID());
    first->show();
    // In a fresh dialog no field has lost the focus yet, so the generated password goes into edit
    // 1.
    const QString intoFirst = GenerateInto(first.get());
    EXPECT_FALSE(intoFirst.isEmpty());
    EXPECT_EQ(FieldEdit(first.get(), 1)->text(), intoFirst);
    first->reject();

    auto dialog = MakeDialog(hooks);
    // Null type and group IDs leave both boxes on their placeholders, with no index chosen.
    dialog->OpenNew(CUID(), CUID());
    dialog->show();
    auto* groupBox = Child<QComboBox>(dialog.get(), "groupBox");
    auto* typeBox = Child<QComboBox>(dialog.get(), "typeBox");
    EXPECT_EQ(groupBox->currentIndex(), -1);
    EXPECT_EQ(groupBox->placeholderText(), "Select Group...");
    EXPECT_EQ(typeBox->currentIndex(), -1);
    EXPECT_EQ(typeBox->placeholderText(), "Select Type...");
    EXPECT_EQ(Entries(dialog.get(), "typeBox").last(), "Edit Types...");
    EXPECT_FALSE(Child<QPushButton>(dialog.get(), "deleteButton")->isEnabled());
    EXPECT_TRUE(FieldEdit(dialog.get(), 10)->isReadOnly());
    // Another user's personal group is no place for a new record; the user's own is.
    const QStringList groups = Entries(dialog.get(), "groupBox");
    EXPECT_TRUE(groups.contains("Personal-alice@example.com"));
    EXPECT_FALSE(groups.contains("Personal-carol@example.com"));
    EXPECT_TRUE(groups.contains("Shared"));

    FieldEdit(dialog.get(), 1)->setText("Harbour VPN");
    // With only a field filled, OK shows the group-and-type message and the dialog stays open.
    Click(dialog.get(), "okButton");
    EXPECT_TRUE(Shown(kSelectGroupAndTypeMessage));
    EXPECT_TRUE(dialog->isVisible());

    // Choosing Web Login relabels the edits, and the type sets the mask on edit 3 and enables
    // Autofill.
    ChooseEntry(dialog.get(), "typeBox", "Web Login");
    EXPECT_EQ(LabelText(dialog.get(), 1), "Description:");
    EXPECT_EQ(LabelText(dialog.get(), 3), "Password:");
    EXPECT_EQ(LabelText(dialog.get(), 4), "URL:");
    EXPECT_EQ(LabelText(dialog.get(), 10), "Date Mod:");
    // Choosing the type kept what was typed before it.
    EXPECT_EQ(FieldEdit(dialog.get(), 1)->text(), "Harbour VPN");
    EXPECT_EQ(FieldEdit(dialog.get(), 3)->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(Child<QWidget>(dialog.get(), "maskMarker3")->isVisibleTo(dialog.get()));
    EXPECT_TRUE(Child<QPushButton>(dialog.get(), "autofillButton")->isEnabled());
    // Bank Account relabels edit 1 and disables Autofill. The test then returns to Web Login for
    // the rest of the flow.
    ChooseEntry(dialog.get(), "typeBox", "Bank Account");
    EXPECT_FALSE(Child<QPushButton>(dialog.get(), "autofillButton")->isEnabled());
    EXPECT_EQ(LabelText(dialog.get(), 1), "Bank:");
    ChooseEntry(dialog.get(), "typeBox", "Web Login");

    ChooseEntry(dialog.get(), "groupBox", "Shared");
    // "Password..." fills the field that last lost the focus, which pressing the button takes.
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    // Edit 3 gets its text first; focus then moves to edit 2, which loses it to the button. The
    // generator must fill edit 2 and leave edit 3's text alone.
    FieldEdit(dialog.get(), 3)->setFocus();
    FieldEdit(dialog.get(), 3)->setText("pa55-Word");
    FieldEdit(dialog.get(), 2)->setFocus();
    const QString generated = GenerateInto(dialog.get());
    EXPECT_FALSE(generated.isEmpty());
    EXPECT_EQ(FieldEdit(dialog.get(), 2)->text(), generated);
    // The generated text is selected, and the focus goes back to the edit that received it.
    EXPECT_EQ(FieldEdit(dialog.get(), 2)->selectedText(), generated);
    EXPECT_EQ(dialog->focusWidget(), FieldEdit(dialog.get(), 2));
    EXPECT_EQ(FieldEdit(dialog.get(), 3)->text(), "pa55-Word");
    Click(dialog.get(), "okButton");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(m_added.size(), 1U);
    // The stored stamp in field 9 is compared with today's date in the long format, before and
    // after the reload.
    const std::string today = FormatLongDate(LocalToday());
    const CRecord* stored = m_added.front();
    EXPECT_EQ(stored, FindRecord("Harbour VPN"));
    EXPECT_FALSE(stored->GetID().IsNull());
    EXPECT_EQ(stored->GetField(9), today);
    EXPECT_EQ(LiveRecordCount(), recordsBefore + 1);

    Reload();
    const CRecord* reloaded = FindRecord("Harbour VPN");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->GetField(1), FromQt(generated));
    EXPECT_EQ(reloaded->GetField(2), "pa55-Word");
    EXPECT_EQ(reloaded->GetField(9), today);
    EXPECT_EQ(reloaded->GetGroupID(), FindGroup("Shared")->GetID());
    EXPECT_EQ(reloaded->GetTypeID(), FindType(kWebLogin)->GetID());
}

// Tags in the note stop OK with the message and leave the record alone; accented
// Windows-1252 text in a field and the note then keeps every byte through a reload.
TEST_F(RecordEditorTest, ScriptInTheNoteIsRefusedAndAccentedTextKeepsEveryByte) {
    ASSERT_TRUE(StartAs(e2e::kUser, e2e::kPassword));
    CRecord* record = FindRecord("build-bot");
    ASSERT_NE(record, nullptr);
    const std::string noteBefore = record->GetNote();
    const std::string stampBefore = record->GetField(9);

    auto dialog = MakeDialog();
    dialog->OpenExisting(*record);
    dialog->show();
    // The notes box holds 4096 characters as stored, each line break counting CR and LF.
    auto* noteBox = Child<QPlainTextEdit>(dialog.get(), "noteEdit");
    // 5000 characters are cut to 4096. Worked example: 1500 lines of "ab\n" would count 6000
    // characters with each break as CR and LF, so they are cut too; the check accepts a total of
    // 4095 or 4096.
    SetNote(dialog.get(), QString(5000, QChar('a')));
    EXPECT_EQ(noteBox->toPlainText().size(), 4096);
    SetNote(dialog.get(), QString("ab\n").repeated(1500));
    EXPECT_LE(noteBox->toPlainText().size() + noteBox->toPlainText().count('\n'), 4096);
    EXPECT_GE(noteBox->toPlainText().size() + noteBox->toPlainText().count('\n'), 4095);
    // Script tags in the note stop OK: the message is shown, and neither the note nor the stamp
    // changes.
    SetNote(dialog.get(), "<script>alert(1)</script>");
    Click(dialog.get(), "okButton");
    EXPECT_TRUE(Shown(kTagsAndScriptsMessage));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(record->GetNote(), noteBefore);
    EXPECT_EQ(record->GetField(9), stampBefore);
    EXPECT_TRUE(m_updated.empty());

    FieldEdit(dialog.get(), 2)->setText(QString::fromUtf8("Crème brûlée €5 ß"));
    SetNote(dialog.get(), QString::fromUtf8("Line one é\nLine two € ß"));
    Click(dialog.get(), "okButton");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The stored field and note are compared byte for byte in Windows-1252, with the note's line
    // break stored as CR LF.
    const std::string field = "Cr\xE8me br\xFBl\xE9"
                              "e \x80"
                              "5 \xDF";
    const std::string note = "Line one \xE9\r\nLine two \x80 \xDF";
    EXPECT_EQ(record->GetField(1), field);
    EXPECT_EQ(record->GetNote(), note);
    // A successful OK also re-stamps field 9 with today's date.
    EXPECT_EQ(record->GetField(9), FormatLongDate(LocalToday()));
    ASSERT_EQ(m_updated.size(), 1U);
    EXPECT_EQ(m_updated.front(), record);

    Reload();
    record = FindRecord("build-bot");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetField(1), field);
    EXPECT_EQ(record->GetNote(), note);

    // Shown again, the text reads as typed, and an untouched OK changes nothing.
    auto again = MakeDialog();
    again->OpenExisting(*record);
    again->show();
    EXPECT_EQ(FieldEdit(again.get(), 2)->text(), QString::fromUtf8("Crème brûlée €5 ß"));
    EXPECT_EQ(Child<QPlainTextEdit>(again.get(), "noteEdit")->toPlainText(),
              QString::fromUtf8("Line one é\nLine two € ß"));
    Click(again.get(), "okButton");
    EXPECT_EQ(again->result(), QDialog::Accepted);
    // Reopened unchanged, the text converts back to what was typed, so OK leaves the record
    // unmodified.
    EXPECT_FALSE(record->IsModified());
    EXPECT_EQ(record->GetNote(), note);
}

// "Duplicate..." saves, then holds a new copy with " Copy" on field 1 and "Delete..." disabled;
// OK stores the copy beside the original. Opening a duplicate directly starts the same way.
TEST_F(RecordEditorTest, DuplicateMakesASecondRecordWithCopyAddedToField1) {
    ASSERT_TRUE(StartAs(e2e::kUser, e2e::kPassword));
    CRecord* original = FindRecord("alice");
    ASSERT_NE(original, nullptr);
    const int recordsBefore = LiveRecordCount();
    DetailViewHooks hooks;
    hooks.deleteRecord = [] { return true; };

    auto opened = MakeDialog(hooks);
    opened->OpenDuplicate(*original);
    opened->show();
    // Opening a duplicate appends " Copy" to field 1 and selects it. Cancelling the dialog adds no
    // record.
    EXPECT_EQ(FieldEdit(opened.get(), 1)->text(), "alice Copy");
    EXPECT_EQ(FieldEdit(opened.get(), 1)->selectedText(), "alice Copy");
    EXPECT_FALSE(Child<QPushButton>(opened.get(), "deleteButton")->isEnabled());
    opened->reject();
    EXPECT_EQ(LiveRecordCount(), recordsBefore);

    auto dialog = MakeDialog(hooks);
    dialog->OpenExisting(*original);
    dialog->show();
    EXPECT_TRUE(Child<QPushButton>(dialog.get(), "deleteButton")->isEnabled());
    // The duplicate button first saves the original, counted in m_updated, then keeps the window
    // open on the unsaved copy.
    Click(dialog.get(), "duplicateButton");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(FieldEdit(dialog.get(), 1)->text(), "alice Copy");
    EXPECT_EQ(FieldEdit(dialog.get(), 1)->selectedText(), "alice Copy");
    EXPECT_FALSE(Child<QPushButton>(dialog.get(), "deleteButton")->isEnabled());
    EXPECT_EQ(m_updated.size(), 1U);
    EXPECT_TRUE(m_added.empty());

    Click(dialog.get(), "okButton");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(m_added.size(), 1U);
    const CRecord* copy = m_added.front();
    EXPECT_NE(copy, original);
    EXPECT_NE(copy->GetID(), original->GetID());
    EXPECT_EQ(copy->GetField(0), "alice Copy");
    // Fields 1 to 3 are copied unchanged, and the original keeps its field 0.
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_EQ(copy->GetField(i), original->GetField(i)) << i;
    EXPECT_EQ(copy->GetGroupID(), original->GetGroupID());
    EXPECT_EQ(copy->GetTypeID(), original->GetTypeID());
    EXPECT_EQ(original->GetField(0), "alice");
    EXPECT_EQ(LiveRecordCount(), recordsBefore + 1);

    // "Delete..." ends the window with its own code only when the main view deleted.
    for (const bool deleted : {false, true}) {
        int asked = 0;
        DetailViewHooks deleting;
        deleting.deleteRecord = [&asked, deleted] {
            ++asked;
            return deleted;
        };
        auto removal = MakeDialog(deleting);
        removal->OpenExisting(*original);
        removal->show();
        Click(removal.get(), "deleteButton");
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(removal->isVisible(), !deleted);
        if (deleted) {
            EXPECT_EQ(removal->result(), CDetailViewDlg::kDeletedResult);
        }
    }
}

// bob may edit but not add or delete in Shared, and only add in Finance (its own rights
// prevail): each refusal shows its message, keeps the window open and stores nothing.
TEST_F(RecordEditorTest, BobIsRefusedWhereTheGroupForbidsAndStoresWhereItAllows) {
    ASSERT_TRUE(StartAs("bob@example.com", "bob-password"));
    struct Case {
        const char* what;
        const char* record; // null: a new record in group
        const char* group;
        const char* button;
        std::string_view refusal; // empty: allowed
    };
    // The refused build-bot cases come before the allowed edit, so their before-value check still
    // sees the untouched field.
    const Case cases[] = {
        {"edit in Finance", "First Harbour Bank", nullptr, "okButton", GateMessage::AddEditRecord},
        {"add in Shared", nullptr, "Shared", "okButton", GateMessage::AddEditRecord},
        {"duplicate in Shared", "build-bot", nullptr, "duplicateButton",
         GateMessage::DuplicateRecord},
        {"delete in Shared", "build-bot", nullptr, "deleteButton", GateMessage::DeleteRecord},
        {"add in Finance", nullptr, "Finance", "okButton", {}},
        {"edit in Shared", "build-bot", nullptr, "okButton", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_prompt->Clear();
        bool deleteRan = false;
        DetailViewHooks hooks;
        // The hook answers true and records that it ran, so a refused delete must show it was
        // never called.
        hooks.deleteRecord = [&deleteRan] { return deleteRan = true; };
        auto dialog = MakeDialog(hooks);
        CRecord* record = c.record ? FindRecord(c.record) : nullptr;
        if (c.record) {
            ASSERT_NE(record, nullptr);
            dialog->OpenExisting(*record);
        } else {
            dialog->OpenNew(FindType(kWebLogin)->GetID(), FindGroup(c.group)->GetID());
        }
        dialog->show();
        const std::string before = record ? record->GetField(3) : std::string();
        // Existing records get the text in edit 4 (field 3); new ones get it in edit 1, the field
        // that FindRecord matches after the reload.
        FieldEdit(dialog.get(), c.record ? 4 : 1)->setText(QString("bob %1").arg(c.what));
        Click(dialog.get(), c.button);
        if (!c.refusal.empty()) {
            EXPECT_EQ(m_prompt->Texts(), std::vector<std::string>{std::string(c.refusal)});
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_FALSE(deleteRan);
            EXPECT_TRUE(m_added.empty());
            EXPECT_TRUE(m_updated.empty());
            if (record) {
                EXPECT_EQ(record->GetField(3), before);
            }
        } else {
            EXPECT_TRUE(m_prompt->Texts().empty());
            EXPECT_EQ(dialog->result(), QDialog::Accepted);
            // Each allowed case stores exactly one record, as an add or an update.
            EXPECT_EQ(m_added.size() + m_updated.size(), 1U);
        }
    }
    // After the reload only Finance took bob's new record. build-bot carries the allowed edit, and
    // the bank record keeps its field 3.
    Reload();
    EXPECT_NE(FindRecord("bob add in Finance"), nullptr);
    EXPECT_EQ(FindRecord("bob add in Shared"), nullptr);
    const CRecord* edited = FindRecord("build-bot");
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->GetField(3), "bob edit in Shared");
    const CRecord* bank = FindRecord("First Harbour Bank");
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->GetField(3), "Morrowby");
}

// The attachment button refuses a file one byte over 1 MB, takes a small one and OK uploads
// it; a duplicate carries a copy, and removing it from the original asks first.
TEST_F(RecordEditorTest, AttachmentOverTheLimitIsRefusedAndASmallOneIsUploadedOnOk) {
    ASSERT_TRUE(StartAs(e2e::kUser, e2e::kPassword));
    const std::filesystem::path folder = m_client->Root() / "attachments";
    std::filesystem::create_directories(folder);
    const std::filesystem::path big = folder / "big.bin";
    const std::filesystem::path small = folder / "notes.txt";
    // The big file is one byte over kMaxAttachmentFileSize; the small one is well under it.
    std::ofstream(big, std::ios::binary) << std::string(kMaxAttachmentFileSize + 1, 'x');
    std::ofstream(small, std::ios::binary) << "hello attachment";
    // Clicks the editor's attachment button and answers the file chooser with the given path.
    const auto chooseFile = [this](QWidget* dialog, const std::filesystem::path& path) {
        CUiScript script;
        script.Then([] { return ModalNamed("attachmentFileDialog") != nullptr; },
                    [path] {
                        ChooseFile(ModalNamed("attachmentFileDialog"),
                                   QString::fromStdString(path.string()));
                    },
                    "attachment file");
        return RunScripted(script, [dialog] { Click(dialog, "attachmentButton"); });
    };

    CRecord* record = FindRecord("alice.private");
    ASSERT_NE(record, nullptr);
    ASSERT_FALSE(record->HasAttachment());
    auto dialog = MakeDialog();
    dialog->OpenExisting(*record);
    dialog->show();
    auto* attachment = Child<QLineEdit>(dialog.get(), "attachmentEdit");
    auto* button = Child<QAbstractButton>(dialog.get(), "attachmentButton");
    ASSERT_TRUE(chooseFile(dialog.get(), big));
    EXPECT_TRUE(Shown(kAttachmentTooLargeMessage));
    EXPECT_TRUE(attachment->text().isEmpty());
    EXPECT_EQ(button->text(), "Add...");
    ASSERT_TRUE(chooseFile(dialog.get(), small));
    EXPECT_EQ(attachment->text(), "notes.txt");
    EXPECT_EQ(button->text(), "Remove");
    // Choosing a file only stages it in the dialog; the record gets the attachment, with a
    // non-empty key, on OK.
    EXPECT_FALSE(record->HasAttachment());
    Click(dialog.get(), "okButton");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(record->GetAttachmentName(), "notes.txt");
    EXPECT_FALSE(record->GetAttachmentKey().empty());

    Reload();
    record = FindRecord("alice.private");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetAttachmentName(), "notes.txt");

    auto duplicate = MakeDialog();
    duplicate->OpenDuplicate(*record);
    duplicate->show();
    // A duplicate shows the original's attachment, and its OK stores a copy that carries it.
    EXPECT_EQ(Child<QLineEdit>(duplicate.get(), "attachmentEdit")->text(), "notes.txt");
    Click(duplicate.get(), "okButton");
    ASSERT_EQ(m_added.size(), 1U);
    EXPECT_EQ(m_added.front()->GetAttachmentName(), "notes.txt");

    auto removal = MakeDialog();
    removal->OpenExisting(*record);
    removal->show();
    m_prompt->Clear();
    // The first click, answered No, keeps the attachment. The second, with nothing queued, clears
    // the edit, while the record keeps its attachment until OK.
    m_prompt->Queue(PromptAnswer::No);
    Click(removal.get(), "attachmentButton");
    EXPECT_EQ(m_prompt->Texts(), std::vector<std::string>{std::string(kDeleteAttachmentQuestion)});
    EXPECT_EQ(Child<QLineEdit>(removal.get(), "attachmentEdit")->text(), "notes.txt");
    Click(removal.get(), "attachmentButton");
    EXPECT_TRUE(Child<QLineEdit>(removal.get(), "attachmentEdit")->text().isEmpty());
    EXPECT_EQ(record->GetAttachmentName(), "notes.txt");
    Click(removal.get(), "okButton");
    EXPECT_EQ(removal->result(), QDialog::Accepted);
    EXPECT_FALSE(record->HasAttachment());

    Reload();
    // After the reload the original has lost its attachment, and the copy still has its own.
    EXPECT_FALSE(FindRecord("alice.private")->HasAttachment());
    const CRecord* copy = FindRecord("alice.private Copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetAttachmentName(), "notes.txt");
}

} // namespace
} // namespace cofferly::guitest
