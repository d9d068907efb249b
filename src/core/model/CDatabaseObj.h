#pragma once

#include "core/model/CCategoryList.h"
#include "core/model/CRecordList.h"
#include "core/model/CTypesList.h"
#include "core/model/IVaultBackend.h"
#include "core/platform/CNamedMutex.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cofferly {

// The vault in memory: the types, records and groups of the signed-in company. Loads them in a
// fixed order under the named vault mutex and is the one place through which items reach the
// server.
//
// Threads: the object has no lock of its own. At any moment either the GUI thread or one worker
// (reload, import, record deletion, backup) owns it. Before a worker starts, the windows drop
// every pointer into the lists (their models are reset and read nothing); they read again only
// after the worker has finished and handed the vault back, and then rebuild from the lists.
// Short workers that only report to the server (the viewed report) copy what they need first.
class CDatabaseObj {
public:
    static constexpr const char* kMutexName = "CofferlyDatabaseMutex";
    static constexpr std::chrono::milliseconds kMutexTimeout{10000};

    // Results of Load.
    static constexpr int kLoadOk = 0;
    static constexpr int kLoadMutexTimeout = -1;
    // No service connection was installed, so nothing could be read.
    static constexpr int kLoadNoBackend = -2;
    static constexpr int kServiceError = 4444;

    CDatabaseObj();
    // Another mutex name or waiting limit, for tests and tools that must not touch the
    // application's own mutex.
    CDatabaseObj(std::string mutexName, std::chrono::milliseconds mutexTimeout);
    CDatabaseObj(const CDatabaseObj&) = delete;
    CDatabaseObj& operator=(const CDatabaseObj&) = delete;
    ~CDatabaseObj();

    // The service connection Load and Save go through.
    void SetBackend(std::shared_ptr<IVaultBackend> backend) { m_backend = std::move(backend); }
    const std::shared_ptr<IVaultBackend>& GetBackend() const { return m_backend; }

    // Deletes all records, types and groups; returns 0.
    int Clear();
    // 0 on success, -1 when the vault mutex was not obtained within the limit (lists empty),
    // 4444 when a reply could not be read (after the service notice), -2 without a backend.
    int Load();
    // action 0 new, 1 edited, 2 delete; kind 0 record, 1 type, 2 group. Non-zero on success;
    // 0 for a null item, an item of another kind, a refusal, a service error (after the notice)
    // or no backend.
    int Save(int action, int kind, CBaseItem* item);

    // Marks the type's records deleted, then the type.
    void DeleteTypeInMemory(CTypeItem* type);
    // Marks the group's records deleted, then the group.
    void DeleteGroupInMemory(CCategoryItem* group);
    // Called with every record that deleting its type or group takes with it, so the smart lists
    // (which this layer cannot reach) drop it too; runs on the deleting thread.
    void SetRecordDeletedHandler(std::function<void(const CRecord&)> handler) {
        m_recordDeleted = std::move(handler);
    }

    // Builds, saves and adds one imported record; values holds the type name first, then the
    // field values, then note parts. Creates (and saves) the type when no type has that name.
    // Null when the type or the record could not be saved.
    CRecord* AddImportedRecord(std::vector<std::string> values, std::uint16_t masks,
                               const std::vector<std::string>& customTitles, const CUID& groupID,
                               std::uint16_t icon, std::uint16_t typeIcon, std::uint16_t typeMasks,
                               const std::vector<std::string>& fieldNames);

    void IncrementViewCount(CRecord* record);

    void SetLocked() { m_locked = true; }
    void ClearLocked() { m_locked = false; }
    bool IsLocked() const { return m_locked; }

    // The company key copied at the last load, kept whole (a longer key is not cut to the old
    // 40-byte buffer); empty when the vault is not encrypted. Wiped before every load and on
    // destruction.
    const std::string& GetMasterKey() const { return m_masterKey; }

    CTypesList& GetTypes() { return m_types; }
    const CTypesList& GetTypes() const { return m_types; }
    CRecordList& GetRecords() { return m_records; }
    const CRecordList& GetRecords() const { return m_records; }
    CCategoryList& GetGroups() { return m_groups; }
    const CCategoryList& GetGroups() const { return m_groups; }

private:
    int LoadLists(IVaultBackend& backend);
    // Marks the records that match deleted and reports those that were live.
    void DeleteRecordsInMemory(const std::function<bool(const CRecord&)>& matches);
    // Takes the key, wiping the previous one and the passed copy.
    void SetMasterKey(std::string key);
    void WipeMasterKey();

    std::string m_masterKey;
    CTypesList m_types;
    CRecordList m_records;
    CCategoryList m_groups;
    bool m_locked = false;
    CNamedMutex m_mutex;
    std::chrono::milliseconds m_mutexTimeout;
    std::shared_ptr<IVaultBackend> m_backend;
    std::function<void(const CRecord&)> m_recordDeleted;
};

} // namespace cofferly
