/*
 * Drives the export, import, backup and restore commands through their dialogs as a user would.
 * CUiScript steps answer each modal window in the order given while a command runs, and m_prompt
 * queues the answers to message boxes and records their texts. Files written to m_dir are read
 * back to check their headers and contents, and records are compared by their first field because
 * an import creates new records. The mail hand-off is seen through m_mailLog. Restore has a suite
 * of its own, as it replaces every record of the vault in memory.
 */
#include "ExchangeFixture.h"

#include "core/exchange/CServiceAttachmentStore.h"
#include "core/exchange/ExchangeKind.h"
#include "core/model/CTypeItem.h"
#include "core/prefs/CAppPrefMgr.h"
#include "gui/app/CBasicProgressBar.h"

#include <QLineEdit>
#include <QRadioButton>

#include <set>

namespace cofferly::guitest {
namespace {

namespace fs = std::filesystem;

// These texts are compared exactly with the prompts shown, so a change of wording breaks the
// tests.
constexpr const char* kNoGroup = "You should have atleast one group to import records.";
constexpr const char* kExportDone = "The file export process was completed successfully.";
constexpr const char* kMailQuestion = "Do you also want to email this File?";
constexpr const char* kWrongPassword = "That is not the correct password for this import file.";

class ExchangeCommandsTest : public ExchangeFixture {};

// Turns a list into a set of pointers so membership can be checked; duplicates collapse into one.
std::set<CRecord*> AsSet(const std::vector<CRecord*>& records) {
    return {records.begin(), records.end()};
}

// Scenario 1: a protected cvx of the selected rows (the tip turned off for good), imported into
// the personal group after a wrong password; the new rows end up selected.
TEST_F(ExchangeCommandsTest, ProtectedCvxExportAndImportIntoThePersonalGroup) {
    ASSERT_TRUE(Start("alice@example.com", "alice-password"));
    // A fresh start reads 0x00010001; once the tip's box is ticked the low half reads 0
    // (0x00010000).
    EXPECT_EQ(Session().Prefs()->GetExportImportTip(), 0x00010001u);
    ChooseGroup("Engineering");
    const std::vector<CRecord*> listed = ListedRecords();
    ASSERT_GE(listed.size(), 3u);
    // The first three listed rows are selected, so the export dialog opens with "selected records"
    // chosen and the all-records choice hidden.
    const std::vector<CRecord*> chosen(listed.begin(), listed.begin() + 3);
    SelectRows(chosen);

    const fs::path file = m_dir / "team.cvx";
    CUiScript exportScript;
    // The steps run in the order given, each waiting for its own modal window: tip, export
    // options, file name, then password.
    exportScript
        .Then(
            Modal("exchangeTipDialog"), [] { ContinueTip("Cofferly Export tip", true); },
            "export tip")
        .Then(
            Modal("exportRecordsDialog"),
            [] {
                QWidget* dialog = ModalNamed("exportRecordsDialog");
                EXPECT_TRUE(Child<QRadioButton>(dialog, "selectedRecordsRadio")->isChecked());
                EXPECT_FALSE(Child<QRadioButton>(dialog, "allRecordsRadio")->isVisible());
                // None of the demo records has an attachment.
                EXPECT_FALSE(Child<QCheckBox>(dialog, "withAttachmentsCheck")->isEnabled());
                Click(dialog, "okButton");
            },
            "export dialog")
        .Then(
            Modal("exportFileDialog"), [&] { ChooseIn("exportFileDialog", file); }, "save dialog")
        .Then(
            Modal("exportPasswordDialog"), [] { SetExportPassword("Harbour-7", "Harbour-7"); },
            "password");
    // Answers No to the mail question that follows the done message, so no mail log may exist
    // afterwards.
    m_prompt->Queue(PromptAnswer::No);
    ASSERT_TRUE(RunScripted(exportScript, [this] { Commands().ExportCvx(); }));
    EXPECT_TRUE(Shown(kExportDone));
    EXPECT_TRUE(Shown(kMailQuestion));
    EXPECT_FALSE(fs::exists(m_mailLog));
    const std::string text = ReadText(file);
    // After the version line the file must not contain a chosen record's first field in plain
    // text, since a password was set.
    EXPECT_TRUE(text.starts_with("Cofferly cvx File -v3.0\r\nT,")) << text.substr(0, 40);
    EXPECT_EQ(text.find(chosen[0]->GetField(0)), std::string::npos) << "values are encrypted";
    EXPECT_EQ(Session().Prefs()->GetExportImportTip(), 0x00010000u);

    const std::string personal = "Personal-alice@example.com";
    // The import goes into the user's personal group, whose size before is the baseline.
    ChooseGroup(personal);
    const std::size_t before = FieldsOfGroup(personal).size();
    // The first attempt types the password in lower case and is refused; the window stays open
    // with the wrong text selected, and the second step waits for both the window and the refusal
    // message before typing the right one.
    CUiScript importScript;
    importScript
        .Then(
            Modal("importFileDialog"), [&] { ChooseIn("importFileDialog", file); }, "open dialog")
        .Then(
            Modal("importPasswordDialog"),
            [] {
                QWidget* dialog = ModalNamed("importPasswordDialog");
                EXPECT_EQ(dialog->windowTitle(), "Get Password");
                SetText(dialog, "importPasswordEdit", "harbour-7");
                Click(dialog, "okButton");
            },
            "wrong password")
        .Then([this] { return ModalNamed("importPasswordDialog") && Shown(kWrongPassword); },
              [] {
                  QWidget* dialog = ModalNamed("importPasswordDialog");
                  auto* edit = Child<QLineEdit>(dialog, "importPasswordEdit");
                  EXPECT_EQ(edit->selectedText(), "harbour-7");
                  edit->setText("Harbour-7");
                  Click(dialog, "okButton");
              },
              "right password");
    ASSERT_TRUE(RunScripted(importScript, [this] { Commands().ImportCvx(); }));
    // Three new rows land in the personal group, and the rows selected afterwards are exactly
    // those imported.
    ASSERT_EQ(FieldsOfGroup(personal).size(), before + 3);
    const std::vector<CRecord*> selected = SelectedListRecords();
    ASSERT_EQ(selected.size(), 3u);
    // Multisets compare the first fields regardless of order while keeping duplicates.
    std::multiset<std::string> exported;
    std::multiset<std::string> imported;
    for (std::size_t i = 0; i < 3; ++i) {
        exported.insert(chosen[i]->GetField(0));
        imported.insert(selected[i]->GetField(0));
        EXPECT_EQ(selected[i]->GetGroupID(), FindGroup(personal)->GetID());
        // Each selected record must be a different object from every chosen original, because an
        // import creates new records.
        EXPECT_EQ(AsSet(chosen).count(selected[i]), 0u) << "new records, not the originals";
    }
    EXPECT_EQ(imported, exported);

    // Dismissed for good: the server keeps the cleared half, so the next export shows no tip.
    ASSERT_TRUE(Start("alice@example.com", "alice-password", true));
    EXPECT_EQ(Session().Prefs()->GetExportImportTip(), 0x00010000u);
    // The recorder notes the title of every window named exchangeTipDialog that is shown; an empty
    // list means the tip never appeared.
    CShowRecorder tips("exchangeTipDialog");
    CUiScript again;
    again.Then(
        Modal("exportRecordsDialog"),
        [] { Click(ModalNamed("exportRecordsDialog"), "cancelButton"); }, "export dialog");
    ASSERT_TRUE(RunScripted(again, [this] { Commands().ExportCvx(); }));
    EXPECT_TRUE(tips.Titles().isEmpty());
}

// Scenarios 3 and 5: the current view as CSV and back into another group, a file of each of
// the other managers' formats, and dropped files.
TEST_F(ExchangeCommandsTest, CsvRoundTripOtherManagersAndDroppedFiles) {
    ASSERT_TRUE(Start("alice@example.com", "alice-password"));
    ChooseGroup("Engineering");
    // The group's first fields are taken before export so the import can be checked against them.
    const std::vector<std::string> shown = FieldsOfGroup("Engineering");
    const fs::path csv = m_dir / "view.csv";
    CUiScript exportScript;
    exportScript
        .Then(
            Modal("exportRecordsDialog"),
            [] {
                QWidget* dialog = ModalNamed("exportRecordsDialog");
                // Chooses the records of the current view instead of a selection; no demo record
                // has an attachment, so that box stays disabled.
                Child<QRadioButton>(dialog, "viewRecordsRadio")->setChecked(true);
                EXPECT_FALSE(Child<QCheckBox>(dialog, "withAttachmentsCheck")->isEnabled());
                Click(dialog, "okButton");
            },
            "export dialog")
        .Then(
            Modal("exportFileDialog"), [&] { ChooseIn("exportFileDialog", csv); }, "save dialog");
    m_prompt->Queue(PromptAnswer::No);
    ASSERT_TRUE(RunScripted(exportScript, [this] { Commands().ExportCsv(); }));
    EXPECT_TRUE(Shown(kExportDone));
    const std::string text = ReadText(csv);
    ASSERT_TRUE(text.starts_with("Cofferly Export File\r\n"));
    // One newline for the header line and one per record: a group of 4 records gives 5.
    EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')),
              shown.size() + 1);

