/*
 * Exercises the exchange engines end to end against in-memory vaults: CExportEngine writes records
 * to cvx or CSV files, CImportEngine reads them back on a worker, and CBackup drives both for
 * backups, restores and backup-before-delete. Each test builds Vault fixtures whose fake UI, view,
 * store and backend record prompts, messages, hand-overs, clears and uploads, so the assertions
 * check both the resulting records and what the user would have seen. Imports run asynchronously,
 * so each test that starts one waits with WaitIdle, or destroys the importer, before reading the
 * vault. Files live under a per-test temporary folder that TearDown removes.
 */
#include "ExchangeEngineFakes.h"

#include "core/exchange/CBackup.h"
#include "core/exchange/CBlowfish.h"
#include "core/exchange/CExportEngine.h"
#include "core/exchange/CExportFolder.h"
#include "core/exchange/CImportEngine.h"
#include "core/exchange/ExchangeLine.h"
#include "core/exchange/ExportPassword.h"
#include "core/resources/StringTable.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace cofferly {
namespace {

namespace fs = std::filesystem;
using engine_test::FakeStore;
using engine_test::FakeUi;
using engine_test::FakeView;
using engine_test::LocalBackend;

// Binary mode keeps CR LF pairs and zero bytes intact, so counts and comparisons see exactly the
// bytes the exporter wrote. A file that cannot be opened gives an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Binary mode writes the text exactly as given, so hand-made files keep their CR LF endings and
// embedded zero bytes. An existing file is truncated first.
void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The search resumes one byte after each match, so overlapping matches count too; for example
// "aaa" holds "aa" twice.
std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// One vault in memory with its fakes around the engines.
struct Vault {
    // Each vault gets its own database name from the given suffix and its own fake backend. One
    // group, "Shared", is created, and its id becomes the view's current group, so imports land
    // there unless a test points the view elsewhere.
    explicit Vault(const std::string& name)
        : database("cofferly_engine_test_" + name, std::chrono::milliseconds(100)),
          backend(std::make_shared<LocalBackend>()) {
        database.SetBackend(backend);
        auto group = CCategoryList::CreateItem();
        group->SetName("Shared");
        group->SetID(CUID::Generate());
        view.groupID = group->GetID();
        // Insert takes ownership of the item. groupItem keeps the returned pointer into the
        // vault's group list, because the unique_ptr has been moved from.
        groupItem = static_cast<CCategoryItem*>(database.GetGroups().Insert(std::move(group)));
    }

    // Gives the type default field names, so field-title comparisons have titles to match, then
    // sets the given icon and mask bits and a fresh id. Returns the vault's own copy.
    CTypeItem* AddType(const std::string& name, std::uint16_t icon = 7,
                       std::uint16_t masks = 0x0002) {
        auto type = CTypesList::CreateItem();
        type->SetName(name);
        type->SetDefaultFieldNames();
        type->SetIcon(icon);
        type->SetMasks(masks);
        type->SetID(CUID::Generate());
        return static_cast<CTypeItem*>(database.GetTypes().Insert(std::move(type)));
    }

    // Fields fill slots 0, 1, 2, and so on in order; later slots keep what CreateItem gave them. A
    // null type makes an untyped record, which the exporter writes under an "Unfiled" type line.
    // Every record is put in the Shared group.
    CRecord* AddRecord(const CTypeItem* type, std::vector<std::string> fields, std::string note,
                       std::uint16_t icon = 7) {
        auto record = CRecordList::CreateItem();
        record->SetID(CUID::Generate());
        record->SetType(type);
        record->SetGroupID(groupItem->GetID());
        for (std::size_t i = 0; i < fields.size(); ++i)
            record->SetField(i, std::move(fields[i]));
        record->SetNote(std::move(note));
        record->SetIcon(icon);
        return static_cast<CRecord*>(database.GetRecords().Add(std::move(record)));
    }

    // Lists records in the record list's iteration order, which the round-trip test compares with
    // the order in which the view received imported records.
    std::vector<CRecord*> Records() const {
        std::vector<CRecord*> records;
        for (CRecord* record : database.GetRecords())
            records.push_back(record);
        return records;
    }

    CDatabaseObj database;
    // Held as a shared_ptr so tests can still read groupDeletes and set groupStatus after the
    // database has taken the backend.
    std::shared_ptr<LocalBackend> backend;
    FakeUi ui;
    // Supplies the target groupID and the shown and selected lists, and counts what the import
    // engine does to it: received records, starts, hand-overs and clears.
    FakeView view;
    // For export, server maps a record id's text to its attachment contents. For import, uploads
    // collects pairs of a "name|key" label and the data.
    FakeStore store;
    // Points into the database's group list and stays valid as long as the vault.
    CCategoryItem* groupItem = nullptr;
};

class ExchangeEngineTest : public ::testing::Test {
protected:
    void SetUp() override { m_dir = engine_test::MakeTempDir("engine"); }
    // remove_all also clears the tmp-import and tmp-export folders under m_dir that the engines
    // were given.
    void TearDown() override { fs::remove_all(m_dir); }

