/*
 * Exercises CVaultStore against a real SQLite file in a temporary directory, with a fresh fixture
 * and file for each test. Before each test the fixture opens the store and adds one user. Its
 * helpers add a type, a group or a record under new ids and return those ids, so tests can chain
 * them: records point at a type and a group, and groups list member users and sub-groups. The
 * tests check that deletes cascade, that references to missing items fail with Conflict or
 * NotFound, and how smart lists and preferences behave. They also check that an unversioned file
 * is upgraded and a newer one refused.
 */
#include "server/CVaultStore.h"

#include "ServerTestSupport.h"

#include <gtest/gtest.h>

namespace cofferly {
namespace {

using testing::TempDir;
using Result = CVaultStore::Result;

class VaultStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // Each test opens its own file under its own temporary directory, so no rows carry over
        // between tests. A failed open stops the test and prints the store's error text.
        ASSERT_TRUE(m_store.Open((m_dir.Path() / "vault.sqlite").string(), error)) << error;
        UserRow user;
        // The user's id comes from NewItemId like every other item's. m_userId keeps it for smart
        // lists, preferences and memberships.
        user.userId = m_store.NewItemId();
        user.userName = "dana@example.com";
        user.passwordHash = "hash";
        ASSERT_EQ(m_store.AddUser(user), Result::Ok);
        m_userId = user.userId;
    }

    std::string AddType() {
        TypeRow type;
        type.uid = m_store.NewItemId();
        type.name = "type";
        EXPECT_EQ(m_store.AddType(type), Result::Ok);
        return type.uid;
    }

    // members defaults to empty. Every id in it must name an existing user, or AddGroup returns
    // Conflict, as ReferencesMustNameExistingItems shows.
    std::string AddGroup(std::vector<std::string> members = {}) {
        GroupRow group;
        group.uid = m_store.NewItemId();
        group.name = "group";
        group.memberIds = std::move(members);
        EXPECT_EQ(m_store.AddGroup(group), Result::Ok);
        return group.uid;
    }

    // An empty group string is accepted, as the type-only records below show. With custom set,
    // FindRecord later reports hasCustomRow.
    std::string AddRecord(const std::string& type, const std::string& group, bool custom = false) {
        RecordRow record;
        record.recordId = m_store.NewItemId();
        record.typeUid = type;
        record.groupUid = group;
        record.fields[0] = "value";
        record.hasCustomField = custom;
        record.customTitles[2] = "title";
        // EXPECT_EQ, not ASSERT_EQ, because a fatal gtest assertion returns void and cannot be
        // used in a function that returns a string. The test goes on with the id.
        EXPECT_EQ(m_store.AddRecord(record), Result::Ok);
        return record.recordId;
    }

    // Declared before m_store, so the directory exists before the store opens a file in it and is
    // removed only after the store is destroyed.
    TempDir m_dir;
    CVaultStore m_store;
    std::string m_userId;
};

TEST_F(VaultStoreTest, DeletingARecordRemovesEverythingHangingOffIt) {
    const std::string type = AddType();
    const std::string group = AddGroup();
    const std::string record = AddRecord(type, group, true);
    ASSERT_EQ(m_store.SaveAttachment({record, "a.txt", "key", "data"}), Result::Ok);
    ASSERT_EQ(m_store.PushSmartList(SmartList::RecentlyViewed, m_userId, record), Result::Ok);
    // Checked before the delete, so the later missing record is known to have had a custom row, an
    // attachment and a smart-list entry.
    ASSERT_TRUE(m_store.FindRecord(record)->hasCustomRow);

    ASSERT_EQ(m_store.DeleteRecord(record), Result::Ok);
    EXPECT_FALSE(m_store.FindRecord(record));
    EXPECT_FALSE(m_store.GetAttachment(record));
    EXPECT_TRUE(m_store.GetSmartList(SmartList::RecentlyViewed, m_userId).empty());
    // A second delete of the same id gives NotFound, not Ok.
    EXPECT_EQ(m_store.DeleteRecord(record), Result::NotFound);
}