    const std::string personal = "Personal-alice@example.com";
    ChooseGroup(personal);
    const std::vector<std::string> before = FieldsOfGroup(personal);
    CUiScript importScript;
    importScript.Then(
        Modal("importFileDialog"), [&] { ChooseIn("importFileDialog", csv); }, "open dialog");
    ASSERT_TRUE(RunScripted(importScript, [this] { Commands().ImportCsv(); }));
    // Import adds the shown records to what the group already had; comparing with a sorted list
    // expects FieldsOfGroup to return its values sorted.
    std::vector<std::string> expected = before;
    expected.insert(expected.end(), shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FieldsOfGroup(personal), expected);

    // Each entry names an import format, its sample file under the test data's foreign folder, how
    // many records it adds and a first field one of them must have.
    struct Foreign {
        ExchangeKind kind;
        const char* file;
        std::size_t records;
        const char* field1;
    };
    const Foreign files[] = {
        {ExchangeKind::CryptInfo, "cryptinfo.txt", 3, "A"},
        {ExchangeKind::MobileSafe, "mobilesafe.txt", 3, "1"},
        {ExchangeKind::TopSecret, "topsecret.csv", 5, "example.com"},
        {ExchangeKind::Yaps, "yaps.txt", 3, "site"},
        {ExchangeKind::EWallet, "ewallet.txt", 3, "Eight"},
    };
    for (const Foreign& foreign : files) {
        SCOPED_TRACE(foreign.file);
        const std::size_t count = FieldsOfGroup(personal).size();
        const fs::path path = fs::path(COFFERLY_TEST_DATA) / "foreign" / foreign.file;
        CUiScript script;
        script.Then(
            Modal("importFileDialog"), [&] { ChooseIn("importFileDialog", path); }, "open dialog");
        const ExchangeKind kind = foreign.kind;
        // The kind is copied so the lambda captures it by value.
        ASSERT_TRUE(RunScripted(script, [this, kind] { Commands().ImportForeign(kind); }));
        EXPECT_EQ(FieldsOfGroup(personal).size(), count + foreign.records);
        const CRecord* record = FindRecord(foreign.field1);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->GetGroupID(), FindGroup(personal)->GetID());
    }

