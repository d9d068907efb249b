/*
 * Tests CDatabaseObj against FakeBackend, which serves fixed types, one group and records, and
 * logs every key, save and service notice. Load takes a named mutex, passes the master key to the
 * backend, loads types, groups and then records, and drops empty records. Save sends one record,
 * type or group to the backend and returns 1 or 0. Other tests cover in-memory deletes of types
 * and groups, which mark their records deleted, and AddImportedRecord, which finds or creates a
 * type by name, fills ten fields and joins extra values into the note.
 */
#include "core/model/CDatabaseObj.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace cofferly {
namespace {

using Status = IVaultBackend::Status;

// Stands in for the service layer: serves canned lists and records every write.
class FakeBackend : public IVaultBackend {
public:
    // One logged write: the save action, the item kind, and a name to tell the items apart.
    struct SaveCall {
        int action;
        int kind;
        std::string name; // type or group name, or field 1 of a record
    };

    std::string GetMasterPassword() const override { return masterPassword; }
    void SetVaultKey(const std::string& key) override { keys.push_back(key); }

    // Inserts "Web" and "Bank" in this order but returns the configured status, so a failed status
    // still leaves the items inserted.
    Status LoadTypes(CTypesList& types) override {
        for (const char* name : typeNames) {
            auto type = CTypesList::CreateItem();
            type->SetName(name);
            types.Insert(std::move(type));
        }
        return typesStatus;
    }
    Status LoadGroups(CCategoryList& groups) override {
        auto group = CCategoryList::CreateItem();
        group->SetName("Shared");
        groups.Insert(std::move(group));
        return groupsStatus;
    }
    // Counts its calls so tests can see whether Load got as far as records. Each value goes into
    // field 3 of a record typed by the list's first type. The empty value makes an empty record,
    // which Load must drop, so 3 loaded become 2 kept.
    Status LoadRecords(CRecordList& records, const CTypesList& types) override {
        ++recordLoads;
        for (const char* value : recordValues) {
            auto record = CRecordList::CreateItem();
            record->SetType(types.FindType(types.GetIDAt(0)));
            record->SetField(3, value);
            records.Add(std::move(record));
        }
        return Status::Ok;
    }

    Status SaveRecord(Action action, CRecord& record, const CTypesList&) override {
        saves.push_back({action, kKindRecord, record.GetField(0)});
        return recordStatus;
    }
    Status SaveType(Action action, CTypeItem& type) override {
        saves.push_back({action, kKindType, type.GetName()});
        // Only a successful new save assigns an ID, which the import test then finds on the
        // created type.
        if (typeStatus == Status::Ok && action == kSaveNew)
            type.SetID(CUID::FromText("7000000000000007"));
        return typeStatus;
    }
    Status SaveGroup(Action action, CCategoryItem& group) override {
        saves.push_back({action, kKindGroup, group.GetName()});
        return groupStatus;
    }
    void NotifyServiceError(int code) override { notices.push_back(code); }

    std::string masterPassword;
    std::vector<const char*> typeNames{"Web", "Bank"};
    std::vector<const char*> recordValues{"one", "", "two"};
    Status typesStatus = Status::Ok;
    Status groupsStatus = Status::Ok;
    Status recordStatus = Status::Ok;
    Status typeStatus = Status::Ok;
    Status groupStatus = Status::Ok;

    std::vector<std::string> keys;
    std::vector<SaveCall> saves;
    std::vector<int> notices;
    int recordLoads = 0;
};

// The process id in the name keeps parallel test processes from sharing the mutex.
std::string TestMutexName() {
    return "CofferlyDatabaseMutexTest-" + std::to_string(::getpid());
}

class DatabaseTest : public ::testing::Test {
protected:
    // Load waits at most 100 ms for the named mutex.
    DatabaseTest() : m_db(TestMutexName(), std::chrono::milliseconds(100)) {
        m_db.SetBackend(m_backend);
    }

