/*
 * Drives the type editor's delete button through scripted dialogs and checks the result in the
 * vault, after a restart and after an import. Each CUiScript step waits for its condition, usually
 * a named modal dialog appearing, then acts on it. RunScripted opens the editor and plays the
 * steps in order. Answers queued on m_prompt are handed out in the order questions are asked, and
 * the prompt records every text it showed so the test can compare them afterwards.
 */
#include "EditorsFixture.h"

#include "core/editors/CItemsEditor.h"
#include "core/exchange/CImportEngine.h"
#include "core/exchange/ExchangeUi.h"
#include "core/model/CRecord.h"
#include "core/model/Permissions.h"

#include <QFileDialog>

#include <fstream>
#include <iterator>

namespace cofferly::guitest {
namespace {

class ItemDeletionTest : public EditorsFixture {};

// Protects the exported backup and is also what CImportSide hands back when the import asks for a
// password, so the same file can be opened again.
constexpr const char* kBackupPassword = "harbour-backup";

// What the backup's import needs: the password, the target group, no windows.
class CImportSide : public IExchangeUi, public IExchangeView {
public:
    // The group given here is what GetCurrentGroupID reports to the import engine.
    explicit CImportSide(CUID group) : m_group(group) {}
    void ShowMessage(const std::string& text, MessageIcon) override { messages.push_back(text); }
    // Always succeeds with the backup password, so the import never stops to ask.
    bool AskImportPassword(std::string& password) override {
        password = kBackupPassword;
        return true;
    }
    void StartProgress() override {}
    void ShowProgress() override {}
    void FinishProgress() override {}
    CUID GetCurrentGroupID() const override { return m_group; }
    // Only the number of records is kept; the test compares it with the two records it created.
    void AddImportedRecords(const std::vector<CRecord*>& records) override {
        imported += records.size();
    }
    void ClearRecordList() override {}
    // Returns nothing, since this side is only used for importing.
    std::vector<CRecord*> GetScopeRecords(ExportScope) override { return {}; }