    // Dropped: a CSV file and a text file each imported (read from their content), the third
    // refused by its extension.
    fs::copy_file(csv, m_dir / "again.CSV");
    // Two CRLF lines; read as plain CSV both the header and the data line become records.
    std::ofstream(m_dir / "notes.txt") << "Title,User\r\nMy site,bob\r\n";
    std::ofstream(m_dir / "letter.doc") << "Title,User\r\nx,y\r\n";
    const std::size_t count = FieldsOfGroup(personal).size();
    m_prompt->Clear();
    CShowRecorder busy("busyWindow");
    // The upper-case .CSV extension is accepted and the .doc file is refused with the message
    // checked below.
    Commands().ImportFiles({QString::fromStdString((m_dir / "again.CSV").string()),
                            QString::fromStdString((m_dir / "notes.txt").string()),
                            QString::fromStdString((m_dir / "letter.doc").string())});
    // The text file has no known first line: it is plain CSV, its header row a record too.
    EXPECT_EQ(FieldsOfGroup(personal).size(), count + shown.size() + 2);
    // The first value of a plain CSV line names the record's type, so the text file's data line
    // created a type of that name.
    EXPECT_NE(FindType("My site"), nullptr);
    EXPECT_EQ(m_prompt->Texts(), std::vector<std::string>{"Cofferly doesn't recognize that "
                                                          "file type."});
    // The busy window is shown once for each accepted file, twice for the two imported here.
    EXPECT_EQ(busy.Titles().size(), 2);
}

