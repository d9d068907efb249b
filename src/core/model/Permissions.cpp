/*
 * Decides whether a user may perform each gated action, driven by a table with one row per gate.
 * CheckGate looks up the row by the gate's enum value and fills in any level or bit the row leaves
 * to the context. It then applies the row's scope, which says which group CanDo is asked about and
 * which personal-group test follows. CanDo lets a group with prevailing group permission override
 * the user's own words, and the personal-group helpers match names made of "Personal-" followed by
 * a user name.
 */
#include "core/model/Permissions.h"

#include "core/model/CCategoryItem.h"

#include <algorithm>
#include <array>

namespace cofferly {

namespace {

constexpr std::string_view kPersonalPrefix = "Personal-";

// How a gate picks the group for CanDo and what else it checks.
enum class Scope {
    RecordGroup,     // CanDo at the row's level with the context's group
    EachSelected,    // CanDo with every selected record's group; the first refusal decides
    NoGroup,         // CanDo with no group
    OwnItemGroup,    // CanDo with no group, then the own personal group is refused
    ImportCommand,   // a group must be selected; three bits or the own personal group
    PersonalOrGrant, // CanDo with no group, or the selected group is the own personal group
    PasswordFlag,    // the user's may-change-password flag
};

// Level and bit taken from the context instead of the row.
constexpr int kFromContext = -1;

// One table row. The level and bit may be kFromContext, and refusal is the message for a failed
// permission test.
struct GateRow {
    Gate gate;
    Scope scope;
    int level;
    int bit;
    std::string_view refusal;
    // The gate's second message: the own personal group acted on (group editor) or no group
    // selected (import).
    std::string_view otherRefusal;
};

// clang-format off
constexpr std::array<GateRow, 18> kGateTable{{
    {Gate::NewRecord, Scope::RecordGroup, PermissionLevel::Record, PermissionBit::Add,
     GateMessage::AddRecord, {}},
    {Gate::EditRecord, Scope::RecordGroup, PermissionLevel::Record, PermissionBit::Edit,
     GateMessage::EditRecord, {}},
    {Gate::EditorOk, Scope::RecordGroup, PermissionLevel::Record, kFromContext,
     GateMessage::AddEditRecord, {}},
    {Gate::DeleteRecord, Scope::RecordGroup, PermissionLevel::Record, PermissionBit::Delete,
     GateMessage::DeleteRecord, {}},
    {Gate::DeleteSelected, Scope::EachSelected, PermissionLevel::Record, PermissionBit::Delete,
     GateMessage::DeleteSelected, {}},
    {Gate::DuplicateRecord, Scope::RecordGroup, PermissionLevel::Record, PermissionBit::Add,
     GateMessage::DuplicateRecord, {}},
    {Gate::DuplicateGroup, Scope::OwnItemGroup, PermissionLevel::Group, PermissionBit::Add,
     GateMessage::CreateGroup, GateMessage::DuplicatePersonalGroup},
    {Gate::AddTypeOrGroup, Scope::NoGroup, kFromContext, PermissionBit::Add,
     GateMessage::AddTypeGroup, {}},
    {Gate::EditTypeOrGroup, Scope::OwnItemGroup, kFromContext, PermissionBit::Edit,
     GateMessage::EditTypeGroup, GateMessage::EditPersonalGroup},
    {Gate::DeleteTypeOrGroup, Scope::OwnItemGroup, kFromContext, PermissionBit::Delete,
     GateMessage::DeleteTypeGroup, GateMessage::DeletePersonalGroup},
    {Gate::ImportRecords, Scope::ImportCommand, PermissionLevel::Data, PermissionBit::Import,
     GateMessage::Import, GateMessage::ImportNoGroup},
    {Gate::ImportDroppedFiles, Scope::NoGroup, PermissionLevel::Data, PermissionBit::Import,
     GateMessage::Import, {}},
    {Gate::ExportRecords, Scope::PersonalOrGrant, PermissionLevel::Data, PermissionBit::Export,
     GateMessage::Export, {}},
    {Gate::Print, Scope::NoGroup, PermissionLevel::Data, PermissionBit::Print,
     GateMessage::Print, {}},
    {Gate::Dedupe, Scope::NoGroup, PermissionLevel::Data, PermissionBit::Dedupe,
     GateMessage::Dedupe, {}},
    {Gate::Backup, Scope::NoGroup, PermissionLevel::Data, PermissionBit::Backup,
     GateMessage::Backup, {}},
    {Gate::Restore, Scope::NoGroup, PermissionLevel::Data, PermissionBit::Restore,
     GateMessage::Restore, {}},
    {Gate::ChangePassword, Scope::PasswordFlag, 0, 0, GateMessage::ChangePassword, {}},
}};
// clang-format on

constexpr bool TableFollowsGateOrder() {
    // Row i must hold the gate whose value is i, since CheckGate indexes the table by the gate
    // value.
    for (std::size_t i = 0; i < kGateTable.size(); ++i) {
        if (kGateTable[i].gate != static_cast<Gate>(i)) {
            return false;
        }
    }
    return kGateTable.back().gate == Gate::ChangePassword;
}
static_assert(TableFollowsGateOrder(), "one row per gate, in the order of the Gate enum");

// The flag marks a grant that holds only through the user's own personal group.
GateResult Allowed(bool onlyAsPersonalGroup = false) {
    return {true, {}, onlyAsPersonalGroup};
}

GateResult Refused(std::string_view message) {
    return {false, message, false};
}

bool IsOwnPersonal(const CUserItem& user, const CCategoryItem* group) {
    return group != nullptr && IsOwnPersonalGroup(user, *group);
}

} // namespace

bool CanDo(const CUserItem& user, int level, int bit, const CCategoryItem* group) {
    // A prevailing group replaces the user's words entirely. Only record-level bits 0..15 of the
    // group's record permission count, and every other level is refused even when the user has it.
    if (group != nullptr && group->GetGroupPermissionPrevails()) {
        if (level != PermissionLevel::Record || bit < 0 || bit > 15) {
            return false;
        }
        return ((group->GetRecordPermission() >> bit) & 1u) != 0;
    }
    // With no group, or a group that does not prevail, the user's own permission word answers.
    return user.HasPermission(level, bit);
}

bool IsOwnPersonalGroup(const CUserItem& user, const CCategoryItem& group) {
    // A user without a name (an entry the client does not take over) owns no group.
    const std::string& name = group.GetName();
    // Example: user "ann" owns "Personal-ann" but not "Personal-anna" or "xPersonal-ann". The
    // length test makes the prefix and suffix checks cover the whole name.
    return !user.GetUserName().empty() &&
           name.size() == kPersonalPrefix.size() + user.GetUserName().size() &&
           name.starts_with(kPersonalPrefix) && name.ends_with(user.GetUserName());
}

bool IsPersonalGroupName(std::string_view name) {
    // Any occurrence counts, not just a prefix, so "Old Personal-ann" is also treated as personal.
    return name.find(kPersonalPrefix) != std::string_view::npos;
}

bool IsListedAsDestination(const CCategoryItem& group, const CUID& currentGroupID,
                           bool hidePersonalGroups) {
    // The group currently selected stays listed even when personal groups are hidden.
    return !hidePersonalGroups || !IsPersonalGroupName(group.GetName()) ||
           group.GetID() == currentGroupID;
}

GateResult CheckGate(Gate gate, const CUserItem& user, const GateContext& context) {
    const auto index = static_cast<std::size_t>(gate);
    // A gate value past the end of the table is refused with no message.
    if (index >= kGateTable.size()) {
        return Refused({});
    }
    const GateRow* row = &kGateTable[index];
    const int level = row->level == kFromContext ? context.itemLevel : row->level;
    // Used by EditorOk: a new record needs the add bit and an existing one the edit bit.
    const int bit = row->bit != kFromContext ? row->bit
                    : context.isNewRecord    ? PermissionBit::Add
                                             : PermissionBit::Edit;

    switch (row->scope) {
    case Scope::RecordGroup:
        return CanDo(user, level, bit, context.group) ? Allowed() : Refused(row->refusal);
    case Scope::EachSelected: {
        // With no selected groups all_of is true, so the gate allows. A null group in the list
        // falls back to the user's own words.
        const bool all =
            std::all_of(context.groups.begin(), context.groups.end(),
                        [&](const CCategoryItem* group) { return CanDo(user, level, bit, group); });
        return all ? Allowed() : Refused(row->refusal);
    }
    case Scope::NoGroup:
        return CanDo(user, level, bit, nullptr) ? Allowed() : Refused(row->refusal);
    case Scope::OwnItemGroup:
        if (!CanDo(user, level, bit, nullptr)) {
            return Refused(row->refusal);
        }
        // The personal-group refusal applies only at group level, so at any other level this gate
        // is a plain permission test.
        if (level == PermissionLevel::Group && IsOwnPersonal(user, context.group)) {
            return Refused(row->otherRefusal);
        }
        return Allowed();
    case Scope::ImportCommand:
        // Without a selected group the import is refused before any permission is looked at.
        if (!context.groupSelected) {
            return Refused(row->otherRefusal);
        }
        // The three bits are asked without a group, so a prevailing group cannot grant a full
        // import. Failing them, the user may still import into their own personal group only.
        if (CanDo(user, PermissionLevel::Data, PermissionBit::Import, nullptr) &&
            CanDo(user, PermissionLevel::Record, PermissionBit::Add, nullptr) &&
            CanDo(user, PermissionLevel::Type, PermissionBit::Add, nullptr)) {
            return Allowed();
        }
        return IsOwnPersonal(user, context.group) ? Allowed(true) : Refused(row->refusal);
    case Scope::PersonalOrGrant:
        // With the grant, any export is allowed; otherwise only the user's own personal group
        // qualifies, and the result marks that.
        if (CanDo(user, level, bit, nullptr)) {
            return Allowed();
        }
        return IsOwnPersonal(user, context.group) ? Allowed(true) : Refused(row->refusal);
    case Scope::PasswordFlag:
        return user.CanChangePassword() ? Allowed() : Refused(row->refusal);
    }
    // Reached only for a scope value outside the enumerators, since every case returns.
    return Refused({});
}

} // namespace cofferly
