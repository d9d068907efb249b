/*
 * Tests the record commands behind the editor's menus: deleting, moving to a group, changing type,
 * customizing field titles and masks, building menus, and adding or removing attachments. Each
 * test runs on a DemoVault with three Web Login records, two in Shared and one in Team. Setting
 * FakeBackend.failAt refuses one save, so each test can check what the command rolls back and what
 * it keeps.
 */
#include "core/edit/RecordCommands.h"

#include "EditTestUtil.h"
#include "core/edit/CRecordEditor.h"
#include "core/edit/RecordTitles.h"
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

class RecordCommandsTest : public ::testing::Test {
protected:
    RecordCommandsTest() {
        m_records = {m_vault.AddRecord(m_vault.webType, m_vault.shared, "one"),
                     m_vault.AddRecord(m_vault.webType, m_vault.shared, "two"),
                     m_vault.AddRecord(m_vault.webType, m_vault.team, "three")};
    }

    DemoVault m_vault;
    std::vector<CRecord*> m_records;
};

TEST_F(RecordCommandsTest, DeleteStopsAtTheFirstRefusalAndKeepsEarlierDeletions) {
    // Write 1 deletes record one and write 2, for record two, is refused. Record three is never
    // tried, which a calls.size() of 2 confirms.
    m_vault.backend->failAt = 2;
    std::vector<std::string> deleted;

    const RecordCommandResult result =
        DeleteRecords(m_vault.database, m_records,
                      [&](const CRecord& record) { deleted.push_back(record.GetField(0)); });

    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, kOperationFailedMessage);
    EXPECT_EQ(result.done, 1u);
    EXPECT_EQ(deleted, std::vector<std::string>{"one"});
    EXPECT_TRUE(m_records[0]->IsDeleted());
    EXPECT_TRUE(m_records[0]->IsModified());
    EXPECT_FALSE(m_records[1]->IsDeleted());
    EXPECT_FALSE(m_records[2]->IsDeleted());
    EXPECT_EQ(m_vault.backend->calls.size(), 2u);
    // Deleted records stay in the list, marked.
    EXPECT_EQ(m_vault.database.GetRecords().GetCount(), 3u);
}

TEST_F(RecordCommandsTest, DeleteOfEveryRecordReportsEach) {
    std::size_t notices = 0;
    const RecordCommandResult result =
        DeleteRecords(m_vault.database, m_records, [&](const CRecord&) { ++notices; });
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.done, 3u);
    EXPECT_EQ(notices, 3u);
    // lastChanged points at the last record handled, here the third.
    EXPECT_EQ(result.lastChanged, m_records[2]);
}

TEST_F(RecordCommandsTest, DeleteSelectedNeedsTheRightInEveryRowsGroup) {
    CRecord* finance = m_vault.AddRecord(m_vault.bankType, m_vault.finance, "bank");
    EXPECT_TRUE(CheckDeleteSelected(m_vault.alice, m_vault.database, m_records).allowed);
    // Alice may delete in Shared and Team, yet a single Finance row blocks the whole selection.
    std::vector<CRecord*> rows{m_records[0], finance, m_records[1]};
    const GateResult gate = CheckDeleteSelected(m_vault.alice, m_vault.database, rows);
    EXPECT_FALSE(gate.allowed);
    EXPECT_EQ(gate.message, GateMessage::DeleteSelected);
}

TEST_F(RecordCommandsTest, MoveSkipsRecordsAlreadyThereAndRestoresTheRefusedOne) {
    // Record one moves from Shared to Team as write 1. Record two's move is write 2 and is
    // refused, so its group goes back to Shared. Record three is already in Team and makes no
    // write.
    m_vault.backend->failAt = 2;
    const RecordCommandResult result =
        MoveRecordsToGroup(m_vault.database, m_records, m_vault.team->GetID());

    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, kOperationFailedMessage);
    EXPECT_EQ(result.lastChanged, m_records[0]);
    EXPECT_EQ(m_records[0]->GetGroupID(), m_vault.team->GetID());
    EXPECT_EQ(m_records[1]->GetGroupID(), m_vault.shared->GetID());

    m_vault.backend->failAt = 0;
    m_vault.backend->calls.clear();
    // Only record two still needs moving, so the retry makes exactly one save.
    const RecordCommandResult retry =
        MoveRecordsToGroup(m_vault.database, m_records, m_vault.team->GetID());
    EXPECT_TRUE(retry.ok);
    EXPECT_EQ(retry.done, 1u); // records one and three are there already
    EXPECT_EQ(m_vault.backend->calls.size(), 1u);
}