// Scenario 6: a later start hands its file to the running window, which asks before importing.
TEST_F(ExchangeCommandsTest, FileHandedOverByALaterStartIsImportedAfterAsking) {
    ASSERT_TRUE(Start("alice@example.com", "alice-password"));
    const std::string personal = "Personal-alice@example.com";
    ChooseGroup(personal);
    const fs::path file = m_dir / "handed over.csv";
    std::ofstream(file) << "Title,User\r\nHanded over,carol\r\n";
    const std::size_t count = FieldsOfGroup(personal).size();

    m_prompt->Queue(PromptAnswer::No);
    // The first hand-over quotes the path; answering No to the question leaves the group's size
    // unchanged.
    Frame()->OpenCommandLine(QString::fromStdString("\"" + file.string() + "\""));
    EXPECT_EQ(m_prompt->Texts(),
              std::vector<std::string>{"Do you want to import the file handed over.csv?"});
    EXPECT_EQ(FieldsOfGroup(personal).size(), count);

    // The second hand-over passes the same path unquoted and imports the file's two lines, header
    // included.
    Frame()->OpenCommandLine(QString::fromStdString(file.string()));
    EXPECT_EQ(FieldsOfGroup(personal).size(), count + 2);
    // A plain CSV line's first value names the record's type.
    ASSERT_NE(FindRecord("carol"), nullptr);
    EXPECT_EQ(FindRecord("carol")->GetGroupID(), FindGroup(personal)->GetID());
}