    std::shared_ptr<FakeBackend> m_backend = std::make_shared<FakeBackend>();
    CDatabaseObj m_db;
};

TEST_F(DatabaseTest, LoadFillsListsAndDropsEmptyRecords) {
    m_backend->masterPassword = "company key";
    ASSERT_EQ(m_db.Load(), CDatabaseObj::kLoadOk);
    EXPECT_EQ(m_backend->keys, std::vector<std::string>{"company key"});
    EXPECT_EQ(m_db.GetMasterKey(), "company key");
    EXPECT_EQ(m_db.GetTypes().GetCount(), 2u);
    EXPECT_EQ(m_db.GetGroups().GetCount(), 1u);
    // Three records were served, and the empty one is gone.
    ASSERT_EQ(m_db.GetRecords().GetCount(), 2u);
    for (const CRecord* record : m_db.GetRecords())
        EXPECT_FALSE(record->IsEmpty());
    EXPECT_TRUE(m_backend->notices.empty());

    // A reload replaces everything, and a shorter or empty key replaces the old one.
    m_backend->masterPassword.clear();
    // Reloading does not add the records to the old ones: there are still 2, not 4.
    ASSERT_EQ(m_db.Load(), CDatabaseObj::kLoadOk);
    EXPECT_EQ(m_db.GetRecords().GetCount(), 2u);
    EXPECT_EQ(m_db.GetMasterKey(), "");
    EXPECT_EQ(m_backend->keys.back(), "");
}

TEST_F(DatabaseTest, LongMasterPasswordIsKeptWhole) {
    m_backend->masterPassword = std::string(64, 'k');
    ASSERT_EQ(m_db.Load(), CDatabaseObj::kLoadOk);
    // A 64-character key reaches both the database and the backend uncut.
    EXPECT_EQ(m_db.GetMasterKey().size(), 64u);
    EXPECT_EQ(m_backend->keys.back().size(), 64u);
}

TEST_F(DatabaseTest, UnreadableReplyStopsTheLoadWithNotice) {
    m_backend->groupsStatus = Status::ServiceError;
    // A failed group load ends Load with a notice and no record load.
    EXPECT_EQ(m_db.Load(), CDatabaseObj::kServiceError);
    EXPECT_EQ(m_backend->notices, std::vector<int>{4444});
    EXPECT_EQ(m_backend->recordLoads, 0);
}

// The first load fills the lists. The second, with the mutex held elsewhere, must time out, empty
// the lists and not ask the backend for records again.
TEST_F(DatabaseTest, LoadGivesUpWhenTheMutexStaysTaken) {
    m_db.Load();
    ASSERT_FALSE(m_db.GetRecords().IsEmpty());
    CNamedMutex other(TestMutexName());
    ASSERT_TRUE(other.Lock(std::chrono::milliseconds(1000)));
    EXPECT_EQ(m_db.Load(), CDatabaseObj::kLoadMutexTimeout);
    EXPECT_TRUE(m_db.GetRecords().IsEmpty());
    EXPECT_TRUE(m_db.GetTypes().IsEmpty());
    EXPECT_EQ(m_backend->recordLoads, 1);
    other.Unlock();

    // The load released the mutex each time it had it.
    EXPECT_EQ(m_db.Load(), CDatabaseObj::kLoadOk);
    EXPECT_EQ(m_db.Load(), CDatabaseObj::kLoadOk);
}

// Without a backend, Load, Save and AddImportedRecord all fail, and nothing is added in memory.
TEST(Database, WithoutBackendNothingSucceeds) {
    CDatabaseObj db(TestMutexName(), std::chrono::milliseconds(100));
    EXPECT_EQ(db.Load(), CDatabaseObj::kLoadNoBackend);
    CRecord record;
    EXPECT_EQ(db.Save(IVaultBackend::kSaveNew, kKindRecord, &record), 0);
    EXPECT_EQ(db.AddImportedRecord({"", "value"}, 0, {}, CUID(), 31, 0, 0, {}), nullptr);
    EXPECT_TRUE(db.GetRecords().IsEmpty());
}

TEST_F(DatabaseTest, SaveDispatchAndResults) {
    CRecord record;
    record.SetField(0, "r");
    CTypeItem type;
    type.SetName("t");
    CCategoryItem group;
    group.SetName("g");

    // Actions 0, 1 and 2 are accepted and passed to the backend unchanged, each kind to its own
    // save method.
    EXPECT_EQ(m_db.Save(0, kKindRecord, &record), 1);
    EXPECT_EQ(m_db.Save(1, kKindType, &type), 1);
    EXPECT_EQ(m_db.Save(2, kKindGroup, &group), 1);
    ASSERT_EQ(m_backend->saves.size(), 3u);
    EXPECT_EQ(m_backend->saves[0].action, 0);
    EXPECT_EQ(m_backend->saves[1].action, 1);
    EXPECT_EQ(m_backend->saves[1].name, "t");
    EXPECT_EQ(m_backend->saves[2].kind, kKindGroup);

    // Refused before reaching the writer: no item, wrong kind, unknown action.
    EXPECT_EQ(m_db.Save(0, kKindRecord, nullptr), 0);
    EXPECT_EQ(m_db.Save(0, kKindType, &record), 0);
    EXPECT_EQ(m_db.Save(3, kKindRecord, &record), 0);
    EXPECT_EQ(m_backend->saves.size(), 3u);

    // A rejected save returns 0 without a notice; only a service error makes the notice.
    m_backend->groupStatus = Status::Rejected;
    EXPECT_EQ(m_db.Save(0, kKindGroup, &group), 0);
    EXPECT_TRUE(m_backend->notices.empty());
    m_backend->recordStatus = Status::ServiceError;
    EXPECT_EQ(m_db.Save(1, kKindRecord, &record), 0);
    EXPECT_EQ(m_backend->notices, std::vector<int>{4444});
}

TEST_F(DatabaseTest, DeleteTypeAndGroupInMemory) {
    ASSERT_EQ(m_db.Load(), CDatabaseObj::kLoadOk);
    CTypeItem* web = static_cast<CTypeItem*>(m_db.GetTypes().FindByName("Web"));
    CCategoryItem* shared = m_db.GetGroups().FindGroup(m_db.GetGroups().GetIDAt(0));
    ASSERT_NE(web, nullptr);
    CRecord* other = static_cast<CRecord*>(m_db.GetRecords().Add(CRecordList::CreateItem()));
    other->SetField(0, "kept");
    other->SetID(CUID::FromText("3000000000000003"));
    // Gives the first loaded record an ID so it can still be found after deletion.
    CRecord* first = m_db.GetRecords().GetMatchingAt(CUID::Wildcard(), CUID::Wildcard(), 0);
    first->SetID(CUID::FromText("3000000000000001"));

    // Records in the fake all carry the first type by name ("Bank"), so "Web" has none.
    CTypeItem* bank = static_cast<CTypeItem*>(m_db.GetTypes().FindByName("bank"));
    // "Web" has no records, so all three live records stay: the two loaded and "kept".
    m_db.DeleteTypeInMemory(web);
    EXPECT_TRUE(web->IsDeleted());
    EXPECT_EQ(m_db.GetRecords().CountMatching(CUID::Wildcard(), CUID::Wildcard()), 3u);

    m_db.DeleteTypeInMemory(bank);
    EXPECT_TRUE(bank->IsDeleted() && bank->IsModified());
    // Deleting "Bank" marks its two records deleted but keeps them in the list, findable by ID.
    // Only the untyped "kept" stays live.
    EXPECT_EQ(m_db.GetRecords().CountMatching(CUID::Wildcard(), CUID::Wildcard()), 1u);
    EXPECT_EQ(m_db.GetRecords().FindByID(first->GetID()), first);
    EXPECT_TRUE(first->IsDeleted());
    EXPECT_FALSE(other->IsDeleted());

    other->SetGroupID(shared->GetID());
    // Deleting the group takes the record moved into it. Null type or group is ignored.
    m_db.DeleteGroupInMemory(shared);
    m_db.DeleteGroupInMemory(nullptr);
    m_db.DeleteTypeInMemory(nullptr);
    EXPECT_TRUE(shared->IsDeleted());
    EXPECT_TRUE(other->IsDeleted());
    EXPECT_EQ(m_db.GetRecords().CountMatching(CUID::Wildcard(), CUID::Wildcard()), 0u);
}

TEST_F(DatabaseTest, DeletingATypeOrGroupReportsEachLiveRecordItTakes) {
    ASSERT_EQ(m_db.Load(), CDatabaseObj::kLoadOk);
    std::vector<std::string> reported;
    m_db.SetRecordDeletedHandler(
        [&](const CRecord& record) { reported.push_back(record.GetField(3)); });
    CRecord* first = m_db.GetRecords().GetMatchingAt(CUID::Wildcard(), CUID::Wildcard(), 0);
    // A record already marked deleted is not reported again when its type is deleted.
    m_db.GetRecords().MarkDeleted(first);

    m_db.DeleteTypeInMemory(static_cast<CTypeItem*>(m_db.GetTypes().FindByName("Bank")));
    EXPECT_EQ(reported, std::vector<std::string>{"two"});

    CRecord* kept = static_cast<CRecord*>(m_db.GetRecords().Add(CRecordList::CreateItem()));
    kept->SetField(3, "grouped");
    CCategoryItem* shared = m_db.GetGroups().FindGroup(m_db.GetGroups().GetIDAt(0));
    kept->SetGroupID(shared->GetID());
    m_db.DeleteGroupInMemory(shared);
    EXPECT_EQ(reported, (std::vector<std::string>{"two", "grouped"}));
}

// The type name followed by 10 + extra values "v1", "v2" and so on. For example, extra -7 gives
// only v1 to v3.
std::vector<std::string> Row(const char* typeName, int extra) {
    std::vector<std::string> values{typeName};
    for (int i = 1; i <= 10 + extra; ++i)
        values.push_back("v" + std::to_string(i));
    return values;
}

TEST_F(DatabaseTest, ImportedRecordFieldsAndNote) {
    struct Case {
        int extra;
        const char* note;
    };
    // Values up to the tenth fill the fields, and each one after that becomes a note line joined
    // with CR LF. So extra 2 gives "v11\r\nv12", and -7 leaves field 10 empty.
    const Case cases[] = {
        {-7, ""},
        {0, ""},
        {1, "v11"},
        {2, "v11\r\nv12"},
        {12, "v11\r\nv12\r\nv13\r\nv14\r\nv15\r\nv16\r\nv17\r\nv18\r\nv19\r\nv20\r\nv21\r\nv22"},
    };
    for (const Case& c : cases) {
        CRecord* record = m_db.AddImportedRecord(Row("", c.extra), 0, {}, CUID(), 31, 0, 0, {});
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->GetField(0), "v1");
        EXPECT_EQ(record->GetField(9), c.extra < 0 ? "" : "v10");
        EXPECT_EQ(record->GetNote(), c.note) << c.extra;
    }