    // Imports the file into the vault and waits for the worker.
    bool Import(Vault& vault, const fs::path& path, ExchangeKind kind = ExchangeKind::Detect,
                bool replace = false) {
        CImportEngine importer(vault.database, vault.ui, vault.view, &vault.store, nullptr);
        importer.SetTempFolder(m_dir / "tmp-import");
        // ImportFile only reports whether the import started, not whether records arrived.
        // WaitIdle blocks until the worker finishes, so the caller can then inspect the vault.
        const bool started = importer.ImportFile(kind, path.string(), replace);
        importer.WaitIdle();
        return started;
    }

    fs::path m_dir;
};

// One format version and the password to export with. An empty password means no key, since
// MakeExchangeKey("") returns null.
struct RoundTripCase {
    ExchangeKind kind;
    const char* password;
};

class ExchangeRoundTripTest : public ExchangeEngineTest,
                              public ::testing::WithParamInterface<RoundTripCase> {};

// Field values must come back byte for byte, whatever they hold, in every written version
// with and without a password.
TEST_P(ExchangeRoundTripTest, ExportThenImportGivesIdenticalRecords) {
    const RoundTripCase param = GetParam();
    Vault source("rt_source");
    CTypeItem* login = source.AddType("Web Login", 12, 0x0003);
    CTypeItem* card = source.AddType("Card", 20, 0);
    // The long value, used as both a field and a note, checks that long text is not cut short.
    const std::string longValue(4095, 'x');
    // Commas, embedded quotes, trailing spaces, a high byte and a CR LF inside the note must all
    // survive quoting.
    source.AddRecord(login, {"a,b", "say \"hi\", then go", "", "pad  ", "caf\xE9"},
                     "first line\r\nsecond line");
    // Only the tenth field is set, so nine empty fields come before it.
    source.AddRecord(login, {"", "", "", "", "", "", "", "", "", "only the date"}, "");
    // The record's icon is 0, so on import it takes the Card type's icon, 20, as checked below.
    source.AddRecord(card, {longValue, "\"\"", ",", "\"a\",\"b\""}, longValue, 0);
    // This untyped record must come back under a type named Unfiled.
    source.AddRecord(nullptr, {"no type", "x"}, "n");
    source.AddRecord(login, {"again"}, "note, with comma");

    const auto key = MakeExchangeKey(param.password);
    CExportEngine exporter(source.database, source.ui, nullptr, nullptr);
    // A v4 export writes a folder: Team.cvx is the folder, and the data file inside it is found
    // through ExchangeFileOf.
    const fs::path target =
        m_dir / (param.kind == ExchangeKind::CvxV4 ? "Team.cvx" : "records.cvx");
    // ExportRecords returns false on success and true on failure, as the failure tests below show.
    ASSERT_FALSE(
        exporter.ExportRecords(param.kind, ExportScope::AllRecords, false, target, key.get()));
    const fs::path file =
        param.kind == ExchangeKind::CvxV4 ? CExportFolder::ExchangeFileOf(target) : target;
    // Types A, A, B, none, A in order: a type line whenever the type changes (4), and "T,"
    // opens line 2 of a protected file.
    EXPECT_EQ(CountOf(ReadFile(file), "\r\nT,"), key ? 5u : 4u);

    Vault target_vault("rt_target");
    // The fake UI answers password prompts from this list.
    target_vault.ui.passwords = {param.password};
    ASSERT_TRUE(Import(target_vault, file));
    // No messages means no password retry and no error.
    EXPECT_TRUE(target_vault.ui.messages.empty());

    const auto expected = source.Records();
    const auto actual = target_vault.view.received;
    ASSERT_EQ(actual.size(), expected.size());
    // The vault stores the imported records in the same order the view received them.
    EXPECT_EQ(target_vault.Records(), actual);
    for (std::size_t r = 0; r < expected.size(); ++r) {
        SCOPED_TRACE(r);
        const CTypeItem* sourceType = source.database.GetTypes().FindType(expected[r]->GetTypeID());
        const CTypeItem* importedType =
            target_vault.database.GetTypes().FindType(actual[r]->GetTypeID());
        ASSERT_NE(importedType, nullptr);
        // Untyped source records must come back with the Unfiled type.
        EXPECT_EQ(importedType->GetName(), sourceType ? sourceType->GetName() : "Unfiled");
        for (std::size_t i = 0; i < CBaseItem::kFieldCount; ++i) {
            // Every field slot is compared, including the ones the source never set.
            EXPECT_EQ(actual[r]->GetField(i), expected[r]->GetField(i)) << "field " << i;
            EXPECT_EQ(actual[r]->GetFieldTitle(i, importedType, false),
                      expected[r]->GetFieldTitle(i, sourceType, false));
        }
        EXPECT_EQ(actual[r]->GetNote(), expected[r]->GetNote());
        // Mask bits are carried over unchanged.
        EXPECT_EQ(actual[r]->GetMasks(), expected[r]->GetMasks());
        // An icon of 0 is not kept. The imported record takes its type's icon instead, so the Card
        // record gets 20.
        EXPECT_EQ(actual[r]->GetIcon(),
                  expected[r]->GetIcon() == 0 ? importedType->GetIcon() : expected[r]->GetIcon());
        // Every record lands in the view's current group, whatever group name the file gives.
        EXPECT_EQ(actual[r]->GetGroupID(), target_vault.view.groupID);
    }
    const CTypeItem* importedLogin =
        static_cast<CTypeItem*>(target_vault.database.GetTypes().FindByName("Web Login"));
    ASSERT_NE(importedLogin, nullptr);
    EXPECT_EQ(importedLogin->GetIcon(), 12);
    EXPECT_EQ(importedLogin->GetMasks(), 0x0003);
    // Three types: Web Login, Card and Unfiled. Web Login's type line is written twice, before
    // records 0 and 4, yet importing it does not create a second type.
    EXPECT_EQ(target_vault.database.GetTypes().GetCount(), 3u);
}

// Covers v3 and v4, each with and without a password.
INSTANTIATE_TEST_SUITE_P(Versions, ExchangeRoundTripTest,
                         ::testing::Values(RoundTripCase{ExchangeKind::CvxV3, ""},
                                           RoundTripCase{ExchangeKind::CvxV3, "s3cret pass"},
                                           RoundTripCase{ExchangeKind::CvxV4, ""},
                                           RoundTripCase{ExchangeKind::CvxV4, "Zz"}));

TEST_F(ExchangeEngineTest, WrongPasswordAsksAgainAndCancelImportsNothing) {
    Vault source("pw_source");
    source.AddRecord(source.AddType("T"), {"secret"}, "");
    const auto key = MakeExchangeKey("right one");
    CExportEngine exporter(source.database, source.ui, nullptr, nullptr);
    const fs::path file = m_dir / "p.cvx";
    ASSERT_FALSE(exporter.ExportRecords(ExchangeKind::CvxV3, ExportScope::AllRecords, false, file,
                                        key.get()));
    // Once a key is used, the field text must not appear in the file in plain form.
    EXPECT_EQ(ReadFile(file).find("secret"), std::string::npos);

    Vault retry("pw_retry");
    // The first answer differs only in letter case and is rejected, so passwords are compared with
    // case. The second answer is accepted.
    retry.ui.passwords = {"Right one", "right one"};
    EXPECT_TRUE(Import(retry, file));
    // Two prompts: the failed try and the retry, with exactly one error message between them.
    EXPECT_EQ(retry.ui.passwordPrompts, 2);
    EXPECT_EQ(retry.ui.messages,
              std::vector<std::string>{"That is not the correct password for this import file."});
    ASSERT_EQ(retry.view.received.size(), 1u);
    EXPECT_EQ(retry.view.received[0]->GetField(0), "secret");
    // The view lets go of the vault once, after the password and before the worker.
    EXPECT_EQ(retry.view.starts, 1);

    Vault cancel("pw_cancel");
    // After the wrong answer, the second prompt has no queued answer. The import then ends before
    // anything reaches the vault, the view or the progress UI.
    cancel.ui.passwords = {"wrong"};
    // ImportFile still reports true, because the import started even though it was abandoned at
    // the password.
    EXPECT_TRUE(Import(cancel, file));
    EXPECT_EQ(cancel.ui.passwordPrompts, 2);
    EXPECT_EQ(cancel.database.GetRecords().GetCount(), 0u);
    EXPECT_EQ(cancel.view.handOvers, 0);
    EXPECT_EQ(cancel.view.starts, 0);
    EXPECT_EQ(cancel.ui.progressStarts, 0);
}

// Files that cannot be imported give their message, and the vault and view stay untouched,
// also on a restore.
TEST_F(ExchangeEngineTest, RejectedFilesShowTheirMessageAndChangeNothing) {
    WriteFile(m_dir / "future.cvx", "Cofferly cvx File -v5.0\r\nF\r\n");
    // 29 bytes: the 25-byte header with CR LF, the 3-byte F line, and a trailing 0x1F, a control
    // byte that makes the file count as not text.
    WriteFile(m_dir / "binary.cvx", std::string("Cofferly cvx File -v3.0\r\nF\r\n\x1F", 29));
    // 2000 padding bytes push the file past the 1024-byte limit set below.
    WriteFile(m_dir / "huge.cvx", "Cofferly cvx File -v3.0\r\nF\r\n" + std::string(2000, ' '));
    // A directory with a cvx name cannot be read as a file.
    fs::create_directories(m_dir / "folder.cvx");
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"missing.cvx", "There was an error reading the import file."},
        {"folder.cvx", "There was an error reading the import file."},
        {"huge.cvx", "There was an error reading the import file."},
        {"future.cvx", "The file specified is a future Cofferly cvx and can't be read by this "
                       "version of Cofferly."},
        {"binary.cvx", "Cofferly doesn't recognize that type of file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Vault vault("rejected");
        vault.AddRecord(vault.AddType("Kept"), {"kept"}, "");
        CImportEngine importer(vault.database, vault.ui, vault.view, nullptr, nullptr);
        // Lowers the size limit so the huge case needs only a small file on disk.
        importer.SetMaxFileSize(1024);
        // replace is true, as on a restore, yet the vault must keep its one record and see no
        // clear, because each file is rejected before anything is emptied.
        EXPECT_FALSE(importer.ImportFile(ExchangeKind::Detect, (m_dir / c.file).string(), true));
        importer.WaitIdle();
        EXPECT_EQ(vault.ui.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(vault.database.GetRecords().GetCount(), 1u);
        EXPECT_EQ(vault.view.clears, 0);
        EXPECT_EQ(vault.view.handOvers, 0);
    }
}

// A hand-written v3.0 file: icons above 64 are clamped, an icon of 0 takes the type's, the text
// ends at the first zero byte, the path may be quoted, and lines with one value are skipped.
TEST_F(ExchangeEngineTest, ImportClampsIconsAndStopsAtZeroByte) {
    // The type line gives icon 9, the name Bank, the field names Acct and PIN, and masks 2. Each F
    // line then gives the record icon first.
    std::string text = "Cofferly cvx File -v3.0\r\nF\r\n"
                       "T,9,Bank,Acct,PIN,,,,,,,,,2,\r\n"
                       "F,65,one,,,,,,,,,,0,,,,,,,,,,,Shared,\r\n"
                       "F,0,two,,,,,,,,,,0,,,,,,,,,,,Shared,\r\n"
                       "F,4294967297,three,,,,,,,,,,0,,,,,,,,,,,Shared,\r\n";
    // Everything after the zero byte, including this fourth record, is ignored, so only three
    // records arrive.
    text += std::string("\0", 1) + "F,5,after zero,,,,,,,,,,0,,,,,,,,,,,Shared,\r\n";
    const fs::path file = m_dir / "icons.cvx";
    WriteFile(file, text);

    Vault vault("icons");
    // The path is passed wrapped in double quotes, and the import still finds the file.
    ASSERT_TRUE(Import(vault, "\"" + file.string() + "\""));
    EXPECT_TRUE(vault.ui.messages.empty());
    ASSERT_EQ(vault.view.received.size(), 3u);
    // 65 is above 64, so it comes back as 31.
    EXPECT_EQ(vault.view.received[0]->GetIcon(), 31);
    // An icon of 0 takes the Bank type's icon, 9.
    EXPECT_EQ(vault.view.received[1]->GetIcon(), 9);
    // A value beyond 32 bits also comes back as 31 rather than wrapping round to a small icon.
    EXPECT_EQ(vault.view.received[2]->GetIcon(), 31);
    // Looked up as "bank" although the line wrote "Bank", and the test expects a match.
    const auto* bank = static_cast<CTypeItem*>(vault.database.GetTypes().FindByName("bank"));
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->GetFieldName(1), "PIN");
    EXPECT_EQ(bank->GetMasks(), 2);
}

