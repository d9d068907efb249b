/*
 * Tests CRecordEditor, which edits one record of the DemoVault database. OpenNew, OpenExisting and
 * OpenDuplicate load a record into the editor, the setters change it, and Ok checks permissions
 * and content, sends the save through the fake backend, copies the edits into the record and
 * returns an EditorOutcome. The fixture supplies a fixed date, a fixed attachment key, a fake
 * attachment service and callbacks that log added and updated records. The tests read
 * Backend().calls, the backend's notices and the attachment service's lists to see what went out.
 * Cases cover type changes, custom titles, duplication, the attachment size limit and permission
 * messages.
 */
#include "core/edit/CRecordEditor.h"

#include "EditTestUtil.h"
#include "core/edit/TagScriptCheck.h"
#include "core/model/CRecord.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace cofferly {
namespace {

using test::DemoVault;
using test::FakeAttachments;
using test::FakeBackend;
using Status = IVaultBackend::Status;

class CRecordEditorTest : public ::testing::Test {
protected:
    // Each editor gets fixed services: a constant date and attachment key so stamps and uploads
    // can be compared exactly, the fake attachment service, and callbacks that log added and
    // updated records as pointers.
    CRecordEditor MakeEditor(const CUserItem& user) {
        RecordEditorServices services;
        services.attachments = &m_attachments;
        services.today = [] { return DateParts{2026, 12, 8}; };
        services.makeAttachmentKey = [] { return std::string("k3y!K3Y?0123abcd"); };
        services.recordAdded = [this](CRecord& record) { m_added.push_back(&record); };
        services.recordUpdated = [this](CRecord& record) { m_updated.push_back(&record); };
        return CRecordEditor(m_vault.database, user, std::move(services));
    }

    // A file of `size` bytes in a folder of its own, removed with the fixture.
    std::filesystem::path MakeFile(const std::string& name, std::size_t size) {
        // Creates the folder on first use. The temporary ofstream closes at the end of its
        // statement, so the file holds all size bytes before the path is returned.
        std::filesystem::create_directories(m_folder);
        const std::filesystem::path path = m_folder / name;
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
        return path;
    }

    void TearDown() override { std::filesystem::remove_all(m_folder); }

    FakeBackend& Backend() { return *m_vault.backend; }