// Scenarios 7 and 8: the import commands refuse "All Groups"; bob may export (and mail the
// file) but neither import, back up, restore nor dedupe.
TEST_F(ExchangeCommandsTest, GatesAndTheMailHandOff) {
    ASSERT_TRUE(Start("alice@example.com", "alice-password"));
    // With "All Groups" chosen, every command that brings records in refuses before opening any
    // dialog.
    ChooseGroup("All Groups");
    const fs::path csv = m_dir / "a.csv";
    std::ofstream(csv) << "T,v\r\n";
    const int records = LiveRecordCount();
    // No step is added: the eight calls are expected each to stop at their message, checked below
    // as eight copies of kNoGroup in call order.
    CUiScript none(std::chrono::seconds(5));
    ASSERT_TRUE(RunScripted(none, [&] {
        Commands().ImportCvx();
        Commands().ImportCsv();
        Commands().ImportCvxFolder();
        Commands().ImportForeign(ExchangeKind::Yaps);
        Commands().RestoreFromFile();
        Commands().RestoreFromFolder();
        Commands().ImportFiles({QString::fromStdString(csv.string())});
        Commands().OpenFile(QString::fromStdString(csv.string()));
    }));
    EXPECT_EQ(m_prompt->Texts(), std::vector<std::string>(8, kNoGroup));
    EXPECT_EQ(LiveRecordCount(), records);

    // The second user, who may export but not import, back up, restore or de-dupe.
    ASSERT_TRUE(Start("bob@example.com", "bob-password", true));
    ChooseGroup("Shared");
    m_prompt->Clear();
    CUiScript refused(std::chrono::seconds(5));
    ASSERT_TRUE(RunScripted(refused, [&] {
        Commands().ImportCvx();
        Commands().ImportFiles({QString::fromStdString(csv.string())});
        Commands().Backup();
        Commands().RestoreFromFile();
        Commands().DeDupe();
    }));
    // One refusal per call in call order; ImportFiles gets the same wording as ImportCvx.
    EXPECT_EQ(m_prompt->Texts(), (std::vector<std::string>{
                                     "You don't have privilege to import record.",
                                     "You don't have privilege to import record.",
                                     "You don't have privilege to backup record.",
                                     "You don't have privilege to restore record.",
                                     "You don't have privilege to dedupe record.",
                                 }));

    const fs::path file = m_dir / "bob.cvx";
    CUiScript exportScript;
    exportScript
        .Then(
            Modal("exchangeTipDialog"), [] { ContinueTip("Cofferly Export tip", false); },
            "export tip")
        .Then(
            Modal("exportRecordsDialog"),
            [] { Click(ModalNamed("exportRecordsDialog"), "okButton"); }, "export dialog")
        .Then(
            Modal("exportFileDialog"), [&] { ChooseIn("exportFileDialog", file); }, "save dialog")
        .Then(
            Modal("exportPasswordDialog"), [] { SetExportPassword("", ""); }, "no password");
    // Yes to the mail question starts the hand-off whose log is read below.
    m_prompt->Queue(PromptAnswer::Yes);
    ASSERT_TRUE(RunScripted(exportScript, [this] { Commands().ExportCvx(); }));
    EXPECT_TRUE(Shown(kExportDone));
    // Without a password, the second line differs from the one in the protected export checked
    // earlier.
    EXPECT_TRUE(ReadText(file).starts_with("Cofferly cvx File -v3.0\r\nF\r\n"));
    // The tip stays on when its box was left clear.
    EXPECT_EQ(Session().Prefs()->GetExportImportTip(), 0x00010001u);
    // The hand-off is not waited for by the command, so the log is polled for up to 10 s until it
    // names the .cvx file.
    ASSERT_TRUE(WaitFor([this] { return ReadText(m_mailLog).find(".cvx\n") != std::string::npos; },
                        std::chrono::seconds(10)));
    // The log holds the subject and the attached file's path, each on its own line.
    EXPECT_EQ(ReadText(m_mailLog), "--subject\nExported File\n--attach\n" + file.string() + "\n");
}

