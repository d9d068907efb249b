#pragma once

#include "core/search/CSmartType.h"
#include "core/search/ISmartListSource.h"

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace cofferly {

class CRecord;
class CRecordList;

// The four smart lists of the signed-in user, filled from the server on first use and kept up
// to date as records are added, modified, viewed and deleted. The record-viewed worker and the
// user-interface thread call it at the same time: one lock guards the lists and the view counts
// they compare, and no server call or service notice is made while it is held.
class CSmartTypesMgr {
public:
    static constexpr int kServiceError = 4444;

    // records must outlive the manager (a reload releases the manager before it clears them).
    CSmartTypesMgr(const CRecordList& records, std::shared_ptr<ISmartListSource> source);
    CSmartTypesMgr(const CSmartTypesMgr&) = delete;
    CSmartTypesMgr& operator=(const CSmartTypesMgr&) = delete;

    // Each takes the record concerned; a null record does nothing.
    void RecordAdded(CRecord* record);
    void RecordModified(CRecord* record);
    // Enters the record in the recently-viewed list (reporting the view once that list is
    // loaded), then in the most-viewed list.
    void RecordViewed(CRecord* record);
    // Takes the record out of every list.
    void RecordDeleted(const CRecord* record);
    // Raises the record's in-memory view count under the lock the most-viewed rule reads it
    // under; the main view raises counts through here while a viewed worker may be running.
    void IncrementViewCount(CRecord* record);

    // The list's records in order, fetching the list first if it is not loaded; empty for an
    // unknown kind.
    std::vector<CRecord*> GetContents(int kind);
    std::size_t GetCount(int kind);

    // The process-wide manager, created by the installed factory on first use; null while no
    // factory is installed (no vault is open).
    static std::shared_ptr<CSmartTypesMgr> Instance();
    // Drops the process-wide manager (vault reload, main view closed); holders keep theirs alive
    // and the next Instance() builds a fresh one whose lists are fetched again.
    static void Release();
    using Factory = std::function<std::shared_ptr<CSmartTypesMgr>()>;
    // Installs how the manager is built (the application binds it to its vault and connector;
    // tests bind a fake source). Releases the current manager. The factory runs under the
    // process-wide lock and must not call Instance().
    static void SetFactory(Factory factory);

private:
    bool IsKnownKind(int kind) const { return kind >= 0 && kind < SmartKind::kCount; }
    void EnsureLoaded(int kind);

    std::mutex m_mutex;
    // Indexed by kind.
    std::array<std::unique_ptr<CSmartType>, SmartKind::kCount> m_lists;
    const CRecordList& m_records;
    std::shared_ptr<ISmartListSource> m_source;
};

} // namespace cofferly