    // Messages are collected instead of shown, so the import never opens a window.
    std::vector<std::string> messages;
    std::size_t imported = 0;

private:
    CUID m_group;
};

// A type with records: the three-button question, "Backup" writes a protected file without
// the final confirmation, then the type and its records are gone, also after a restart; the
// backup brings the records back.
TEST_F(ItemDeletionTest, BackupThenDeleteTypeWithRecordsAndImportTheBackup) {
    ASSERT_TRUE(StartAs(e2e::kUser, e2e::kPassword));
    const CCategoryItem* shared = FindGroup("Shared");
    ASSERT_NE(shared, nullptr);
    const CUID sharedID = shared->GetID();
    // A type of the company's own (the built-in ones cannot be deleted) with two records.
    auto ledger = std::make_unique<CTypeItem>();
    ledger->SetName("Ledger");
    CItemsEditor items(Database(), *Session().CurrentUser(), AppPrompt());
    // StoreNewType takes the new type and returns the stored one, or null if it was not stored.
    const CTypeItem* type = items.StoreNewType(std::move(ledger));
    ASSERT_NE(type, nullptr);
    for (const char* name : {"Ledger North", "Ledger South"}) {
        auto record = std::make_unique<CRecord>();
        record->SetTypeID(type->GetID());
        record->SetGroupID(sharedID);
        record->SetField(0, name);
        // Save reads the record through record.get() before the move below empties the unique_ptr;
        // a zero result means the server did not store it.
        ASSERT_NE(Database().Save(IVaultBackend::kSaveNew, kKindRecord, record.get()), 0);
        Database().GetRecords().Add(std::move(record));
    }
    const std::string typeName = "Ledger";
    // Must equal the number of names in the loop above, because it is compared with the import
    // count.
    const std::size_t records = 2;
    const std::filesystem::path backup = m_client->Root() / "bank-backup.cvx";

    // A single queued answer: the assertion below expects exactly one question, and the Cancel
    // answer is the one after which the export dialogs follow in this script.
    m_prompt->Queue(PromptAnswer::Cancel);
    CUiScript script;
    script
        .Then([] { return ModalNamed("editItemsDialog") != nullptr; },
              [typeName] {
                  QWidget* dialog = ModalNamed("editItemsDialog");
                  SelectItem(dialog, QString::fromStdString(typeName));
                  // ClickLater is used where the click opens further modal dialogs that the next
                  // steps must handle.
                  ClickLater(dialog, "deleteButton");
              },
              "type list")
        .Then([] { return ModalNamed("exportFileDialog") != nullptr; },
              [backup] {
                  ChooseFile(ModalNamed("exportFileDialog"),
                             QString::fromStdString(backup.string()));
              },
              "export file")
        .Then([] { return ModalNamed("exportPasswordDialog") != nullptr; },
              [] {
                  QWidget* dialog = ModalNamed("exportPasswordDialog");
                  SetText(dialog, "exportPasswordEdit", kBackupPassword);
                  SetText(dialog, "exportConfirmEdit", kBackupPassword);
                  Click(dialog, "okButton");
              },
              "export password")
        .Then(
            [typeName] {
                // The dialog is back and no longer lists the type, so the deletion happened only
                // after the export finished.
                QWidget* dialog = ModalNamed("editItemsDialog");
                return dialog && !ItemNames(dialog).contains(QString::fromStdString(typeName));
            },
            [] { Click(ModalNamed("editItemsDialog"), "doneButton"); }, "type gone");
    ASSERT_TRUE(RunScripted(script, [this] { Editors().EditTypes(); }));
    const std::vector<CScriptedPrompt::Shown> shown = m_prompt->All();
    // A single prompt means the separate delete confirmation was not asked after the backup.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, kDeleteTypeWithRecordsQuestion);
    EXPECT_EQ(shown[0].caption, kDeleteConfirmationCaption);
    EXPECT_EQ(FindType(typeName), nullptr);
    EXPECT_EQ(FindRecord("Ledger North"), nullptr);

    std::ifstream file(backup, std::ios::binary);
    // Reads the whole file: the empty braces give the end-of-stream iterator.
    const std::string contents((std::istreambuf_iterator<char>(file)), {});
    ASSERT_FALSE(contents.empty());
    // Protected: the record's values are not there in plain text.
    EXPECT_EQ(contents.find("Ledger North"), std::string::npos);

    // A restart reloads from the server, so the deletion must have been stored there and not only
    // in memory.
    ASSERT_TRUE(RestartAs(e2e::kUser, e2e::kPassword));
    EXPECT_EQ(FindType(typeName), nullptr);
    EXPECT_EQ(FindRecord("Ledger North"), nullptr);

    CImportSide side(sharedID);
    {
        // One object serves as both the UI and the view; the scope ends the importer before the
        // counts are checked.
        CImportEngine importer(Database(), side, side, nullptr, nullptr);
        ASSERT_TRUE(importer.ImportFile(ExchangeKind::Detect, backup.string(), false));
        // Waits until the importer is idle so the count and lookups below see the finished import.
        importer.WaitIdle();
    }
    EXPECT_EQ(side.imported, records);
    EXPECT_NE(FindRecord("Ledger North"), nullptr);
    EXPECT_NE(FindType(typeName), nullptr);
}

// An empty type asks only the final confirmation; No keeps it, Yes deletes it.
TEST_F(ItemDeletionTest, EmptyTypeAsksOnlyTheConfirmation) {
    ASSERT_TRUE(StartAs(e2e::kUser, e2e::kPassword));
    auto empty = std::make_unique<CTypeItem>();
    empty->SetName("Spare");
    CItemsEditor items(Database(), *Session().CurrentUser(), AppPrompt());
    ASSERT_NE(items.StoreNewType(std::move(empty)), nullptr);

    // Answers in order: No to the first delete click, Yes to the second.
    m_prompt->Queue(PromptAnswer::No);
    m_prompt->Queue(PromptAnswer::Yes);
    CUiScript script;
    script
        .Then([] { return ModalNamed("editItemsDialog") != nullptr; },
              [] {
                  QWidget* dialog = ModalNamed("editItemsDialog");
                  SelectItem(dialog, "Spare");
                  Click(dialog, "deleteButton");
                  // After No the type is still listed, so the second click deletes the same
                  // selected item.
                  EXPECT_TRUE(ItemNames(dialog).contains("Spare"));
                  Click(dialog, "deleteButton");
              },
              "type list")
        .Then(
            [] {
                QWidget* dialog = ModalNamed("editItemsDialog");
                return dialog && !ItemNames(dialog).contains("Spare");
            },
            [] { Click(ModalNamed("editItemsDialog"), "doneButton"); }, "done");
    ASSERT_TRUE(RunScripted(script, [this] { Editors().EditTypes(); }));
    // Both clicks asked the same single question, and the records question never appeared for a
    // type without records.
    EXPECT_EQ(m_prompt->Texts(),
              (std::vector<std::string>(2, std::string(kConfirmDeleteTypeQuestion))));
    EXPECT_EQ(FindType("Spare"), nullptr);
}

} // namespace
} // namespace cofferly::guitest