// Scenarios 2 and 8: records with attachments leave as a cvx folder with one ".cfa" file each,
// are mailed as a zip kept in the private temporary folder, and come back into another group
// with their attachments, equal to the originals up to the cipher's zero padding.
TEST_F(ExchangeCommandsTest, CvxFolderCarriesAttachmentsAndIsMailedAsAZip) {
    ASSERT_TRUE(Start("alice@example.com", "alice-password"));
    // No tips, whichever test of the suite ran first.
    ASSERT_NE(Session().Prefs()->SetExportImportTip(0), 0);
    ChooseGroup("Engineering");
    const std::vector<CRecord*> listed = ListedRecords();
    ASSERT_GE(listed.size(), 2u);
    const std::vector<CRecord*> chosen(listed.begin(), listed.begin() + 2);
    // Contents of 20 and 5003 bytes; neither is a multiple of 8, so both need padding in their
    // .cfa files.
    const std::string contents[] = {"twenty bytes of data", std::string(5000, 'x') + "end"};
    CServiceAttachmentStore store(Session().Connector());
    for (std::size_t i = 0; i < 2; ++i) {
        chosen[i]->SetAttachmentName(i == 0 ? "note.txt" : "scan.bin");
        chosen[i]->SetAttachmentKey(i == 0 ? "first key" : "second key");
        // Each upload uses the attachment name and key set just before it.
        ASSERT_TRUE(store.Upload(*chosen[i], contents[i]));
    }
    SelectRows(chosen);

    CUiScript exportScript;
    exportScript
        .Then(
            Modal("exportRecordsDialog"),
            [] {
                QWidget* dialog = ModalNamed("exportRecordsDialog");
                // With attachments on the chosen records the box is enabled and ticked, which
                // sends the export through a folder chooser and a file name instead of a save
                // dialog.
                auto* attachments = Child<QCheckBox>(dialog, "withAttachmentsCheck");
                EXPECT_TRUE(attachments->isEnabled());
                EXPECT_TRUE(attachments->isChecked());
                Click(dialog, "okButton");
            },
            "export dialog")
        .Then(
            Modal("folderChooserDialog"),
            [this] {
                QWidget* dialog = ModalNamed("folderChooserDialog");
                SetText(dialog, "folderEdit", QString::fromStdString(m_dir.string()));
                Click(dialog, "okButton");
            },
            "folder")
        .Then(
            Modal("getFileNameDialog"),
            [] {
                SetText(ModalNamed("getFileNameDialog"), "fileNameEdit", "Team");
                Click(ModalNamed("getFileNameDialog"), "okButton");
            },
            "file name")
        .Then(
            Modal("exportPasswordDialog"), [] { SetExportPassword("", ""); }, "no password");
    m_prompt->Queue(PromptAnswer::Yes);
    ASSERT_TRUE(RunScripted(exportScript, [this] { Commands().ExportCvx(); }));
    EXPECT_TRUE(Shown(kExportDone));
    // The folder is named from the given name plus .cvx and holds a .cvx file of the same name and
    // a Files folder.
    const fs::path folder = m_dir / "Team.cvx";
    EXPECT_TRUE(ReadText(folder / "Team.cvx").starts_with("Cofferly cvx File -v4.0\r\nF\r\n"));
    // Each ".cfa" file is its attachment encrypted in whole 8-byte blocks.
    for (std::size_t i = 0; i < 2; ++i) {
        const std::uintmax_t size =
            fs::file_size(folder / "Files" / (chosen[i]->GetID().ToText() + ".cfa"));
        // Each size must be a whole number of 8-byte blocks and at least the original's: 20 bytes
        // give 24 or more, 5003 give 5008 or more.
        EXPECT_EQ(size % 8, 0u);
        EXPECT_GE(size, contents[i].size());
    }

    // The zip is built in the application's temporary folder and must not appear next to the
    // exported folder.
    const fs::path zip = m_app->TempFolder() / "Team.cvx.zip";
    ASSERT_TRUE(WaitFor([this] { return ReadText(m_mailLog).ends_with(".zip\n"); },
                        std::chrono::seconds(10)));
    EXPECT_EQ(ReadText(m_mailLog), "--subject\nExported File\n--attach\n" + zip.string() + "\n");
    // A zip archive starts with the bytes "PK".
    EXPECT_TRUE(ReadText(zip).starts_with("PK"));
    EXPECT_FALSE(fs::exists(m_dir / "Team.cvx.zip"));

    const std::string personal = "Personal-alice@example.com";
    ChooseGroup(personal);
    CUiScript importScript;
    importScript.Then(
        Modal("folderChooserDialog"),
        [&] {
            QWidget* dialog = ModalNamed("folderChooserDialog");
            EXPECT_EQ(dialog->windowTitle(),
                      "Select the folder which conatins the cvx file and attached files");
            SetText(dialog, "folderEdit", QString::fromStdString(folder.string()));
            Click(dialog, "okButton");
        },
        "folder");
    ASSERT_TRUE(RunScripted(importScript, [this] { Commands().ImportCvxFolder(); }));
    // The imported records are left selected, so the selection is what is checked.
    const std::vector<CRecord*> imported = SelectedListRecords();
    ASSERT_EQ(imported.size(), 2u);
    for (const CRecord* record : imported) {
        // The attachment name tells which original an imported record matches.
        const std::size_t i = record->GetAttachmentName() == "note.txt" ? 0 : 1;
        SCOPED_TRACE(i);
        EXPECT_EQ(record->GetGroupID(), FindGroup(personal)->GetID());
        EXPECT_EQ(record->GetAttachmentKey(), i == 0 ? "first key" : "second key");
        std::string downloaded;
        ASSERT_TRUE(store.Download(*record, downloaded));
        ASSERT_GE(downloaded.size(), contents[i].size());
        EXPECT_EQ(downloaded.substr(0, contents[i].size()), contents[i]);
        // Whatever follows the original length must be zero bytes only: find_first_not_of returns
        // npos when no other byte is found.
        EXPECT_EQ(downloaded.find_first_not_of('\0', contents[i].size()), std::string::npos);
    }
}