// A type line's icon is the type's as written, custom icons (64 and above) included; records
// with icon 0 take it, while record icons above 64 are still clamped.
TEST_F(ExchangeEngineTest, TypeLineKeepsItsCustomIcon) {
    const fs::path file = m_dir / "custom.cvx";
    WriteFile(file, "Cofferly cvx File -v3.0\r\nF\r\n"
                    "T,70,Badge,Number,,,,,,,,,,0,\r\n"
                    "F,0,takes the type's,,,,,,,,,,0,,,,,,,,,,,Shared,\r\n"
                    "F,66,clamped,,,,,,,,,,0,,,,,,,,,,,Shared,\r\n");
    Vault vault("custom_icon");
    ASSERT_TRUE(Import(vault, file));
    const auto* badge = static_cast<CTypeItem*>(vault.database.GetTypes().FindByName("Badge"));
    ASSERT_NE(badge, nullptr);
    // The type keeps 70 even though record icons above 64 are clamped.
    EXPECT_EQ(badge->GetIcon(), 70);
    ASSERT_EQ(vault.view.received.size(), 2u);
    // An icon of 0 takes the type's custom icon, 70.
    EXPECT_EQ(vault.view.received[0]->GetIcon(), 70);
    // 66 is clamped to 31.
    EXPECT_EQ(vault.view.received[1]->GetIcon(), 31);
}