TEST_F(RecordCommandsTest, RefusedTypeChangeGivesBackTitlesIconAndMasks) {
    CRecord* record = m_records[0];
    record->SetCustomTitle(0, "Login");
    record->SetIcon(44);
    record->SetMasks(0x0003);
    record->UpdateCustomFlag(m_vault.webType);
    // Refusing the only write checks that type, custom title, icon, masks and custom flag are all
    // put back and the record is not left marked modified.
    m_vault.backend->failAt = 1;
    const std::vector<CRecord*> one{record};

    EXPECT_FALSE(ChangeRecordsType(m_vault.database, one, m_vault.bankType->GetID()).ok);
    EXPECT_EQ(record->GetTypeID(), m_vault.webType->GetID());
    EXPECT_EQ(record->GetCustomTitle(0), "Login");
    EXPECT_EQ(record->GetIcon(), 44);
    EXPECT_EQ(record->GetMasks(), 0x0003);
    EXPECT_TRUE(record->HasCustomFields());
    EXPECT_FALSE(record->IsModified());

    m_vault.backend->failAt = 0;
    EXPECT_TRUE(ChangeRecordsType(m_vault.database, one, m_vault.bankType->GetID()).ok);
    EXPECT_EQ(record->GetTypeID(), m_vault.bankType->GetID());
    // Once stored, the record takes the bank type's masks and drops its own custom titles.
    EXPECT_EQ(record->GetMasks(), 0x0006);
    EXPECT_FALSE(record->HasCustomTitles());
    EXPECT_TRUE(record->IsModified());
}

TEST_F(RecordCommandsTest, GroupMenuGreysGroupsWithoutTheAddRightAndChecksTheCurrentOne) {
    m_vault.database.GetGroups().MarkDeleted(m_vault.team);
    const std::vector<RecordMenuEntry> entries =
        GroupMenuEntries(m_vault.bob, m_vault.database, m_vault.finance->GetID());
    ASSERT_EQ(entries.size(), 2u); // Finance, Shared in name order; Team is deleted
    EXPECT_EQ(entries[0].name, "Finance");
    EXPECT_TRUE(entries[0].checked);
    EXPECT_TRUE(entries[0].enabled); // its word (add) prevails over bob's own
    EXPECT_EQ(entries[1].name, "Shared");
    EXPECT_FALSE(entries[1].enabled);

    const std::vector<RecordMenuEntry> types =
        TypeMenuEntries(m_vault.database, m_vault.webType->GetID());
    ASSERT_EQ(types.size(), 2u);
    // Types come in name order, Bank Account before Web Login, so the current Web Login is entry
    // 1.
    EXPECT_TRUE(types[1].checked);
}