// A restore replaces the records of the whole vault in memory; a suite of its own keeps its
// server's extra records away from the other tests.
class ExchangeRestoreTest : public ExchangeFixture {};

// Scenario 4: a backup, then a restore from its file: No changes nothing, Yes replaces the
// records with those of the backup.
TEST_F(ExchangeRestoreTest, BackupThenRestoreAsksBeforeReplacingTheVault) {
    ASSERT_TRUE(Start("alice@example.com", "alice-password"));
    ChooseGroup("Engineering");
    CUiScript backupScript;
    backupScript
        .Then(
            Modal("exchangeTipDialog"), [] { ContinueTip("Cofferly Backup tip", false); },
            "backup tip")
        .Then(
            Modal("folderChooserDialog"),
            [this] {
                QWidget* dialog = ModalNamed("folderChooserDialog");
                EXPECT_EQ(dialog->windowTitle(), "Choose the location...");
                SetText(dialog, "folderEdit", QString::fromStdString(m_dir.string()));
                Click(dialog, "okButton");
            },
            "folder")
        .Then(
            Modal("getFileNameDialog"),
            [] {
                QWidget* dialog = ModalNamed("getFileNameDialog");
                SetText(dialog, "fileNameEdit", "Safe");
                Click(dialog, "okButton");
            },
            "file name")
        .Then(
            Modal("exportPasswordDialog"), [] { SetExportPassword("", ""); }, "no password");
    ASSERT_TRUE(RunScripted(backupScript, [this] { Commands().Backup(); }));
    EXPECT_EQ(m_prompt->Texts(), std::vector<std::string>{"The backup was successful."});
    // The backup is written into a folder named after the file name given, holding a file of the
    // same name.
    const fs::path file = m_dir / "Safe.cvx" / "Safe.cvx";
    ASSERT_TRUE(ReadText(file).starts_with("Cofferly cvx File -v4.0\r\nF\r\n"));

    // The first fields and IDs taken before the restore: afterwards the fields must match as a
    // multiset and no ID may be reused.
    std::multiset<std::string> fields;
    std::set<std::string> ids;
    for (const CRecord* record : Database().GetRecords()) {
        fields.insert(record->GetField(0));
        ids.insert(record->GetID().ToText());
    }
    // Each call clears the prompt log and queues the answer to the destroy question before
    // starting the restore.
    const auto restore = [&](PromptAnswer answer) {
        CUiScript script;
        script.Then(
            Modal("importFileDialog"),
            [&] {
                EXPECT_EQ(ModalNamed("importFileDialog")->windowTitle(), "Restore Database");
                ChooseIn("importFileDialog", file);
            },
            "open dialog");
        m_prompt->Clear();
        m_prompt->Queue(answer);
        return RunScripted(script, [this] { Commands().RestoreFromFile(); });
    };
    const std::string question =
        "This operation will destroy the current contents of the database and restore the "
        "selected database. Are you sure you want to do this?";
    ASSERT_TRUE(restore(PromptAnswer::No));
    EXPECT_EQ(m_prompt->Texts(), std::vector<std::string>{question});
    EXPECT_EQ(static_cast<std::size_t>(LiveRecordCount()), fields.size());
    // After No, the first record's ID is still one of the old IDs, so nothing was replaced.
    EXPECT_EQ(ids.count((*Database().GetRecords().begin())->GetID().ToText()), 1u);

    ASSERT_TRUE(restore(PromptAnswer::Yes));
    EXPECT_EQ(m_prompt->Texts(), std::vector<std::string>{question});
    std::multiset<std::string> restored;
    for (const CRecord* record : Database().GetRecords()) {
        restored.insert(record->GetField(0));
        EXPECT_EQ(ids.count(record->GetID().ToText()), 0u) << "every record is a new one";
    }
    EXPECT_EQ(restored, fields);
    // The Web Login type is still found after the restore.
    EXPECT_NE(FindType("Web Login"), nullptr);
    // The list shows one row per restored record.
    EXPECT_EQ(static_cast<std::size_t>(RowCount()), fields.size());
}

} // namespace
} // namespace cofferly::guitest
