#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cofferly {

class CDatabaseObj;
class CRecord;
class CRecordList;
class CUserItem;

// What the "&DeDupe" command shows before anything is deleted.
struct DedupePlan {
    enum class Outcome {
        NoPermission,  // message: GateMessage::Dedupe
        TooFewRecords, // nothing shown
        NoDuplicates,  // message box "No duplicate records found", caption "Delete Confimation"
        Found,         // the "Duplicate Records" dialog with prompt and the duplicates' field 1
    };
    Outcome outcome = Outcome::TooFewRecords;
    std::string message;
    std::vector<CRecord*> duplicates;
};

inline constexpr std::string_view kNoDuplicatesText = "No duplicate records found";
inline constexpr std::string_view kNoDuplicatesCaption = "Delete Confimation";

// Checks the dedupe permission, counts the live records and looks for duplicates.
DedupePlan PlanDedupe(const CUserItem& user, const CRecordList& records);

// The busy window and main view as the deletion worker reaches them.
class IDedupeDeletionView {
public:
    virtual ~IDedupeDeletionView() = default;
    // Starts the busy window, gives it its moment to come up, and shows it.
    virtual void ShowProgress() = 0;
    virtual void HideProgress() = 0;
    virtual void ShowMessage(std::string_view text) = 0;
    // The main view's refresh of the record display (0x504), sent synchronously.
    virtual void RefreshView() = 0;
};

struct DedupeDeletionResult {
    std::size_t deleted = 0;
    bool failed = false;
};

// The deletion worker of "&DeDupe": deletes the listed records on the server in order and stops
// at the first failure, leaving the rest untouched.
class CDuplicateDeleter {
public:
    // Deletes one record on the server; true on success.
    using DeleteRecord = std::function<bool(CRecord&)>;
    // Tells the smart lists that a record is gone.
    using RecordRemoved = std::function<void(const CRecord&)>;

    CDuplicateDeleter(DeleteRecord deleteRecord, RecordRemoved recordRemoved,
                      IDedupeDeletionView& view);

    // Deleting through the vault object (action delete, kind record).
    static DeleteRecord DeleteThrough(CDatabaseObj& database);
    // The removal notice to the process-wide smart-types manager, if one exists.
    static RecordRemoved NotifySmartTypes();

    // Each deleted record is marked deleted and modified and its removal is announced. The view
    // is refreshed afterwards, after a failure too once anything was deleted, so that the
    // display never keeps rows of records already gone from the server.
    DedupeDeletionResult Run(const std::vector<CRecord*>& duplicates);

private:
    DeleteRecord m_deleteRecord;
    RecordRemoved m_recordRemoved;
    IDedupeDeletionView& m_view;
};

} // namespace cofferly