    DemoVault m_vault;
    FakeAttachments m_attachments;
    std::vector<CRecord*> m_added;
    std::vector<CRecord*> m_updated;
    // Named by process ID so parallel test processes do not share a folder; TearDown removes it
    // after each test.
    std::filesystem::path m_folder =
        std::filesystem::temp_directory_path() / ("cofferly-edit-" + std::to_string(::getpid()));
};

// OpenNew takes the type, the group and initial texts for fields 0 and 3; titles, labels and masks
// then come from the type. Ok must send one kSaveNew, insert the record with an ID and stamp field
// 9 with the date from services.today. After that the editor no longer treats the record as new.
TEST_F(CRecordEditorTest, NewRecordIsStoredStampedAndAddedWithTheTypesLayout) {
    CRecordEditor editor = MakeEditor(m_vault.alice);
    editor.OpenNew(m_vault.webType->GetID(), m_vault.shared->GetID(), "alice", "alice@example.com");
    EXPECT_TRUE(editor.IsNewRecord());
    EXPECT_FALSE(editor.CanDelete());
    EXPECT_EQ(editor.GetTitle(0), "User Name");
    EXPECT_EQ(editor.GetLabel(2), "URL:");
    EXPECT_EQ(editor.GetTitle(4), "Field 5");
    EXPECT_EQ(editor.GetMasks(), 0x0002);
    editor.SetValue(1, "s3cret");

    const EditorOutcome outcome = editor.Ok();

    ASSERT_EQ(outcome.result, EditorResult::Saved);
    ASSERT_EQ(Backend().calls.size(), 1u);
    EXPECT_EQ(Backend().calls[0].action, IVaultBackend::kSaveNew);
    ASSERT_EQ(m_added.size(), 1u);
    const CRecord& stored = *m_added[0];
    EXPECT_TRUE(m_vault.database.GetRecords().Contains(&stored));
    EXPECT_FALSE(stored.GetID().IsNull());
    EXPECT_EQ(stored.GetTypeID(), m_vault.webType->GetID());
    EXPECT_EQ(stored.GetGroupID(), m_vault.shared->GetID());
    EXPECT_EQ(stored.GetField(0), "alice");
    EXPECT_EQ(stored.GetField(3), "alice@example.com");
    EXPECT_EQ(stored.GetField(9), "December 08, 2026");
    EXPECT_EQ(editor.GetValue(9), "December 08, 2026");
    EXPECT_EQ(stored.GetIcon(), 12);
    EXPECT_FALSE(stored.HasCustomTitles());
    EXPECT_FALSE(stored.HasCustomFields());
    EXPECT_FALSE(editor.IsNewRecord());
}

// A note and an icon alone do not keep a new record: with every field empty, Ok discards it
// without a backend call and the editor holds no record.
TEST_F(CRecordEditorTest, NewRecordWithEmptyFieldsIsDiscardedEvenWithNoteAndIcon) {
    CRecordEditor editor = MakeEditor(m_vault.alice);
    editor.OpenNew(m_vault.webType->GetID(), m_vault.shared->GetID());
    editor.SetNote("only a note");
    editor.SetIcon(5);

    EXPECT_EQ(editor.Ok().result, EditorResult::Discarded);
    EXPECT_TRUE(Backend().calls.empty());
    EXPECT_TRUE(m_added.empty());
    EXPECT_EQ(editor.GetRecord(), nullptr);
}

// With nothing changed, no save is sent and field 9 keeps its earlier stamp, yet recordUpdated
// still fires once.
TEST_F(CRecordEditorTest, UnchangedRecordSendsNothingButIsRefreshed) {
    CRecord* record = m_vault.AddRecord(m_vault.webType, m_vault.shared, "alice");
    CRecordEditor editor = MakeEditor(m_vault.alice);
    editor.OpenExisting(*record);

    EXPECT_EQ(editor.Ok().result, EditorResult::Saved);
    EXPECT_TRUE(Backend().calls.empty());
    EXPECT_EQ(record->GetField(9), "March 05, 2012");
    EXPECT_FALSE(record->IsModified());
    EXPECT_EQ(m_updated, std::vector<CRecord*>{record});
}

// Each case changes one thing on a fresh record. Clearing the calls first makes the count cover
// only this edit, which must be one kSaveEdited with field 9 stamped.
TEST_F(CRecordEditorTest, AnySingleChangeIsStoredAndStampsField10) {
    struct Case {
        const char* what;
        void (*change)(CRecordEditor&, DemoVault&);
    };
    const Case cases[] = {
        {"icon", [](CRecordEditor& e, DemoVault&) { e.SetIcon(40); }},
        {"mask", [](CRecordEditor& e, DemoVault&) { e.SetMasks(0x0001); }},
        {"note", [](CRecordEditor& e, DemoVault&) { e.SetNote("new note"); }},
        {"title", [](CRecordEditor& e, DemoVault&) { e.SetTitle(3, "Login page"); }},
        {"group", [](CRecordEditor& e, DemoVault& v) { e.SetGroupID(v.team->GetID()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRecord* record = m_vault.AddRecord(m_vault.webType, m_vault.shared, "alice");
        Backend().calls.clear();
        CRecordEditor editor = MakeEditor(m_vault.alice);
        editor.OpenExisting(*record);
        c.change(editor, m_vault);

        EXPECT_EQ(editor.Ok().result, EditorResult::Saved);
        ASSERT_EQ(Backend().calls.size(), 1u);
        EXPECT_EQ(Backend().calls[0].action, IVaultBackend::kSaveEdited);
        EXPECT_EQ(record->GetField(9), "December 08, 2026");
        EXPECT_TRUE(record->IsModified());
    }
}

// A custom title equal to the type's own title is dropped on save, which clears both flags; a
// different title is kept.
TEST_F(CRecordEditorTest, OwnTitlesAreKeptOnlyWhereTheyDifferFromTheType) {
    CRecord* record = m_vault.AddRecord(m_vault.webType, m_vault.shared, "alice");
    record->SetCustomTitle(0, "Login");
    record->UpdateCustomFlag(m_vault.webType);
    CRecordEditor editor = MakeEditor(m_vault.alice);
    editor.OpenExisting(*record);
    EXPECT_EQ(editor.GetTitle(0), "Login");

    editor.SetTitle(0, "User Name"); // the type's own name again
    ASSERT_EQ(editor.Ok().result, EditorResult::Saved);
    EXPECT_FALSE(record->HasCustomTitles());
    EXPECT_FALSE(record->HasCustomFields());

    editor.SetTitle(1, "PIN code");
    ASSERT_EQ(editor.Ok().result, EditorResult::Saved);
    EXPECT_EQ(record->GetCustomTitle(1), "PIN code");
    EXPECT_TRUE(record->HasCustomFields());
}

// ChooseType replaces the titles, masks and icon with the new type's and shows its date pickers.
// Giving field 9 its own title removes that field's picker, and the saved record drops its old
// custom title.
TEST_F(CRecordEditorTest, ChoosingAnotherTypeTakesItsTitlesMasksIconAndDatePickers) {
    CRecord* record = m_vault.AddRecord(m_vault.webType, m_vault.shared, "alice");
    record->SetCustomTitle(0, "Login");
    CRecordEditor editor = MakeEditor(m_vault.alice);
    editor.OpenExisting(*record);
    EXPECT_FALSE(editor.ShowsDatePicker(3));

    editor.ChooseType(m_vault.bankType->GetID());
    EXPECT_EQ(editor.GetTitle(0), "Bank");
    EXPECT_EQ(editor.GetMasks(), 0x0006);
    EXPECT_EQ(editor.GetIcon(), CBaseItem::kDefaultIcon);
    EXPECT_TRUE(editor.ShowsDatePicker(3));
    editor.SetTitle(9, "Last day");
    EXPECT_FALSE(editor.ShowsDatePicker(9));

    ASSERT_EQ(editor.Ok().result, EditorResult::Saved);
    EXPECT_EQ(record->GetTypeID(), m_vault.bankType->GetID());
    EXPECT_EQ(record->GetCustomTitle(0), "");
    EXPECT_EQ(record->GetMasks(), 0x0006);
}

// Each of the three texts must refuse the save with kTagsAndScriptsMessage: a script tag in
// another letter case, an escaped tag in a title, and a tag in a field. The record keeps its value
// and no backend call is made.
TEST_F(CRecordEditorTest, TagsAndScriptsRefuseTheSaveBeforeAnythingIsCopied) {
    CRecord* record = m_vault.AddRecord(m_vault.webType, m_vault.shared, "alice");
    CRecordEditor editor = MakeEditor(m_vault.alice);
    editor.OpenExisting(*record);
    editor.SetValue(0, "changed");
    // Unary + turns each capture-free lambda into a plain function pointer, giving the braced list
    // a single element type.
    for (auto taint : {+[](CRecordEditor& e) { e.SetNote("see <Script>"); },
                       +[](CRecordEditor& e) { e.SetTitle(5, "&lt;iframe"); },
                       +[](CRecordEditor& e) { e.SetValue(8, "<pre>"); }}) {
        CRecordEditor tainted = MakeEditor(m_vault.alice);
        tainted.OpenExisting(*record);
        tainted.SetValue(0, "changed");
        taint(tainted);
        const EditorOutcome outcome = tainted.Ok();
        EXPECT_EQ(outcome.result, EditorResult::Refused);
        EXPECT_EQ(outcome.message, kTagsAndScriptsMessage);
    }
    EXPECT_EQ(record->GetField(0), "alice");
    EXPECT_TRUE(Backend().calls.empty());
}

// A rejected save reports Failed and inserts nothing, but the editor keeps its new record, so a
// later Ok can retry it.
TEST_F(CRecordEditorTest, RefusedNewRecordStaysWithTheEditorForAnotherTry) {
    Backend().status = Status::Rejected;
    CRecordEditor editor = MakeEditor(m_vault.alice);
    editor.OpenNew(m_vault.webType->GetID(), m_vault.shared->GetID(), "alice");

    const EditorOutcome refused = editor.Ok();
    EXPECT_EQ(refused.result, EditorResult::Failed);
    EXPECT_EQ(refused.message, kOperationFailedMessage);
    EXPECT_TRUE(m_vault.database.GetRecords().IsEmpty());
    ASSERT_NE(editor.GetRecord(), nullptr);

    Backend().status = Status::Ok;
    EXPECT_EQ(editor.Ok().result, EditorResult::Saved);
    EXPECT_EQ(m_vault.database.GetRecords().GetCount(), 1u);
}

// A service error reports Failed, the fake backend logs one notice, and recordUpdated is not
// called.
TEST_F(CRecordEditorTest, RefusedEditIsReported) {
    CRecord* record = m_vault.AddRecord(m_vault.webType, m_vault.shared, "alice");
    Backend().status = Status::ServiceError;
    CRecordEditor editor = MakeEditor(m_vault.alice);
    editor.OpenExisting(*record);
    editor.SetValue(0, "bob");

    const EditorOutcome outcome = editor.Ok();
    EXPECT_EQ(outcome.result, EditorResult::Failed);
    EXPECT_EQ(outcome.message, kOperationFailedMessage);
    EXPECT_EQ(Backend().notices, std::vector<int>{4444});
    EXPECT_TRUE(m_updated.empty());
}

// bob may not add to Shared and gets AddEditRecord; an empty group ID gives
// kSelectGroupAndTypeMessage. Only the edit in Shared reaches the backend, one call in all, and
// alice may delete the Shared record.
TEST_F(CRecordEditorTest, GatesOfOkDuplicateAndDelete) {
    CRecord* shared = m_vault.AddRecord(m_vault.webType, m_vault.shared, "alice");
    CRecord* finance = m_vault.AddRecord(m_vault.bankType, m_vault.finance, "First Harbour");

    CRecordEditor editor = MakeEditor(m_vault.bob);
    editor.OpenNew(m_vault.webType->GetID(), m_vault.shared->GetID(), "bob");
    EXPECT_EQ(editor.Ok().message, GateMessage::AddEditRecord);
    editor.OpenNew(m_vault.webType->GetID(), CUID(), "bob");
    EXPECT_EQ(editor.Ok().message, kSelectGroupAndTypeMessage);

    // bob's own word lets him edit in Shared; Finance's word (add only) prevails.
    editor.OpenExisting(*shared);
    EXPECT_EQ(editor.CheckDelete().message, GateMessage::DeleteRecord);
    EXPECT_EQ(editor.Duplicate().message, GateMessage::DuplicateRecord);
    editor.SetValue(1, "new");
    EXPECT_EQ(editor.Ok().result, EditorResult::Saved);
    editor.OpenExisting(*finance);
    EXPECT_EQ(editor.Ok().message, GateMessage::AddEditRecord);
    EXPECT_EQ(Backend().calls.size(), 1u);

    CRecordEditor aliceEditor = MakeEditor(m_vault.alice);
    aliceEditor.OpenExisting(*shared);
    EXPECT_TRUE(aliceEditor.CheckDelete().allowed);
}

// Duplicate first saves the open record, here with no call because it is unchanged, then holds a
// new record with " Copy" added to field 0. Saving the copy gives it its own key, keeps the note
// and the attachment name and key, and asks the attachment service to copy from the original's ID
// to the copy's.
TEST_F(CRecordEditorTest, DuplicateSavesThenCopiesWithTheStoredAttachment) {
    CRecord* bank = m_vault.AddRecord(m_vault.bankType, m_vault.shared, "Bank");
    bank->SetAttachmentName("statement.pdf");
    bank->SetAttachmentKey("AttachmentKey-16");
    bank->SetNote("Payroll");
    CRecordEditor editor = MakeEditor(m_vault.alice);
    editor.OpenExisting(*bank);

    ASSERT_EQ(editor.Duplicate().result, EditorResult::Saved);
    EXPECT_TRUE(Backend().calls.empty()); // the original was unchanged
    EXPECT_TRUE(editor.IsNewRecord());
    EXPECT_FALSE(editor.CanDelete());
    EXPECT_EQ(editor.GetValue(0), "Bank Copy");
    EXPECT_EQ(editor.GetAttachmentName(), "statement.pdf");

    ASSERT_EQ(editor.Ok().result, EditorResult::Saved);
    ASSERT_EQ(m_added.size(), 1u);
    const CRecord& copy = *m_added[0];
    EXPECT_NE(&copy, bank);
    EXPECT_NE(copy.GetKey(), bank->GetKey());
    EXPECT_EQ(copy.GetField(0), "Bank Copy");
    EXPECT_EQ(copy.GetNote(), "Payroll");
    EXPECT_EQ(copy.GetAttachmentName(), "statement.pdf");
    EXPECT_EQ(copy.GetAttachmentKey(), "AttachmentKey-16");
    ASSERT_EQ(m_attachments.copies.size(), 1u);
    EXPECT_EQ(m_attachments.copies[0], std::make_pair(bank->GetID(), copy.GetID()));
    EXPECT_EQ(bank->GetField(0), "Bank");
    EXPECT_EQ(bank->GetAttachmentName(), "statement.pdf");
}

// OpenDuplicate starts straight from the copy; saving adds a second record and copies the
// attachment from the original.
TEST_F(CRecordEditorTest, OpenDuplicateAppendsCopyAndCopiesTheAttachmentOnSave) {
    CRecord* bank = m_vault.AddRecord(m_vault.bankType, m_vault.shared, "Bank");
    bank->SetAttachmentName("statement.pdf");
    CRecordEditor editor = MakeEditor(m_vault.alice);
    editor.OpenDuplicate(*bank);
    EXPECT_EQ(editor.GetValue(0), "Bank Copy");

    ASSERT_EQ(editor.Ok().result, EditorResult::Saved);
    EXPECT_EQ(m_vault.database.GetRecords().GetCount(), 2u);
    ASSERT_EQ(m_attachments.copies.size(), 1u);
    EXPECT_EQ(m_attachments.copies[0].first, bank->GetID());
}

// 1048576 bytes is accepted and one byte more is refused with kAttachmentTooLargeMessage; a
// missing file is refused too. The upload runs on save with the key from
// services.makeAttachmentKey and the new record's ID, so it follows insertion.
TEST_F(CRecordEditorTest, AttachmentOfExactlyOneMegabyteIsUploadedWithAFreshKey) {
    CRecordEditor editor = MakeEditor(m_vault.alice);
    editor.OpenNew(m_vault.webType->GetID(), m_vault.shared->GetID(), "alice");

    const AttachmentChoice tooLarge = editor.ChooseAttachment(MakeFile("big.bin", 1048577));
    EXPECT_FALSE(tooLarge.accepted);
    EXPECT_EQ(tooLarge.message, kAttachmentTooLargeMessage);
    EXPECT_EQ(editor.GetAttachmentName(), "");
    EXPECT_FALSE(editor.ChooseAttachment(m_folder / "missing.bin").accepted);

    const std::filesystem::path file = MakeFile("limit.bin", 1048576);
    EXPECT_TRUE(editor.ChooseAttachment(file).accepted);
    EXPECT_EQ(editor.GetAttachmentName(), "limit.bin");

    ASSERT_EQ(editor.Ok().result, EditorResult::Saved);
    ASSERT_EQ(m_attachments.uploads.size(), 1u);
    EXPECT_EQ(m_attachments.uploads[0].path, file);
    EXPECT_EQ(m_attachments.uploads[0].key, "k3y!K3Y?0123abcd");
    EXPECT_EQ(m_attachments.uploads[0].record, m_added.at(0)->GetID());
}

// A failed upload still saves the record, but sets attachmentMessage and leaves no attachment name
// on either the record or the editor.
TEST_F(CRecordEditorTest, FailedUploadLeavesNoAttachmentClaimedAndSaysSo) {
    m_attachments.succeed = false;
    CRecordEditor editor = MakeEditor(m_vault.alice);
    editor.OpenNew(m_vault.webType->GetID(), m_vault.shared->GetID(), "alice");
    editor.ChooseAttachment(MakeFile("a.txt", 3));

    const EditorOutcome outcome = editor.Ok();
    EXPECT_EQ(outcome.result, EditorResult::Saved);
    EXPECT_EQ(outcome.attachmentMessage, kOperationFailedMessage);
    EXPECT_FALSE(m_added.at(0)->HasAttachment());
    EXPECT_EQ(editor.GetAttachmentName(), "");
}

// Removing the attachment calls the attachment service with the record's ID and clears the name
// and key. It does not count as a field change, so there is no stamp and no backend save.
TEST_F(CRecordEditorTest, RemovedAttachmentIsDeletedOnTheServerWithoutStampingField10) {
    CRecord* record = m_vault.AddRecord(m_vault.webType, m_vault.shared, "alice");
    record->SetAttachmentName("old.txt");
    record->SetAttachmentKey("OldKey");
    CRecordEditor editor = MakeEditor(m_vault.alice);
    editor.OpenExisting(*record);
    editor.RemoveAttachment();

    ASSERT_EQ(editor.Ok().result, EditorResult::Saved);
    EXPECT_EQ(m_attachments.removals, std::vector<CUID>{record->GetID()});
    EXPECT_FALSE(record->HasAttachment());
    EXPECT_EQ(record->GetAttachmentKey(), "");
    EXPECT_EQ(record->GetField(9), "March 05, 2012");
    EXPECT_TRUE(Backend().calls.empty());
}

// A failed removal makes Ok fail before the field change is copied, so the record keeps both its
// attachment and its value.
TEST_F(CRecordEditorTest, FailedRemovalLeavesTheRecordUntouched) {
    CRecord* record = m_vault.AddRecord(m_vault.webType, m_vault.shared, "alice");
    record->SetAttachmentName("old.txt");
    m_attachments.succeed = false;
    CRecordEditor editor = MakeEditor(m_vault.alice);
    editor.OpenExisting(*record);
    editor.RemoveAttachment();
    editor.SetValue(0, "changed");

    EXPECT_EQ(editor.Ok().result, EditorResult::Failed);
    EXPECT_EQ(record->GetAttachmentName(), "old.txt");
    EXPECT_EQ(record->GetField(0), "alice");
}

// CanAutofill holds only for the type whose ID is kWebLoginTypeID, not for the demo web type. A
// 5000-character note comes back cut to kMaxNoteLength.
TEST_F(CRecordEditorTest, AutofillOnlyForTheBuiltInWebLoginTypeAndNoteIsCut) {
    auto builtIn = CTypesList::CreateItem();
    builtIn->SetID(CUID::FromText(CRecordEditor::kWebLoginTypeID));
    builtIn->SetName("Built-in Web Login");
    const CUID builtInID = m_vault.database.GetTypes().Insert(std::move(builtIn))->GetID();
    CRecordEditor editor = MakeEditor(m_vault.alice);
    editor.OpenNew(m_vault.webType->GetID(), m_vault.shared->GetID());
    EXPECT_FALSE(editor.CanAutofill());
    editor.ChooseType(builtInID);
    EXPECT_TRUE(editor.CanAutofill());

    editor.SetNote(std::string(5000, 'n'));
    EXPECT_EQ(editor.GetNote().size(), CRecordEditor::kMaxNoteLength);
}

} // namespace
} // namespace cofferly