// Text with no known first line is plain CSV: its header row is a record like any other, and
// so it is when the file is dropped.
TEST_F(ExchangeEngineTest, UnclassifiedTextImportsAsCsv) {
    const fs::path file = m_dir / "plain.csv";
    // The first line is no known header, so Detect treats the text as plain CSV.
    WriteFile(file, "Title,User\r\nMy site,bob\r\n");
    Vault vault("plain_csv");
    ASSERT_TRUE(Import(vault, file));
    EXPECT_TRUE(vault.ui.messages.empty());
    ASSERT_EQ(vault.view.received.size(), 2u);
    // The first value of each row names the type, and the rest fill fields from 0. So "Title,User"
    // gives a record of type Title whose field 0 is "User".
    EXPECT_EQ(vault.view.received[0]->GetField(0), "User");
    EXPECT_EQ(vault.view.received[1]->GetField(0), "bob");
    EXPECT_NE(vault.database.GetTypes().FindByName("Title"), nullptr);
    EXPECT_NE(vault.database.GetTypes().FindByName("My site"), nullptr);
    // Imported records go to the view's group, which the Vault constructor set to Shared.
    EXPECT_EQ(vault.view.received[1]->GetGroupID(), vault.groupItem->GetID());

    {
        CImportEngine importer(vault.database, vault.ui, vault.view, nullptr, nullptr);
        // The count is read after the block, once the importer is destroyed. Dropping the file
        // again adds both rows a second time rather than replacing them.
        importer.ImportDroppedFiles({file.string()});
    }
    EXPECT_EQ(vault.view.received.size(), 4u);
}

