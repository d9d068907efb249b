#pragma once

#include "core/model/CUID.h"
#include "core/platform/IPrompt.h"

#include <string>
#include <vector>

namespace cofferly {

class CRecord;

// Which records an export takes.
enum class ExportScope : int {
    AllRecords = 0,
    CurrentView = 1,
    Selected = 2,
    GroupOrType = 3,
};

// The filter kind of a scope-3 export that selects records by group id; any other value selects
// by type id.
inline constexpr int kFilterByGroup = 2;

// Resource numbers of the messages the import, export and backup show.
namespace exchange_msg {
inline constexpr unsigned kFolderChooserTitle = 127;
inline constexpr unsigned kPasswordMismatch = 137;
inline constexpr unsigned kPasswordTooWeak = 155;
inline constexpr unsigned kUnknownFileType = 158;
inline constexpr unsigned kAskImportFile = 161;
inline constexpr unsigned kFutureCvx = 180;
inline constexpr unsigned kOperationFailed = 211;
inline constexpr unsigned kExportDone = 600;
inline constexpr unsigned kCannotCreateExport = 602;
inline constexpr unsigned kCannotWriteExport = 603;
inline constexpr unsigned kCannotReadImport = 605;
inline constexpr unsigned kNotRecognized = 606;
inline constexpr unsigned kWrongImportPassword = 608;
inline constexpr unsigned kApplicationTitle = 7101;
inline constexpr unsigned kBackupDone = 7106;
inline constexpr unsigned kConfirmRestore = 7107;
} // namespace exchange_msg

// What the engines need from the user interface: message boxes, the import password prompt and
// the progress window. Called from the thread that started the operation, except the progress
// calls of the import worker, which come from the worker thread.
class IExchangeUi {
public:
    virtual ~IExchangeUi() = default;
    virtual void ShowMessage(const std::string& text, MessageIcon icon) = 0;
    // Asks for the password of a protected import file (at most 32 characters). False when the
    // user cancelled. After a wrong password the engine shows message 608 and asks again; the
    // dialog then selects the whole text and keeps the focus in the edit box.
    virtual bool AskImportPassword(std::string& password) = 0;
    virtual void StartProgress() = 0;
    virtual void ShowProgress() = 0;
    virtual void FinishProgress() = 0;
};

// What the engines need from the main view. The import worker calls ClearRecordList and
// AddImportedRecords from its own thread; the view must carry them over to its thread and return
// only when it is done.
class IExchangeView {
public:
    virtual ~IExchangeView() = default;
    // The group the imported records land in (the all-groups wildcard when none is selected).
    virtual CUID GetCurrentGroupID() const = 0;
    // Called on the importing thread just before the worker starts on a file: from then until
    // AddImportedRecords the worker changes the vault's lists, so the view must read nothing
    // from them.
    virtual void ImportStarting() {}
    // Hands the records of one import to the view, which shows those of its current type.
    virtual void AddImportedRecords(const std::vector<CRecord*>& records) = 0;
    // Empties the record list control before a restore.
    virtual void ClearRecordList() = 0;
    // The records of scope 1 (shown in the current view, in display order) or 2 (selected).
    virtual std::vector<CRecord*> GetScopeRecords(ExportScope scope) = 0;
};

// Transfer of attachment contents to and from the server; the service layer implements it.
class IAttachmentStore {
public:
    virtual ~IAttachmentStore() = default;
    // The plain contents of the record's attachment; false when they could not be fetched.
    virtual bool Download(const CRecord& record, std::string& contents) = 0;
    // Stores contents as the record's attachment under its attachment name and key text.
    virtual bool Upload(const CRecord& record, const std::string& contents) = 0;
};

// The smart lists' part in an import: every imported record is added to them, and a restore
// first removes every record.
class IImportNotices {
public:
    virtual ~IImportNotices() = default;
    virtual void RecordAdded(CRecord* record) = 0;
    virtual void AllRecordsRemoved() = 0;
};

} // namespace cofferly