TEST_F(VaultStoreTest, DeletingATypeOrGroupCascadesToItsRecordsAndLinks) {
    const std::string type = AddType();
    const std::string otherType = AddType();
    const std::string group = AddGroup({m_userId});
    const std::string parent = AddGroup();
    GroupRow parentRow = *m_store.FindGroup(parent);
    // Makes group a sub-group of parent, so deleting group must also take it out of parent's list.
    parentRow.subGroupIds = {group};
    ASSERT_EQ(m_store.UpdateGroup(parentRow), Result::Ok);

    // inType hangs only off type, inGroup only off group, and unrelated off neither. Each delete
    // below can then be checked to remove just its own records.
    const std::string inType = AddRecord(type, "");
    const std::string inGroup = AddRecord(otherType, group);
    const std::string unrelated = AddRecord(otherType, "");

    ASSERT_EQ(m_store.DeleteType(type), Result::Ok);
    EXPECT_FALSE(m_store.FindRecord(inType));
    EXPECT_TRUE(m_store.FindRecord(inGroup));

    ASSERT_EQ(m_store.DeleteGroup(group), Result::Ok);
    EXPECT_FALSE(m_store.FindRecord(inGroup));
    EXPECT_TRUE(m_store.FindRecord(unrelated));
    // group was the only group listing the user, so the membership goes with it.
    EXPECT_TRUE(m_store.GroupsOfUser(m_userId).empty());
    const auto groups = m_store.ListGroups();
    // parent is the only group left, and its sub-group list no longer names the deleted group.
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_TRUE(groups[0].subGroupIds.empty());
    EXPECT_EQ(m_store.DeleteGroup(group), Result::NotFound);
}

TEST_F(VaultStoreTest, ReferencesMustNameExistingItems) {
    RecordRow record;
    record.recordId = m_store.NewItemId();
    // No type carries this id in a fresh store, so AddRecord refuses the dangling reference.
    record.typeUid = "0123456789ABCDEF";
    EXPECT_EQ(m_store.AddRecord(record), Result::Conflict);
    GroupRow group;
    group.uid = m_store.NewItemId();
    group.memberIds = {"NOSUCHUSER"};
    EXPECT_EQ(m_store.AddGroup(group), Result::Conflict);
    // The failed transaction left nothing behind.
    EXPECT_FALSE(m_store.FindGroup(group.uid));
    // For an attachment, a missing record gives NotFound rather than Conflict.
    EXPECT_EQ(m_store.SaveAttachment({"0123456789ABCDEF", "n", "k", "d"}), Result::NotFound);
}

TEST_F(VaultStoreTest, EditingARecordKeepsItsAttachmentAndReplacesCustomisation) {
    const std::string type = AddType();
    const std::string record = AddRecord(type, "", true);
    ASSERT_EQ(m_store.SaveAttachment({record, "a.txt", "key", "data"}), Result::Ok);
    RecordRow edited = *m_store.FindRecord(record);
    edited.fields[0] = "changed";
    edited.hasCustomField = false;
    // Turning hasCustomField off must drop the custom row. The attachment saved separately must
    // survive the update.
    ASSERT_EQ(m_store.UpdateRecord(edited), Result::Ok);
    const RecordRow stored = *m_store.FindRecord(record);
    EXPECT_EQ(stored.fields[0], "changed");
    EXPECT_TRUE(stored.hasAttachment);
    EXPECT_EQ(stored.attachmentName, "a.txt");
    EXPECT_FALSE(stored.hasCustomRow);

    const std::string copy = AddRecord(type, "");
    ASSERT_EQ(m_store.CopyAttachment(record, copy), Result::Ok);
    EXPECT_EQ(m_store.GetAttachment(copy)->data, "data");
    ASSERT_EQ(m_store.RemoveAttachment(record), Result::Ok);
    EXPECT_FALSE(m_store.FindRecord(record)->hasAttachment);
    // Once the source has no attachment, copying from it gives NotFound.
    EXPECT_EQ(m_store.CopyAttachment(record, copy), Result::NotFound);
}

