/*
 * Carries out the dedupe command in two stages. PlanDedupe checks the permission and the live
 * record count, then runs the duplicate search to decide what the user is shown. Once the user
 * confirms, CDuplicateDeleter deletes the listed records. Server deletion and the removal notice
 * reach the deleter as callbacks, and DeleteThrough and NotifySmartTypes build the usual ones. All
 * feedback to the user goes through the view interface.
 */
#include "core/search/CDuplicateDeleter.h"

#include "core/model/CDatabaseObj.h"
#include "core/model/Permissions.h"
#include "core/resources/StringTable.h"
#include "core/search/CDuplicateFinder.h"
#include "core/search/CSmartTypesMgr.h"

#include <cstdio>

namespace cofferly {

namespace {

// This is the resource number of the text shown when a deletion fails.
constexpr unsigned kOperationFailedString = 211;

} // namespace

DedupePlan PlanDedupe(const CUserItem& user, const CRecordList& records) {
    DedupePlan plan;
    const GateResult gate = CheckGate(Gate::Dedupe, user);
    if (!gate.allowed) {
        plan.outcome = DedupePlan::Outcome::NoPermission;
        plan.message = std::string(gate.message);
        return plan;
    }
    // With the wildcard for both type and group, the count is not narrowed by type or group. A
    // single record, or none, cannot repeat anything, so the plan ends here without a message.
    if (records.CountMatching(CUID::Wildcard(), CUID::Wildcard()) <= 1) {
        plan.outcome = DedupePlan::Outcome::TooFewRecords;
        return plan;
    }
    plan.duplicates = CDuplicateFinder::FindDuplicates(records);
    if (plan.duplicates.empty()) {
        plan.outcome = DedupePlan::Outcome::NoDuplicates;
        plan.message = std::string(kNoDuplicatesText);
        return plan;
    }
    plan.outcome = DedupePlan::Outcome::Found;
    // The fixed part of the prompt is about 61 characters, so a count of up to 20 digits still
    // fits; snprintf truncates rather than overruns the buffer.
    char prompt[96];
    std::snprintf(prompt, sizeof prompt,
                  "%zu duplicate item(s) found. Do you want to delete these item(s)?",
                  plan.duplicates.size());
    plan.message = prompt;
    return plan;
}

CDuplicateDeleter::CDuplicateDeleter(DeleteRecord deleteRecord, RecordRemoved recordRemoved,
                                     IDedupeDeletionView& view)
    : m_deleteRecord(std::move(deleteRecord)), m_recordRemoved(std::move(recordRemoved)),
      m_view(view) {}

CDuplicateDeleter::DeleteRecord CDuplicateDeleter::DeleteThrough(CDatabaseObj& database) {
    // The database is captured by reference, so the returned callback must not outlive it. A
    // non-zero return from Save is taken as success.
    return [&database](CRecord& record) {
        return database.Save(IVaultBackend::kDelete, kKindRecord, &record) != 0;
    };
}

CDuplicateDeleter::RecordRemoved CDuplicateDeleter::NotifySmartTypes() {
    return [](const CRecord& record) {
        // The manager is looked up on each call, so a removal is announced only while a manager
        // exists.
        if (const std::shared_ptr<CSmartTypesMgr> manager = CSmartTypesMgr::Instance())
            manager->RecordDeleted(&record);
    };
}

DedupeDeletionResult CDuplicateDeleter::Run(const std::vector<CRecord*>& duplicates) {
    DedupeDeletionResult result;
    m_view.ShowProgress();
    // Records are deleted in list order, and null entries are skipped without being counted.
    for (CRecord* record : duplicates) {
        if (record == nullptr)
            continue;
        // A missing delete callback counts as a failure at the first non-null record. On failure
        // the busy window is hidden, then the message is shown, then the view is refreshed if
        // anything was already deleted. Records after this one are left untouched.
        if (!m_deleteRecord || !m_deleteRecord(*record)) {
            result.failed = true;
            m_view.HideProgress();
            m_view.ShowMessage(LoadString(kOperationFailedString));
            if (result.deleted > 0)
                m_view.RefreshView();
            return result;
        }
        // The local flags are set only after the server deletion has succeeded, so a record that
        // failed keeps its state.
        record->SetModified();
        record->SetDeleted();
        ++result.deleted;
        if (m_recordRemoved)
            m_recordRemoved(*record);
    }
    // On success the refresh comes before the busy window is hidden, the reverse of the order on
    // the failure path.
    m_view.RefreshView();
    m_view.HideProgress();
    return result;
}

} // namespace cofferly
