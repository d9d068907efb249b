/*
 * Test doubles for the exchange engine's interfaces: a vault backend, a UI, a record view and an
 * attachment store, plus a helper for per-test temporary folders. Each double records the calls it
 * gets in public fields that tests set up beforehand and check afterwards. The loaders return Ok
 * without touching their lists, while the others count calls, hand out queued answers and keep
 * what they receive.
 */
#pragma once

#include "core/exchange/ExchangeUi.h"
#include "core/model/CCategoryItem.h"
#include "core/model/CDatabaseObj.h"
#include "core/model/CRecord.h"
#include "core/model/CTypeItem.h"
#include "core/model/IVaultBackend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace cofferly::engine_test {

// A vault that keeps everything in memory and accepts every write unless told otherwise.
class LocalBackend : public IVaultBackend {
public:
    std::string GetMasterPassword() const override { return {}; }
    void SetVaultKey(const std::string&) override {}
    Status LoadTypes(CTypesList&) override { return Status::Ok; }
    Status LoadGroups(CCategoryList&) override { return Status::Ok; }
    Status LoadRecords(CRecordList&, const CTypesList&) override { return Status::Ok; }
    // Each record save is counted and answered with recordStatus, which a test can set to another
    // status.
    Status SaveRecord(Action, CRecord&, const CTypesList&) override {
        ++recordSaves;
        return recordStatus;
    }
    Status SaveType(Action, CTypeItem&) override { return Status::Ok; }
    // Only deletes are counted, but every action returns groupStatus.
    Status SaveGroup(Action action, CCategoryItem&) override {
        if (action == kDelete)
            ++groupDeletes;
        return groupStatus;
    }
    void NotifyServiceError(int) override {}

    Status recordStatus = Status::Ok;
    Status groupStatus = Status::Ok;
    // Atomic, so calls from several threads count without a data race; groupDeletes is a plain
    // int.
    std::atomic<int> recordSaves = 0;
    int groupDeletes = 0;
};

class FakeUi : public IExchangeUi {
public:
    // Appended under m_mutex, so messages from concurrent calls are not lost.
    void ShowMessage(const std::string& text, MessageIcon) override {
        std::lock_guard lock(m_mutex);
        messages.push_back(text);
    }
    // Each prompt is counted and queued passwords are handed out in order. An empty queue returns
    // false and leaves password as it was.
    bool AskImportPassword(std::string& password) override {
        ++passwordPrompts;
        if (passwords.empty())
            return false;
        password = passwords.front();
        passwords.pop_front();
        return true;
    }
    void StartProgress() override { ++progressStarts; }
    void ShowProgress() override {}
    void FinishProgress() override { ++progressFinishes; }

    std::vector<std::string> messages;
    std::deque<std::string> passwords;
    int passwordPrompts = 0;
    std::atomic<int> progressStarts = 0;
    std::atomic<int> progressFinishes = 0;

private:
    std::mutex m_mutex;
};

class FakeView : public IExchangeView {
public:
    CUID GetCurrentGroupID() const override { return groupID; }
    void ImportStarting() override { ++starts; }
    // Each batch counts as one hand-over; the pointers are stored as given, not copied or deleted.
    void AddImportedRecords(const std::vector<CRecord*>& records) override {
        ++handOvers;
        received.insert(received.end(), records.begin(), records.end());
    }
    void ClearRecordList() override { ++clears; }
    // Selected returns selected; any other scope returns shown.
    std::vector<CRecord*> GetScopeRecords(ExportScope scope) override {
        return scope == ExportScope::Selected ? selected : shown;
    }

    CUID groupID;
    std::vector<CRecord*> received;
    std::vector<CRecord*> shown;
    std::vector<CRecord*> selected;
    int starts = 0;
    int handOvers = 0;
    int clears = 0;
};

// Attachment contents by record id; uploads are kept by attachment name.
class FakeStore : public IAttachmentStore {
public:
    // Looks up by the record's id text; an unknown id returns false and leaves contents unchanged.
    bool Download(const CRecord& record, std::string& contents) override {
        const auto it = server.find(record.GetID().ToText());
        if (it == server.end())
            return false;
        contents = it->second;
        return true;
    }
    bool Upload(const CRecord& record, const std::string& contents) override {
        // Keyed as "name|key" and kept in call order, duplicates included; every upload succeeds.
        uploads.emplace_back(record.GetAttachmentName() + "|" + record.GetAttachmentKey(),
                             contents);
        return true;
    }

    std::map<std::string, std::string> server;
    std::vector<std::pair<std::string, std::string>> uploads;
};

// A fresh temporary folder per test, removed afterwards.
inline std::filesystem::path MakeTempDir(const std::string& name) {
    // The folder is temp/cofferly_<name>/<suite>_<test>. Parameterized gtest names contain '/',
    // which is replaced so the name stays a single path part.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string unique = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : unique) {
        if (c == '/')
            c = '_';
    }
    const auto dir = std::filesystem::temp_directory_path() / ("cofferly_" + name) / unique;
    // Cleared first, so leftovers from an earlier run do not leak into this test.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace cofferly::engine_test