TEST_F(VaultStoreTest, SmartListsKeepTheirCapacityAndRules) {
    const std::string type = AddType();
    std::vector<std::string> records;
    for (int i = 0; i < 12; ++i) {
        records.push_back(AddRecord(type, ""));
    }
    for (const std::string& id : records) {
        // Twelve pushes into a list that holds ten, so the first two records pushed drop out.
        ASSERT_EQ(m_store.PushSmartList(SmartList::RecentlyAdded, m_userId, id), Result::Ok);
    }
    // Re-adding a listed record does not move it.
    ASSERT_EQ(m_store.PushSmartList(SmartList::RecentlyAdded, m_userId, records[5]), Result::Ok);
    const auto added = m_store.GetSmartList(SmartList::RecentlyAdded, m_userId);
    // Oldest first: records 2 to 11, with records[5] still in its first place despite the second
    // push.
    EXPECT_EQ(added, std::vector<std::string>(records.begin() + 2, records.end()));

    // Most viewed: ten records with 1..10 views, then one with 0 views stays out
    // and one with 5 views replaces the least viewed.
    for (int i = 0; i < 10; ++i) {
        // Record i gets i + 1 views, so records[0] has 1 and records[9] has 10.
        for (int v = 0; v <= i; ++v) {
            ASSERT_EQ(m_store.AddView(records[i]), Result::Ok);
        }
        ASSERT_EQ(m_store.PushSmartList(SmartList::MostViewed, m_userId, records[i]), Result::Ok);
    }
    // records[10] has no views, so the full list keeps its ten.
    ASSERT_EQ(m_store.PushSmartList(SmartList::MostViewed, m_userId, records[10]), Result::Ok);
    auto most = m_store.GetSmartList(SmartList::MostViewed, m_userId);
    EXPECT_EQ(most, std::vector<std::string>(records.begin(), records.begin() + 10));
    for (int v = 0; v < 5; ++v) {
        ASSERT_EQ(m_store.AddView(records[11]), Result::Ok);
    }
    // With 5 views, records[11] beats records[0], which has 1. records[0] leaves and the newcomer
    // is appended at the end.
    ASSERT_EQ(m_store.PushSmartList(SmartList::MostViewed, m_userId, records[11]), Result::Ok);
    most = m_store.GetSmartList(SmartList::MostViewed, m_userId);
    ASSERT_EQ(most.size(), 10u);
    EXPECT_EQ(std::count(most.begin(), most.end(), records[0]), 0);
    EXPECT_EQ(most.back(), records[11]);
}

TEST_F(VaultStoreTest, PreferencesStartAtDefaultsAndKeepWhatWasSaved) {
    auto values = m_store.GetPreferences(m_userId);
    // Even a user who has saved nothing gets one string per column of kPreferenceColumns.
    ASSERT_EQ(values.size(), kPreferenceColumns.size());
    // Gives the named column's position in kPreferenceColumns, which is also its index in the
    // vector GetPreferences returns. An unknown name gives the table's size.
    const auto indexOf = [](std::string_view name) {
        for (std::size_t i = 0; i < kPreferenceColumns.size(); ++i) {
            if (kPreferenceColumns[i].name == name) {
                return i;
            }
        }
        return kPreferenceColumns.size();
    };
    EXPECT_EQ(values[indexOf("DETAILPANEWIDTH")], "250");
    EXPECT_EQ(values[indexOf("ROWCOLOR")], "16777215");
    EXPECT_EQ(values[indexOf("CURRENTTYPE")], "");
    // Both halves set: a new user is shown the export, import, backup and restore tips.
    EXPECT_EQ(values[indexOf("EXPORTIMPORTTIP")], "65537");
    EXPECT_EQ(values[indexOf("BACKUPRESTORETIP")], "65537");

    // The second value is built with an explicit length of 3, so its embedded zero byte is kept.
    // Reading it back checks that the whole value is stored, not cut at the zero.
    const std::vector<std::pair<const PreferenceColumn*, std::string>> saved = {
        {&kPreferenceColumns[indexOf("DETAILPANEWIDTH")], "300"},
        {&kPreferenceColumns[indexOf("HINTQUESTION")], std::string("\x01\x00\x02", 3)},
    };
    ASSERT_EQ(m_store.SavePreferences(m_userId, "dana@example.com", saved), Result::Ok);
    values = m_store.GetPreferences(m_userId);
    EXPECT_EQ(values[indexOf("DETAILPANEWIDTH")], "300");
    EXPECT_EQ(values[indexOf("HINTQUESTION")], std::string("\x01\x00\x02", 3));
    // SLEEPMINUTES was not in the save and still reads its default.
    EXPECT_EQ(values[indexOf("SLEEPMINUTES")], "60");
    // Saving one preference must not turn the tips off.
    EXPECT_EQ(values[indexOf("EXPORTIMPORTTIP")], "65537");
    EXPECT_EQ(values[indexOf("BACKUPRESTORETIP")], "65537");

    // No column layout exists for the user until one is saved.
    EXPECT_FALSE(m_store.GetColumns(m_userId, ""));
    // kColumnCount copies of one value, compared whole after the round trip.
    const std::vector<long long> columns(kColumnCount, 0x10064);
    ASSERT_EQ(m_store.SaveColumns(m_userId, "", columns), Result::Ok);
    EXPECT_EQ(*m_store.GetColumns(m_userId, ""), columns);
}

