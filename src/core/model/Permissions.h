#pragma once

#include "core/model/CUserItem.h"

#include <span>
#include <string_view>

namespace cofferly {

class CCategoryItem;
class CUID;

// Which of the user's four permission words a check reads.
namespace PermissionLevel {
enum : int {
    Record = 0,
    Type = 1,
    Group = 2,
    Data = 3,
};
} // namespace PermissionLevel

// Bit numbers inside a permission word (bit 0 is the least significant). The record, type and
// group words share Add/Edit/Delete; the data word has its own six bits.
namespace PermissionBit {
enum : int {
    Add = 0,
    Edit = 1,
    Delete = 2,
    Print = 0,
    Dedupe = 1,
    Import = 2,
    Export = 3,
    Backup = 4,
    Restore = 5,
};
} // namespace PermissionBit

// The privilege check behind every gated command. A group whose group-permission-prevails flag
// is set decides alone: its record word answers record-level checks and every other level is
// refused. Without a group, or when the flag is clear, the user's own word decides. Record
// commands pass the record's group; type, group and data commands pass none.
bool CanDo(const CUserItem& user, int level, int bit, const CCategoryItem* group);

// The user's personal group is named "Personal-" followed by the user name, exactly (case
// matters).
bool IsOwnPersonalGroup(const CUserItem& user, const CCategoryItem& group);

// Any group whose name contains "Personal-" somewhere is treated as someone's personal group.
bool IsPersonalGroupName(std::string_view name);

// Whether a destination list for a record shows `group`: with personal groups hidden, a personal
// group appears only when it is the record's current group.
bool IsListedAsDestination(const CCategoryItem& group, const CUID& currentGroupID,
                           bool hidePersonalGroups);

// Every privilege-gated command of the client.
enum class Gate {
    NewRecord,
    EditRecord,     // opening for editing, attachment, customising, retyping by drag
    EditorOk,       // the record editor's OK: add for a new record, edit otherwise
    DeleteRecord,   // one record, from the editor or the detail pane
    DeleteSelected, // the selected rows of the list view
    DuplicateRecord,
    DuplicateGroup,    // group editor's "Duplicate"
    AddTypeOrGroup,    // type or group editor's "New..."
    EditTypeOrGroup,   // type or group editor's "Edit..."
    DeleteTypeOrGroup, // type or group editor's "Delete..."
    ImportRecords,     // the Import command
    ImportDroppedFiles,
    ExportRecords,
    Print,
    Dedupe,
    Backup,
    Restore,
    ChangePassword,
};

// What a gate needs to know beyond the signed-in user.
struct GateContext {
    // Record gates: the record's group (for a new record, the group it is created in), null when
    // it cannot be found. Import and export: the selected group. Editing, duplicating and deleting
    // a group: the group acted on.
    const CCategoryItem* group = nullptr;
    // DeleteSelected: the group of each selected record (null where a group cannot be found).
    std::span<const CCategoryItem* const> groups{};
    // EditorOk: true for a new or duplicated record.
    bool isNewRecord = false;
    // Add, edit and delete in the type and group editor: PermissionLevel::Type or ::Group.
    int itemLevel = PermissionLevel::Type;
    // ImportRecords: false while the view shows all groups rather than one.
    bool groupSelected = true;
};

struct GateResult {
    bool allowed = false;
    // The refusal text to show; empty when allowed.
    std::string_view message;
    // Import or export allowed only because the selected group is the user's personal group (the
    // export dialog then offers no "all records" choice).
    bool onlyAsPersonalGroup = false;
};

// Evaluates one gate for the signed-in user.
GateResult CheckGate(Gate gate, const CUserItem& user, const GateContext& context = {});

// Refusal texts, exactly as the user sees them.
namespace GateMessage {
inline constexpr std::string_view AddRecord = "You don't have privilege to add record.";
inline constexpr std::string_view EditRecord = "You don't have privilege to edit record.";
inline constexpr std::string_view AddEditRecord = "You don't have privilege to add/edit record.";
inline constexpr std::string_view DeleteRecord = "You don't have privilege to delete record.";
inline constexpr std::string_view DeleteSelected =
    "You don't have privilege to delete selected record(s).";
inline constexpr std::string_view DuplicateRecord = "You don't have privilege to duplicate record.";
inline constexpr std::string_view CreateGroup = "You don't have privilege to create group.";
inline constexpr std::string_view AddTypeGroup = "You don't have privilege to add type/group.";
inline constexpr std::string_view EditTypeGroup = "You don't have privilege to edit type/group.";
inline constexpr std::string_view DeleteTypeGroup =
    "You don't have privilege to delete type/group.";
inline constexpr std::string_view EditPersonalGroup = "You can't edit personal group.";
inline constexpr std::string_view DuplicatePersonalGroup = "You can't duplicate personal group.";
inline constexpr std::string_view DeletePersonalGroup = "You can't delete personal group.";
inline constexpr std::string_view ImportNoGroup =
    "You should have atleast one group to import records.";
inline constexpr std::string_view Import = "You don't have privilege to import record.";
inline constexpr std::string_view Export = "You don't have privilege to export records.";
inline constexpr std::string_view Print = "You don't have privilege to print record.";
inline constexpr std::string_view Dedupe = "You don't have privilege to dedupe record.";
inline constexpr std::string_view Backup = "You don't have privilege to backup record.";
inline constexpr std::string_view Restore = "You don't have privilege to restore record.";
inline constexpr std::string_view ChangePassword = "You don't have privilege to change password.";
} // namespace GateMessage

} // namespace cofferly