    // Empty extra values are left out; a trailing one leaves the separator of the value before.
    std::vector<std::string> values = Row("", 0);
    values.insert(values.end(), {"a", "", "b", ""});
    CRecord* record = m_db.AddImportedRecord(values, 0, {}, CUID(), 31, 0, 0, {});
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetNote(), "a\r\nb\r\n");
}

TEST_F(DatabaseTest, ImportCreatesTheTypeOnceAndFillsTheRecord) {
    const CUID group = CUID::FromText("2000000000000005");
    // Arguments used here: record masks 0x0004, custom title "SSID", the group, record icon 0,
    // type icon 44, type masks 0x0002, and type field names. The created type takes the backend's
    // ID, gets only the given field names, and the record with icon 0 takes the type's icon.
    CRecord* first = m_db.AddImportedRecord(Row("Wifi", 0), 0x0004, {"SSID"}, group, 0, 44, 0x0002,
                                            {"Network", "Key"});
    ASSERT_NE(first, nullptr);
    CTypeItem* wifi = static_cast<CTypeItem*>(m_db.GetTypes().FindByName("wifi"));
    ASSERT_NE(wifi, nullptr);
    EXPECT_EQ(wifi->GetID(), CUID::FromText("7000000000000007"));
    EXPECT_EQ(wifi->GetField(0), "Network");
    EXPECT_EQ(wifi->GetField(2), "");
    EXPECT_EQ(wifi->GetIcon(), 44);
    EXPECT_EQ(wifi->GetMasks(), 0x0002);

    EXPECT_EQ(first->GetTypeID(), wifi->GetID());
    EXPECT_EQ(first->GetGroupID(), group);
    EXPECT_EQ(first->GetIcon(), 44);
    EXPECT_EQ(first->GetMasks(), 0x0004);
    EXPECT_EQ(first->GetCustomTitle(0), "SSID");
    EXPECT_FALSE(first->GetID().IsNull());
    EXPECT_TRUE(first->IsModified());
    EXPECT_TRUE(first->HasCustomFields());
    EXPECT_TRUE(m_db.GetRecords().Contains(first));

    // A second row of the same type (any case) reuses it; icon 255 also means the type's icon.
    CRecord* second = m_db.AddImportedRecord(Row("WIFI", 0), 0x0002, {}, group, 255, 0, 0, {});
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetTypeID(), wifi->GetID());
    EXPECT_EQ(second->GetIcon(), 44);
    EXPECT_FALSE(second->HasCustomFields());
    EXPECT_EQ(m_db.GetTypes().GetCount(), 1u);

    // A record icon of its own is kept; no type name means no type.
    CRecord* plain = m_db.AddImportedRecord(Row("", 0), 0, {}, group, 9, 44, 0, {});
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->GetTypeID().IsNull());
    EXPECT_EQ(plain->GetIcon(), 9);

    // Three imports but only one type save: the type was created once and reused.
    int typeSaves = 0;
    for (const auto& save : m_backend->saves)
        typeSaves += save.kind == kKindType;
    EXPECT_EQ(typeSaves, 1);
}