// The all-groups wildcard names no group, so no path into the engine imports into it.
TEST_F(ExchangeEngineTest, AllGroupsWildcardIsRefusedAsTheTarget) {
    const fs::path file = m_dir / "plain.csv";
    WriteFile(file, "Cofferly Export File\r\nT,value\r\n");
    Vault vault("wildcard");
    vault.view.groupID = CUID::Wildcard();
    const std::string refused = "You should have atleast one group to import records.";
    // First the Detect path, then an explicit CSV import with replace. Both are refused with the
    // same message.
    EXPECT_FALSE(Import(vault, file));
    EXPECT_FALSE(Import(vault, file, ExchangeKind::Csv, true));
    {
        CImportEngine importer(vault.database, vault.ui, vault.view, nullptr, nullptr);
        // Two files are dropped, but only one more message appears, and no unknown-type message
        // for c.doc. So the group check refuses the whole drop before any extension is looked at.
        importer.ImportDroppedFiles({file.string(), (m_dir / "c.doc").string()});
    }
    EXPECT_EQ(vault.ui.messages, (std::vector<std::string>{refused, refused, refused}));
    EXPECT_EQ(vault.database.GetRecords().GetCount(), 0u);
    EXPECT_EQ(vault.view.handOvers, 0);
    EXPECT_EQ(vault.view.clears, 0);
}

TEST_F(ExchangeEngineTest, RestoreEmptiesTheVaultEvenWhenTheFileHoldsNoRecords) {
    const fs::path file = m_dir / "empty.cvx";
    // A header and an F line, but no records.
    WriteFile(file, "Cofferly cvx File -v3.0\r\nF\r\n");
    Vault vault("restore");
    vault.AddRecord(vault.AddType("Old"), {"old"}, "");
    CExportEngine exporter(vault.database, vault.ui, &vault.view, &vault.store);
    CImportEngine importer(vault.database, vault.ui, vault.view, nullptr, nullptr);
    // CBackup drives both engines. RestoreFromFile empties the vault, then imports through the
    // importer.
    CBackup backup(vault.database, vault.ui, exporter, importer);
    EXPECT_TRUE(backup.RestoreFromFile(file.string()));
    importer.WaitIdle();
    // Old records and types are gone even though nothing was imported. The view was cleared once
    // and handed over once.
    EXPECT_EQ(vault.database.GetRecords().GetCount(), 0u);
    EXPECT_EQ(vault.database.GetTypes().GetCount(), 0u);
    EXPECT_EQ(vault.view.clears, 1);
    EXPECT_EQ(vault.view.handOvers, 1);
}

// Several dropped files are imported one after the other by the one worker; unknown
// extensions get message 158.
TEST_F(ExchangeEngineTest, DroppedFilesQueueAndUnknownExtensionsAreRefused) {
    Vault source("drop_source");
    source.AddRecord(source.AddType("T"), {"v"}, "");
    CExportEngine exporter(source.database, source.ui, nullptr, nullptr);
    // The CSV export is named .CSV and the cvx export .txt, and both are accepted on drop.
    ASSERT_FALSE(exporter.ExportRecords(ExchangeKind::Csv, ExportScope::AllRecords, false,
                                        m_dir / "a.CSV", nullptr));
    ASSERT_FALSE(exporter.ExportRecords(ExchangeKind::CvxV3, ExportScope::AllRecords, false,
                                        m_dir / "b.txt", nullptr));
    Vault vault("drop");
    {
        CImportEngine importer(vault.database, vault.ui, vault.view, nullptr, nullptr);
        // Of the five paths, c.doc, noext and x inside a missing dir.cvx folder each get the
        // unknown-type message. The other two are imported in turn.
        importer.ImportDroppedFiles({(m_dir / "a.CSV").string(), (m_dir / "b.txt").string(),
                                     (m_dir / "c.doc").string(), (m_dir / "noext").string(),
                                     (m_dir / "dir.cvx" / "x").string()});
    }
    const std::string refused = "Cofferly doesn't recognize that file type.";
    EXPECT_EQ(vault.ui.messages, (std::vector<std::string>{refused, refused, refused}));
    // One hand-over per imported file, each adding one record.
    EXPECT_EQ(vault.view.handOvers, 2);
    EXPECT_EQ(vault.database.GetRecords().GetCount(), 2u);
}