TEST_F(RecordCommandsTest, CustomizeFieldsStoresWhatDiffersAndPutsItBackOnRefusal) {
    CRecord& record = *m_records[0];
    std::array<std::string, CBaseItem::kFieldCount> titles;
    for (std::size_t i = 0; i < titles.size(); ++i)
        titles[i] = ResolvedFieldTitle(record, m_vault.webType, i);

    EXPECT_EQ(CustomizeRecord(m_vault.database, record, titles, record.GetMasks()).done, 0u);
    EXPECT_TRUE(m_vault.backend->calls.empty());

    // A title holding a tag opener is refused before anything changes, so the masks stay 0x0002.
    titles[4] = "<Object";
    EXPECT_EQ(CustomizeRecord(m_vault.database, record, titles, 0).message, kTagsAndScriptsMessage);
    EXPECT_EQ(record.GetMasks(), 0x0002);

    titles[4] = "Notes";
    // With the single write refused, the titles, masks and custom flag all go back to the type's
    // own.
    m_vault.backend->failAt = 1;
    EXPECT_EQ(CustomizeRecord(m_vault.database, record, titles, 0x0001).message,
              kOperationFailedMessage);
    EXPECT_FALSE(record.HasCustomTitles());
    EXPECT_EQ(record.GetMasks(), 0x0002);
    EXPECT_FALSE(record.HasCustomFields());

    m_vault.backend->failAt = 0;
    const RecordCommandResult stored = CustomizeRecord(m_vault.database, record, titles, 0x0001);
    EXPECT_TRUE(stored.ok);
    EXPECT_EQ(stored.done, 1u);
    // Only title 4 differs from what the type gives, so only that title is stored, and the record
    // counts as one done.
    EXPECT_EQ(record.GetCustomTitle(4), "Notes");
    EXPECT_EQ(record.GetCustomTitle(0), ""); // still the type's own name
    EXPECT_EQ(record.GetMasks(), 0x0001);
    EXPECT_TRUE(record.HasCustomFields());
}

TEST(RecordTitlesTest, CustomDialogHidesOneTrailingColon) {
    EXPECT_EQ(CustomDialogTitle("PIN:"), "PIN");
    EXPECT_EQ(CustomDialogTitle("PIN::"), "PIN:");
    EXPECT_EQ(CustomDialogTitle("PIN"), "PIN");
    EXPECT_EQ(CustomDialogTitle(""), "");
}

TEST_F(RecordCommandsTest, AttachmentCommandStampsField10InMemoryOnly) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("cofferly-cmd-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // At 1048577 bytes, one more than 1 MiB, this file is refused before Upload is ever called.
    std::ofstream(folder / "big.bin", std::ios::binary) << std::string(1048577, 'x');
    std::ofstream(folder / "ok.bin", std::ios::binary) << "abc";
    FakeAttachments attachments;
    // The injected date and key make the stamped field 9 and the stored key predictable.
    const TodayFunction today = [] { return DateParts{2026, 1, 2}; };
    const AttachmentKeyFunction key = [] { return std::string(16, 'K'); };
    CRecord& record = *m_records[0];

    const RecordCommandResult big =
        AddAttachmentToRecord(record, folder / "big.bin", attachments, key, today);
    EXPECT_FALSE(big.ok);
    EXPECT_EQ(big.message, kAttachmentTooLargeMessage);
    EXPECT_FALSE(AddAttachmentToRecord(record, folder / "none", attachments, key, today).ok);
    EXPECT_TRUE(attachments.uploads.empty());

    EXPECT_TRUE(AddAttachmentToRecord(record, folder / "ok.bin", attachments, key, today).ok);
    EXPECT_EQ(record.GetAttachmentName(), "ok.bin");
    EXPECT_EQ(record.GetAttachmentKey(), std::string(16, 'K'));
    // Field 9 is restamped with the injected day, written in the long form.
    EXPECT_EQ(record.GetField(9), "January 02, 2026");
    EXPECT_TRUE(record.IsModified());

    attachments.succeed = false;
    // Field 9 is cleared so the test can see that a refused removal leaves it untouched.
    record.SetField(9, "");
    EXPECT_EQ(RemoveAttachmentFromRecord(record, attachments, today).message,
              kOperationFailedMessage);
    EXPECT_EQ(record.GetField(9), "");
    attachments.succeed = true;
    EXPECT_TRUE(RemoveAttachmentFromRecord(record, attachments, today).ok);
    EXPECT_FALSE(record.HasAttachment());
    EXPECT_EQ(record.GetField(9), "January 02, 2026");
    // None of these commands writes to the backend; the record changes stay in memory.
    EXPECT_TRUE(m_vault.backend->calls.empty());
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace cofferly
