/*
 * Keeps the four smart lists behind one mutex and fills each one lazily from the source the first
 * time its contents or count are asked for. Record events add to the lists or remove from them
 * under the lock, while server calls and error notices are made outside it. A process-wide holder,
 * guarded by its own mutex, builds the shared manager from the installed factory on the first
 * Instance() call. Release or SetFactory drops it.
 */
#include "core/search/CSmartTypesMgr.h"

#include "core/model/CRecord.h"
#include "core/model/CRecordList.h"
#include "core/search/CMostViewed.h"

namespace cofferly {

namespace {

struct ProcessManager {
    std::mutex mutex;
    CSmartTypesMgr::Factory factory;
    std::shared_ptr<CSmartTypesMgr> instance;
};

// A function-local static, so the holder is built on first use, thread-safely, whatever the order
// of static initialisation.
ProcessManager& Process() {
    static ProcessManager process;
    return process;
}

} // namespace

CSmartTypesMgr::CSmartTypesMgr(const CRecordList& records, std::shared_ptr<ISmartListSource> source)
    : m_records(records), m_source(std::move(source)) {
    // Built in the server's order of creation: added, viewed, modified, most viewed.
    m_lists[SmartKind::RecentlyAdded] = std::make_unique<CSmartType>(SmartKind::RecentlyAdded);
    m_lists[SmartKind::RecentlyViewed] = std::make_unique<CSmartType>(SmartKind::RecentlyViewed);
    m_lists[SmartKind::RecentlyModified] =
        std::make_unique<CSmartType>(SmartKind::RecentlyModified);
    // This slot is a CMostViewed. Add is virtual, so adds to this list go through that type's
    // override if it has one.
    m_lists[SmartKind::MostViewed] = std::make_unique<CMostViewed>();
}

void CSmartTypesMgr::RecordAdded(CRecord* record) {
    if (record == nullptr)
        return;
    std::lock_guard lock(m_mutex);
    m_lists[SmartKind::RecentlyAdded]->Add(record);
}

void CSmartTypesMgr::RecordModified(CRecord* record) {
    if (record == nullptr)
        return;
    std::lock_guard lock(m_mutex);
    m_lists[SmartKind::RecentlyModified]->Add(record);
}

void CSmartTypesMgr::RecordViewed(CRecord* record) {
    if (record == nullptr)
        return;
    bool report = false;
    {
        std::lock_guard lock(m_mutex);
        CSmartType& viewed = *m_lists[SmartKind::RecentlyViewed];
        // A view is reported only when the record newly entered the list and the list is loaded. A
        // record already listed, or a view before the first fetch, is not sent.
        report = viewed.Add(record) && viewed.ReportsAdditions();
    }
    // The report may block on the network and its failure notice is sent synchronously to the
    // main window, whose thread may be waiting for the lock; so both happen without it.
    if (report && m_source &&
        m_source->RecordViewed(record->GetID()) == ISmartListSource::Status::ServiceError)
        m_source->NotifyServiceError(kServiceError);
    // The lock is taken again for the most-viewed add, so another thread may change the lists
    // between the two adds.
    std::lock_guard lock(m_mutex);
    m_lists[SmartKind::MostViewed]->Add(record);
}

void CSmartTypesMgr::RecordDeleted(const CRecord* record) {
    if (record == nullptr)
        return;
    std::lock_guard lock(m_mutex);
    for (const auto& list : m_lists)
        list->Remove(*record);
}

void CSmartTypesMgr::IncrementViewCount(CRecord* record) {
    if (record == nullptr)
        return;
    std::lock_guard lock(m_mutex);
    record->SetViewCount(record->GetViewCount() + 1);
}

void CSmartTypesMgr::EnsureLoaded(int kind) {
    {
        std::lock_guard lock(m_mutex);
        if (m_lists[kind]->IsLoaded())
            return;
    }
    // Fetched without the lock (see RecordViewed); should two threads fetch at once, the first
    // to finish fills the list and the other's answer is dropped.
    std::vector<CUID> recordIDs;
    bool failed = false;
    if (m_source) {
        failed = m_source->GetSmartList(kind, recordIDs) == ISmartListSource::Status::ServiceError;
        // A failed fetch still loads the list, empty, so later calls do not fetch it again. The
        // notice is sent only after the lock is released.
        if (failed)
            recordIDs.clear();
    }
    {
        std::lock_guard lock(m_mutex);
        if (!m_lists[kind]->IsLoaded())
            m_lists[kind]->Load(recordIDs, m_records);
    }
    if (failed)
        m_source->NotifyServiceError(kServiceError);
}

std::vector<CRecord*> CSmartTypesMgr::GetContents(int kind) {
    std::vector<CRecord*> contents;
    if (!IsKnownKind(kind))
        return contents;
    EnsureLoaded(kind);
    std::lock_guard lock(m_mutex);
    m_lists[kind]->AppendTo(contents);
    return contents;
}

std::size_t CSmartTypesMgr::GetCount(int kind) {
    if (!IsKnownKind(kind))
        return 0;
    EnsureLoaded(kind);
    std::lock_guard lock(m_mutex);
    return m_lists[kind]->GetCount();
}

std::shared_ptr<CSmartTypesMgr> CSmartTypesMgr::Instance() {
    ProcessManager& process = Process();
    std::lock_guard lock(process.mutex);
    if (!process.instance && process.factory)
        process.instance = process.factory();
    return process.instance;
}

void CSmartTypesMgr::Release() {
    std::shared_ptr<CSmartTypesMgr> released;
    ProcessManager& process = Process();
    std::lock_guard lock(process.mutex);
    // The instance moves into a local declared before the lock_guard, so it is destroyed after the
    // lock is released. The manager's destructor therefore never runs under the process lock.
    released.swap(process.instance);
}

void CSmartTypesMgr::SetFactory(Factory factory) {
    std::shared_ptr<CSmartTypesMgr> released;
    ProcessManager& process = Process();
    std::lock_guard lock(process.mutex);
    process.factory = std::move(factory);
    released.swap(process.instance);
}

} // namespace cofferly