// A vault made by a server whose preference columns defaulted to 0 still starts a user's new
// preference row at this server's defaults.
TEST_F(VaultStoreTest, NewPreferenceRowsTakeTheServersDefaultsInAnOlderVault) {
    {
        std::string error;
        CSqlDatabase db;
        ASSERT_TRUE(db.Open((m_dir.Path() / "vault.sqlite").string(), error)) << error;
        // Rebuilds the preference table as an older server made it: the same columns, with every
        // default 0 or empty.
        std::string sql = "CREATE TABLE APPPREFTABLE (USERID VARCHAR(40) PRIMARY KEY, "
                          "USERNAME VARCHAR(40) NOT NULL";
        for (const PreferenceColumn& column : kPreferenceColumns) {
            sql += ", " + std::string(column.name) +
                   (column.kind == PreferenceColumn::Kind::Integer ? " BIGINT NOT NULL DEFAULT 0"
                                                                   : " BLOB NOT NULL DEFAULT ''");
        }
        // The current table must be dropped first, or CREATE TABLE would fail because the name
        // already exists.
        ASSERT_TRUE(db.Execute("DROP TABLE APPPREFTABLE"));
        ASSERT_TRUE(db.Execute(sql + ")"));
    }
    // Index 5 is checked by name on the next line, so the test stops if the column order changes.
    const PreferenceColumn* width = &kPreferenceColumns[5];
    ASSERT_EQ(width->name, "DETAILPANEWIDTH");
    ASSERT_EQ(m_store.SavePreferences(m_userId, "dana@example.com", {{width, "300"}}), Result::Ok);
    const auto values = m_store.GetPreferences(m_userId);
    EXPECT_EQ(values[5], "300");
    // The last two columns read 65537 even though this table's own default is 0, so the store must
    // fill a new row from its own defaults.
    EXPECT_EQ(values[kPreferenceColumns.size() - 2], "65537");
    EXPECT_EQ(values[kPreferenceColumns.size() - 1], "65537");
    EXPECT_EQ(values[0], "");
}

// Fifty draws: each id is 16 upper-case hex characters whose first 14 are not all zero.
TEST_F(VaultStoreTest, NewIdsAreUnreservedUpperCaseHex) {
    for (int i = 0; i < 50; ++i) {
        const std::string id = m_store.NewItemId();
        ASSERT_EQ(id.size(), 16u);
        EXPECT_NE(id.substr(0, 14), "00000000000000");
        EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    }
}