TEST_F(DatabaseTest, ImportedTypeDefaultsWhenNothingIsGiven) {
    ASSERT_NE(m_db.AddImportedRecord(Row("Misc", 0), 0, {}, CUID(), 0, 0, 0, {}), nullptr);
    const CTypeItem* misc = static_cast<CTypeItem*>(m_db.GetTypes().FindByName("Misc"));
    ASSERT_NE(misc, nullptr);
    // Without field names, the type gets the default names, for example "Field 1" and "Date Mod"
    // for the tenth.
    EXPECT_EQ(misc->GetField(0), "Field 1");
    EXPECT_EQ(misc->GetField(9), "Date Mod");
    EXPECT_EQ(misc->GetIcon(), CBaseItem::kDefaultIcon);
    EXPECT_EQ(misc->GetMasks(), 0);
}

TEST_F(DatabaseTest, FailedImportSavesLeaveNothingBehind) {
    // A rejected type save adds neither the type nor the record.
    m_backend->typeStatus = Status::Rejected;
    EXPECT_EQ(m_db.AddImportedRecord(Row("New", 0), 0, {}, CUID(), 0, 0, 0, {}), nullptr);
    EXPECT_TRUE(m_db.GetTypes().IsEmpty());
    EXPECT_TRUE(m_db.GetRecords().IsEmpty());

    m_backend->typeStatus = Status::Ok;
    // Once the type is saved, it stays even though the record save fails with a notice.
    m_backend->recordStatus = Status::ServiceError;
    EXPECT_EQ(m_db.AddImportedRecord(Row("New", 0), 0, {}, CUID(), 0, 0, 0, {}), nullptr);
    EXPECT_EQ(m_db.GetTypes().GetCount(), 1u);
    EXPECT_TRUE(m_db.GetRecords().IsEmpty());
    EXPECT_EQ(m_backend->notices, std::vector<int>{4444});
}

TEST_F(DatabaseTest, ViewCountAndLockFlag) {
    CRecord record;
    m_db.IncrementViewCount(&record);
    m_db.IncrementViewCount(&record);
    // A null record is ignored, so the count stays 2.
    m_db.IncrementViewCount(nullptr);
    EXPECT_EQ(record.GetViewCount(), 2u);
    EXPECT_FALSE(m_db.IsLocked());
    m_db.SetLocked();
    EXPECT_TRUE(m_db.IsLocked());
    m_db.ClearLocked();
    EXPECT_FALSE(m_db.IsLocked());
}

} // namespace
} // namespace cofferly
