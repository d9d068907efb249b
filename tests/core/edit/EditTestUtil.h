/*
 * Supplies test doubles for the editing code and a small vault built on them. FakeBackend logs
 * each save and answers with a status the test chooses. FakeAttachments logs each call and
 * succeeds or fails on a single switch. DemoVault wires its FakeBackend into a CDatabaseObj and
 * fills it with two types, three groups and two users. Tests then add records and read
 * backend->calls to see which writes were attempted.
 */
#pragma once

#include "core/edit/RecordAttachments.h"
#include "core/model/CDatabaseObj.h"
#include "core/model/CUserItem.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace cofferly::test {

// Records every write and answers with a status the test sets; the n-th record write can be made
// to fail.
class FakeBackend : public IVaultBackend {
public:
    struct Call {
        Action action;
        // One of kKindRecord, kKindType or kKindGroup, set by the Save method that logged the
        // call.
        int kind;
        std::string text; // field 1 of a record, the name of a type or group
    };

    std::string GetMasterPassword() const override { return {}; }
    void SetVaultKey(const std::string&) override {}
    // The loads succeed without filling anything, so the vault holds only what a test inserts.
    Status LoadTypes(CTypesList&) override { return Status::Ok; }
    Status LoadGroups(CCategoryList&) override { return Status::Ok; }
    Status LoadRecords(CRecordList&, const CTypesList&) override { return Status::Ok; }
    Status SaveRecord(Action action, CRecord& record, const CTypesList&) override {
        calls.push_back({action, kKindRecord, record.GetField(0)});
        return Answer();
    }
    Status SaveType(Action action, CTypeItem& type) override {
        calls.push_back({action, kKindType, type.GetName()});
        // A new type gets an ID only when status is Ok; failAt is not consulted for this step.
        if (action == kSaveNew && status == Status::Ok)
            type.SetID(CUID::Generate());
        return Answer();
    }
    Status SaveGroup(Action action, CCategoryItem& group) override {
        calls.push_back({action, kKindGroup, group.GetName()});
        return Answer();
    }
    void NotifyServiceError(int code) override { notices.push_back(code); }

    Status status = Status::Ok;
    // The 1-based write that is refused; 0 for none.
    std::size_t failAt = 0;
    std::vector<Call> calls;
    std::vector<int> notices;

private:
    // Each Save logs its call before Answer runs, so calls.size() is the 1-based number of this
    // write, counted over records, types and groups together. With failAt 2, the second save of
    // any kind is Rejected and every other save returns status.
    Status Answer() const {
        if (failAt != 0 && calls.size() == failAt)
            return Status::Rejected;
        return status;
    }
};

class FakeAttachments : public IRecordAttachments {
public:
    bool Upload(CRecord& record, const std::filesystem::path& path,
                const std::string& keyText) override {
        // The call is logged before the success check, so refused attempts show in the logs too.
        // On success, the record takes the file's bare name and the given key.
        uploads.push_back({record.GetID(), path, keyText});
        if (!succeed)
            return false;
        record.SetAttachmentName(path.filename().string());
        record.SetAttachmentKey(keyText);
        return true;
    }
    bool Copy(const CUID& source, const CUID& target) override {
        copies.push_back({source, target});
        return succeed;
    }
    bool Remove(CRecord& record) override {
        removals.push_back(record.GetID());
        if (!succeed)
            return false;
        record.SetAttachmentName({});
        record.SetAttachmentKey({});
        return true;
    }

    struct UploadCall {
        CUID record;
        std::filesystem::path path;
        std::string key;
    };
    bool succeed = true;
    std::vector<UploadCall> uploads;
    std::vector<std::pair<CUID, CUID>> copies;
    std::vector<CUID> removals;
};

// The demo company in small: a web-login type and a bank type, two groups (Shared, Team) where
// the user's own word decides and a finance group whose word (add only) prevails.
struct DemoVault {
    // SetBackend hands the database the same shared FakeBackend that tests read through backend.
    DemoVault() : database("cofferly-edit-test", std::chrono::milliseconds(100)) {
        database.SetBackend(backend);

        auto web = CTypesList::CreateItem();
        web->SetName("Web Login");
        web->SetFieldNames({"User Name", "Password", "URL"});
        web->SetMasks(0x0002);
        web->SetIcon(12);
        // Insert returns the stored item, which stays in the database's type list for as long as
        // this DemoVault lives.
        webType = static_cast<CTypeItem*>(database.GetTypes().Insert(std::move(web)));

        auto bank = CTypesList::CreateItem();
        bank->SetName("Bank Account");
        bank->SetFieldNames({"Bank", "Account Number", "PIN", "Expiry Date"});
        bank->SetMasks(0x0006);
        bankType = static_cast<CTypeItem*>(database.GetTypes().Insert(std::move(bank)));

        auto sharedGroup = CCategoryList::CreateItem();
        sharedGroup->SetName("Shared");
        shared = static_cast<CCategoryItem*>(database.GetGroups().Insert(std::move(sharedGroup)));

        auto teamGroup = CCategoryList::CreateItem();
        teamGroup->SetName("Team");
        team = static_cast<CCategoryItem*>(database.GetGroups().Insert(std::move(teamGroup)));

        auto financeGroup = CCategoryList::CreateItem();
        financeGroup->SetName("Finance");
        // Finance's record permission is 1 and prevails over a user's own record permission. The
        // menu test relies on this to enable Finance for bob.
        financeGroup->SetRecordPermission(1);
        financeGroup->SetGroupPermissionPrevails(true);
        finance = static_cast<CCategoryItem*>(database.GetGroups().Insert(std::move(financeGroup)));

        alice.SetUserName("alice");
        alice.SetRecordPermission(7);
        alice.SetTypePermission(7);
        alice.SetGroupPermission(7);
        bob.SetUserName("bob");
        // Bob sets only a record permission of 2, while alice holds 7 for records, types and
        // groups.
        bob.SetRecordPermission(2);
    }

    CRecord* AddRecord(const CTypeItem* type, const CCategoryItem* group, std::string field1) {
        auto record = CRecordList::CreateItem();
        record->SetType(type);
        record->SetGroupID(group->GetID());
        record->SetID(CUID::Generate());
        record->SetField(0, std::move(field1));
        // Field 9 starts with a fixed text, so tests can see whether an attachment command
        // restamps it.
        record->SetField(9, "March 05, 2012");
        return static_cast<CRecord*>(database.GetRecords().Add(std::move(record)));
    }

    std::shared_ptr<FakeBackend> backend = std::make_shared<FakeBackend>();
    CDatabaseObj database;
    CTypeItem* webType = nullptr;
    CTypeItem* bankType = nullptr;
    CCategoryItem* shared = nullptr;
    CCategoryItem* team = nullptr;
    CCategoryItem* finance = nullptr;
    CUserItem alice;
    CUserItem bob;
};

} // namespace cofferly::test