// A file from before the layout had a version: the same tables, no indexes,
// user_version 0.
TEST_F(VaultStoreTest, AnUnversionedVaultIsMigratedAndANewerOneRefused) {
    const std::string old = (m_dir.Path() / "old.sqlite").string();
    std::string error;
    {
        CVaultStore store;
        ASSERT_TRUE(store.Open(old, error)) << error;
        UserRow user;
        user.userId = store.NewItemId();
        user.userName = "old@example.com";
        user.passwordHash = "hash";
        ASSERT_EQ(store.AddUser(user), Result::Ok);
    }
    {
        CSqlDatabase db;
        ASSERT_TRUE(db.Open(old, error)) << error;
        // Dropping both indexes and zeroing user_version makes the file look unversioned.
        ASSERT_TRUE(db.Execute("DROP INDEX RECORDGROUPINDEX"));
        ASSERT_TRUE(db.Execute("DROP INDEX USERGROUPUSERINDEX"));
        ASSERT_TRUE(db.Execute("PRAGMA user_version = 0"));
    }
    // Counts those two indexes through a separate connection. -1 means the query gave no row.
    const auto indexes = [&] {
        CSqlDatabase db;
        EXPECT_TRUE(db.Open(old, error)) << error;
        CSqlStatement count(db, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND "
                                "name IN ('RECORDGROUPINDEX', 'USERGROUPUSERINDEX')");
        return count.Step() == CSqlStatement::StepResult::Row ? count.ColumnInt(0) : -1;
    };
    ASSERT_EQ(indexes(), 0);
    {
        CVaultStore store;
        ASSERT_TRUE(store.Open(old, error)) << error;
        // Opening upgrades the file: the version becomes kSchemaVersion, the user survives, and
        // both indexes are back afterwards.
        EXPECT_EQ(store.SchemaVersion(), CVaultStore::kSchemaVersion);
        EXPECT_TRUE(store.FindUserByName("old@example.com"));
    }
    EXPECT_EQ(indexes(), 2);

    {
        CSqlDatabase db;
        ASSERT_TRUE(db.Open(old, error)) << error;
        // A version one above the store's must make Open fail with an error naming a newer server.
        ASSERT_TRUE(
            db.Execute("PRAGMA user_version = " + std::to_string(CVaultStore::kSchemaVersion + 1)));
    }
    CVaultStore newer;
    EXPECT_FALSE(newer.Open(old, error));
    EXPECT_NE(error.find("newer cofferly-server"), std::string::npos) << error;
}

TEST_F(VaultStoreTest, DeletingAUserTakesThePersonalGroupAndMemberships) {
    const std::string type = AddType();
    GroupRow personal;
    // The personal group takes the user's own id as its uid. After DeleteUser, FindGroup with that
    // id finds nothing, and the record filed in it is gone too.
    personal.uid = m_userId;
    personal.name = "Personal-dana@example.com";
    personal.memberIds = {m_userId};
    ASSERT_EQ(m_store.AddGroup(personal), Result::Ok);
    const std::string shared = AddGroup();
    ASSERT_EQ(m_store.AddMember(shared, m_userId), Result::Ok);
    // A duplicate membership gives Conflict, and an unknown user gives NotFound.
    EXPECT_EQ(m_store.AddMember(shared, m_userId), Result::Conflict);
    EXPECT_EQ(m_store.AddMember(shared, "NOSUCHUSER"), Result::NotFound);
    const std::string own = AddRecord(type, m_userId);
    const std::string kept = AddRecord(type, shared);

    ASSERT_EQ(m_store.DeleteUser(m_userId), Result::Ok);
    EXPECT_FALSE(m_store.FindUserById(m_userId));
    EXPECT_FALSE(m_store.FindGroup(m_userId));
    EXPECT_FALSE(m_store.FindRecord(own));
    EXPECT_TRUE(m_store.FindRecord(kept));
    EXPECT_TRUE(m_store.GroupsOfUser(m_userId).empty());
    // The membership went with the user, so removing it again finds nothing.
    EXPECT_EQ(m_store.RemoveMember(shared, m_userId), Result::NotFound);
    EXPECT_EQ(m_store.DeleteUser(m_userId), Result::NotFound);
}

TEST_F(VaultStoreTest, CustomIconsAreNumberedFrom64) {
    // Icon numbers start at 64 and rise by one per icon. The list returns them in the order they
    // were added.
    EXPECT_EQ(m_store.AddCustomIcon("png1"), 64);
    EXPECT_EQ(m_store.AddCustomIcon("png2"), 65);
    const auto icons = m_store.ListCustomIcons();
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[1].data, "png2");
}

} // namespace
} // namespace cofferly