TEST_F(ExchangeEngineTest, ExportScopesAndUnfiledTypeLine) {
    Vault vault("scopes");
    CTypeItem* a = vault.AddType("A");
    CTypeItem* b = vault.AddType("B");
    CRecord* untyped = vault.AddRecord(nullptr, {"u"}, "");
    CRecord* ra = vault.AddRecord(a, {"a1"}, "");
    CRecord* rb = vault.AddRecord(b, {"b1"}, "");
    CRecord* deleted = vault.AddRecord(a, {"gone"}, "");
    deleted->SetDeleted();
    // The view lists rb twice, and CurrentView must return the list exactly as shown.
    vault.view.shown = {rb, ra, rb};
    vault.view.selected = {ra};

    CExportEngine exporter(vault.database, vault.ui, &vault.view, nullptr);
    // AllRecords follows insertion order and leaves out the deleted record.
    EXPECT_EQ(exporter.CollectScope(ExportScope::AllRecords, nullptr, 0),
              (std::vector<CRecord*>{untyped, ra, rb}));
    EXPECT_EQ(exporter.CollectScope(ExportScope::CurrentView, nullptr, 0), vault.view.shown);
    EXPECT_EQ(exporter.CollectScope(ExportScope::Selected, nullptr, 0), vault.view.selected);
    // The deleted record is also of type A, yet only ra is collected, so deleted records are
    // skipped here too.
    EXPECT_EQ(exporter.CollectScope(ExportScope::GroupOrType, a, kKindType),
              std::vector<CRecord*>{ra});
    // Filtering by the group takes every live record in it, the untyped one included.
    EXPECT_EQ(exporter.CollectScope(ExportScope::GroupOrType, vault.groupItem, kFilterByGroup),
              (std::vector<CRecord*>{untyped, ra, rb}));

    std::string text;
    std::vector<const CRecord*> attachments;
    ASSERT_TRUE(exporter.ComposeExport(ExchangeKind::CvxV3,
                                       exporter.CollectScope(ExportScope::AllRecords, nullptr, 0),
                                       false, nullptr, text, attachments));
    // The untyped record comes first, so an Unfiled type line with icon 31 follows the F line
    // directly.
    EXPECT_NE(text.find("F\r\nT,31,Unfiled,"), std::string::npos);
    // ComposeExport returns false when asked for CvxV2.
    EXPECT_FALSE(
        exporter.ComposeExport(ExchangeKind::CvxV2, {}, false, nullptr, text, attachments));

    const fs::path file = m_dir / "unfiled.cvx";
    ASSERT_FALSE(
        exporter.ExportRecords(ExchangeKind::CvxV3, ExportScope::AllRecords, false, file, nullptr));
    Vault target("scopes_target");
    ASSERT_TRUE(Import(target, file));
    ASSERT_EQ(target.view.received.size(), 3u);
    const auto* unfiled = target.database.GetTypes().FindType(target.view.received[0]->GetTypeID());
    ASSERT_NE(unfiled, nullptr);
    EXPECT_EQ(unfiled->GetName(), "Unfiled");
}

TEST_F(ExchangeEngineTest, ExportFileThatCannotBeCreatedOrIsLockedFails) {
    Vault vault("create");
    vault.AddRecord(vault.AddType("T"), {"v"}, "");
    CExportEngine exporter(vault.database, vault.ui, nullptr, nullptr);
    const std::string message = "There was an error creating the export file.";
    // A target inside missing folders cannot be created. ExportRecords returns true for the
    // failure and shows the message.
    EXPECT_TRUE(exporter.ExportRecords(ExchangeKind::CvxV3, ExportScope::AllRecords, false,
                                       m_dir / "no" / "such" / "dir.cvx", nullptr));
    EXPECT_EQ(vault.ui.messages, std::vector<std::string>{message});

    const fs::path locked = m_dir / "locked.cvx";
    WriteFile(locked, "keep me");
    const int fd = ::open(locked.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The exclusive flock held by the test makes the export fail and leaves the file's contents
    // untouched.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_TRUE(exporter.ExportRecords(ExchangeKind::CvxV3, ExportScope::AllRecords, false, locked,
                                       nullptr));
    ::close(fd);
    EXPECT_EQ(ReadFile(locked), "keep me");
    // A second message was added; its text is not checked here.
    EXPECT_EQ(vault.ui.messages.size(), 2u);
}

TEST_F(ExchangeEngineTest, ExportPasswordRules) {
    const struct {
        const char* password;
        const char* confirm;
        unsigned message;
    } cases[] = {
        {"", "", 0},
        {"ab", "ab", 0},
        {"a", "a", 155},
        {"zzzz", "zzzz", 155},
        {"Secret", "secret", 137},
        // Entries are cut to 32 characters as the edit boxes would.
        {"0123456789abcdef0123456789abcdefX", "0123456789abcdef0123456789abcdefY", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        // The result is the id of the message to show, or 0 when the pair is accepted.
        EXPECT_EQ(CheckExportPassword(c.password, c.confirm), c.message);
    }
    // An empty password gives no key, so the export stays unprotected.
    EXPECT_EQ(MakeExchangeKey(""), nullptr);
    EXPECT_EQ(LoadString(137), "Your new password doesn't match the confirm password.");
}

// A cvx folder carries each attachment encrypted under its key; importing the folder uploads
// the decrypted contents, zero padded to whole blocks.
TEST_F(ExchangeEngineTest, CvxFolderCarriesAttachmentsBothWays) {
    Vault source("folder_source");
    CTypeItem* type = source.AddType("Docs");
    CRecord* withFile = source.AddRecord(type, {"has file"}, "");
    withFile->SetAttachmentName("report.pdf");
    // This record has both an attachment name and a key, so its file is exported.
    withFile->SetAttachmentKey("k3y-text");
    CRecord* noKey = source.AddRecord(type, {"no key"}, "");
    // With a name but no key, no attachment file is written for this record.
    noKey->SetAttachmentName("lost.txt");
    CRecord* traversal = source.AddRecord(type, {"odd name"}, "");
    // A name with parent-folder steps still exports under the record's attachment file name and
    // creates nothing outside the folder.
    traversal->SetAttachmentName("../../escape.txt");
    traversal->SetAttachmentKey("other");
    source.AddRecord(type, {"plain"}, "");
    // 5012 bytes in all, with a zero byte and a high byte, and not a multiple of 8.
    const std::string contents = std::string("binary\0data\xFF", 12) + std::string(5000, 'q');
    source.store.server[withFile->GetID().ToText()] = contents;
    source.store.server[noKey->GetID().ToText()] = "never written";
    source.store.server[traversal->GetID().ToText()] = "12345678";

    const fs::path folder = m_dir / "Team.cvx";
    CExportEngine exporter(source.database, source.ui, nullptr, &source.store);
    exporter.SetTempFolder(m_dir / "tmp-export");
    const auto key = MakeExchangeKey("folder pw");
    ASSERT_FALSE(exporter.ExportRecords(ExchangeKind::CvxV4, ExportScope::AllRecords, true, folder,
                                        key.get()));
    const fs::path cfa = folder / "Files" / withFile->GetAttachmentFileName();
    ASSERT_TRUE(fs::exists(folder / "Team.cvx"));
    // The size rounds up to whole 8-byte blocks: (5012 + 7) / 8 * 8 = 5016.
    EXPECT_EQ(fs::file_size(cfa), (contents.size() + 7) / 8 * 8);
    EXPECT_FALSE(fs::exists(folder / "Files" / noKey->GetAttachmentFileName()));
    EXPECT_TRUE(fs::exists(folder / "Files" / traversal->GetAttachmentFileName()));
    // The temporary folder is empty again after the export.
    EXPECT_TRUE(fs::is_empty(m_dir / "tmp-export"));
    EXPECT_FALSE(fs::exists(m_dir / "escape.txt"));

    Vault target("folder_target");
    target.ui.passwords = {"folder pw"};
    CImportEngine importer(target.database, target.ui, target.view, &target.store, nullptr);
    importer.SetTempFolder(m_dir / "tmp-import");
    // The folder path is accepted with a trailing slash.
    ASSERT_TRUE(importer.ImportCvxFolder(m_dir / "Team.cvx/"));
    importer.WaitIdle();
    ASSERT_EQ(target.view.received.size(), 4u);
    std::string padded = contents;
    // Import uploads the padded data, so the expected contents get the same 4 zero bytes (5016 -
    // 5012).
    padded.resize(fs::file_size(cfa), '\0');
    // Two uploads, one for each record that had a key; the key-less record gets none.
    ASSERT_EQ(target.store.uploads.size(), 2u);
    EXPECT_EQ(target.store.uploads[0].first, "report.pdf|k3y-text");
    EXPECT_EQ(target.store.uploads[0].second, padded);
    EXPECT_EQ(target.store.uploads[1].first, "../../escape.txt|other");
    EXPECT_EQ(target.store.uploads[1].second, "12345678");
    EXPECT_EQ(target.view.received[0]->GetAttachmentName(), "report.pdf");
    // The key-less record comes back with no attachment.
    EXPECT_FALSE(target.view.received[1]->HasAttachment());
    // Decrypted files do not stay in the import's temporary folder.
    EXPECT_TRUE(fs::is_empty(m_dir / "tmp-import"));
}

// An attachment id from a file that is not a record id must not lead the import to files
// outside the folder.
TEST_F(ExchangeEngineTest, AttachmentIdOutsideTheFolderIsRefused) {
    fs::create_directories(m_dir / "Team.cvx" / "Files");
    WriteFile(m_dir / "secret.cfa", "12345678");
    ExchangeLine line;
    line.attachmentName = "a.txt";
    line.attachmentKey = "k";
    // From Team.cvx/Files, two parent steps reach m_dir, where secret.cfa was just written.
    line.attachmentID = "../../secret";
    CRecord record;
    FakeStore store;
    // AttachImported returns false, uploads nothing and leaves the record without an attachment.
    EXPECT_FALSE(CExportFolder::AttachImported(record, line, m_dir / "Team.cvx" / "Team.cvx", store,
                                               m_dir / "tmp"));
    EXPECT_TRUE(store.uploads.empty());
    EXPECT_FALSE(record.HasAttachment());
    // A name of ".." gives the id plus ".tmp". For a Windows-style path, only the part after the
    // last backslash is kept.
    EXPECT_EQ(CExportFolder::TempFileName("..", "ID"), "ID.tmp");
    EXPECT_EQ(CExportFolder::TempFileName("dir\\name.doc", "ID"), "name.doc");
}

// Decrypted attachments pass through the temporary folder: it lives in the user's runtime
// folder, and a planted link or a folder others may read is never used.
TEST_F(ExchangeEngineTest, TemporaryFolderIsPrivate) {
    const fs::path byDefault = CExportFolder::DefaultTempFolder();
    ASSERT_FALSE(byDefault.empty());
    // The default folder must not sit directly in /tmp.
    EXPECT_NE(byDefault.parent_path(), fs::path("/tmp"));

    const fs::path fresh = m_dir / "deep" / "tmp";
    // Missing parent folders are created, and the folder gets mode 0700.
    ASSERT_TRUE(CExportFolder::PrepareTempFolder(fresh));
    struct stat status {};
    // lstat examines the path itself, so a link there would show up as a link, not as its target.
    ASSERT_EQ(lstat(fresh.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    fs::create_directories(m_dir / "elsewhere");
    fs::create_directory_symlink(m_dir / "elsewhere", m_dir / "planted");
    // A symlink in place of the folder is refused, even though it points to a real folder.
    EXPECT_FALSE(CExportFolder::PrepareTempFolder(m_dir / "planted"));
    // An empty path is refused.
    EXPECT_FALSE(CExportFolder::PrepareTempFolder(fs::path()));
}

TEST_F(ExchangeEngineTest, BackupBeforeDeleteDeletesOnlyAfterASuccessfulBackup) {
    // Runs once with a target in a missing folder, so the backup fails, and once with a writable
    // target.
    for (const bool backupFails : {true, false}) {
        SCOPED_TRACE(backupFails);
        Vault vault("before_delete");
        CRecord* record = vault.AddRecord(vault.AddType("T"), {"v"}, "");
        CExportEngine exporter(vault.database, vault.ui, nullptr, nullptr);
        CImportEngine importer(vault.database, vault.ui, vault.view, nullptr, nullptr);
        CBackup backup(vault.database, vault.ui, exporter, importer);
        const fs::path target = backupFails ? m_dir / "missing" / "x.cvx" : m_dir / "x.cvx";
        // With the backup requested, a failed backup means no delete in the backend or the vault.
        // A successful one deletes both the group and its record.
        const bool deleted = backup.BackupBeforeDelete(true, kKindGroup, ExchangeKind::CvxV3,
                                                       vault.groupItem, target, nullptr);
        EXPECT_EQ(deleted, !backupFails);
        EXPECT_EQ(vault.backend->groupDeletes, backupFails ? 0 : 1);
        EXPECT_EQ(vault.groupItem->IsDeleted(), !backupFails);
        EXPECT_EQ(record->IsDeleted(), !backupFails);
        // Progress is finished exactly once in both cases.
        EXPECT_EQ(vault.ui.progressFinishes, 1);
        if (!backupFails) {
            EXPECT_NE(ReadFile(target).find("v"), std::string::npos);
        }
    }

    Vault refused("before_delete_refused");
    // The backend rejects group changes. With no backup requested, the delete fails with the
    // reload message and the group stays.
    refused.backend->groupStatus = IVaultBackend::Status::Rejected;
    CExportEngine exporter(refused.database, refused.ui, nullptr, nullptr);
    CImportEngine importer(refused.database, refused.ui, refused.view, nullptr, nullptr);
    CBackup backup(refused.database, refused.ui, exporter, importer);
    EXPECT_FALSE(backup.BackupBeforeDelete(false, kKindGroup, ExchangeKind::CvxV3,
                                           refused.groupItem, {}, nullptr));
    EXPECT_EQ(refused.ui.messages,
              std::vector<std::string>{"Operation failed. Please reload the database first."});
    EXPECT_FALSE(refused.groupItem->IsDeleted());
}

TEST_F(ExchangeEngineTest, BackupAndRestoreFromFolder) {
    Vault vault("backup");
    vault.AddRecord(vault.AddType("T"), {"one"}, "");
    vault.AddRecord(vault.AddType("U"), {"two"}, "");
    CExportEngine exporter(vault.database, vault.ui, nullptr, &vault.store);
    exporter.SetTempFolder(m_dir / "tmp");
    CImportEngine importer(vault.database, vault.ui, vault.view, nullptr, nullptr);
    CBackup backup(vault.database, vault.ui, exporter, importer);
    // Unlike ExportRecords, Backup returns true on success.
    EXPECT_TRUE(backup.Backup(m_dir / "Safe.cvx", nullptr));
    EXPECT_EQ(vault.ui.messages, std::vector<std::string>{"The backup was successful."});
    vault.ui.messages.clear();
    // Safe.cvx/Safe.cvx is the backup's data file, so nothing can be written below it, and the
    // write-error message is shown.
    EXPECT_FALSE(backup.Backup(m_dir / "Safe.cvx" / "Safe.cvx" / "deeper", nullptr));
    EXPECT_EQ(vault.ui.messages.back(),
              "There was an error writing to the export file. Make sure you have enough disk "
              "space and/or you didn't specify a read-only location.");

    // Changes the first record after the backup, so the restore can be seen bringing back "one".
    vault.database.GetRecords().begin().operator*()->SetField(0, "changed");
    EXPECT_TRUE(backup.RestoreFromFolder(m_dir / "Safe.cvx"));
    importer.WaitIdle();
    // The restore replaces rather than merges: still two records and two types.
    ASSERT_EQ(vault.database.GetRecords().GetCount(), 2u);
    EXPECT_EQ((*vault.database.GetRecords().begin())->GetField(0), "one");
    EXPECT_EQ(vault.database.GetTypes().GetCount(), 2u);
}

} // namespace
} // namespace cofferly
