#pragma once

#include "core/editors/CGroupEditor.h"
#include "core/editors/CTypeEditor.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace cofferly {

class CDatabaseObj;
class CUID;
class CUserItem;
class IPrompt;

inline constexpr std::string_view kUnableToCreateTypeMessage = "Unable to create type.";
inline constexpr std::string_view kUnableToCreateGroupMessage = "Unable to create group.";
// The deletion questions; "\x96" is the dash of Windows-1252.
inline constexpr std::string_view kConfirmDeleteTypeQuestion =
    "Please confirm. Deleting Type?\nNote \x96 This action cannot be reversed";
inline constexpr std::string_view kConfirmDeleteGroupQuestion =
    "Please confirm. Deleting Group?\nNote \x96 This action cannot be reversed";
inline constexpr std::string_view kDeleteConfirmationCaption = "Delete Confirmation";
inline constexpr std::string_view kDeleteTypeWithRecordsQuestion =
    "All Records inside this Type will be deleted.\nAre you sure?\n\nNote \x96 You can backup this "
    "Type before deleting it.";
inline constexpr std::string_view kDeleteGroupWithRecordsQuestion =
    "All Types and Records inside this Group will be deleted.\nAre you sure?\n\nNote \x96 You can "
    "backup this Group before deleting it.";

// The enabled state of the list editor's buttons.
struct ItemButtons {
    bool newEnabled = true;
    bool editEnabled = true;
    bool deleteEnabled = true;
    bool duplicateEnabled = true;
};

// The buttons after the selection changed: "New...", "Edit..." and "Delete..." follow the
// selection when the user's word for the kind (PermissionLevel::Type or ::Group) has their bit,
// and otherwise keep their state (their own check then refuses); "Duplicate" follows the
// selection.
ItemButtons UpdateItemButtons(const CUserItem& user, int level, bool hasSelection,
                              ItemButtons current);

// What deleting a type or group takes with it.
struct ItemContents {
    std::size_t records = 0;
    bool anyAttachment = false;
};

// The records (not deleted) whose type, or for a group whose group, is id.
ItemContents FindItemContents(const CDatabaseObj& database, int kind, const CUID& id);

// What the list editor does after "Define Type" or "Define Group" closed with OK: stores the
// item, keeps the database in step, and shows the failure texts through prompt.
class CItemsEditor {
public:
    CItemsEditor(CDatabaseObj& database, const CUserItem& user, IPrompt& prompt)
        : m_database(database), m_user(user), m_prompt(prompt) {}

    // A fresh id, stored as new and inserted into the types list; null (type discarded) after
    // "Unable to create type.".
    CTypeItem* StoreNewType(std::unique_ptr<CTypeItem> type);
    // The outcome of "Define Type" on an existing type. The "Unchanged", "StayOpen" and
    // "CreateNewInstead" outcomes store nothing (the caller starts New for the last). A new type
    // built from a renamed one needs the add right. An in-place change is stored first and the
    // records follow it only once the server took it; a refused change puts the type back.
    // True when something was stored.
    bool StoreTypeEdit(CTypeItem& type, CTypeEditor& editor, TypeEditResult result);
    // Sub-group members merged, stored as new and inserted into the groups list; null (group
    // discarded) after "Unable to create group.".
    CCategoryItem* StoreNewGroup(std::unique_ptr<CCategoryItem> group);
    // Stores a group "Define Group" changed; on success merges its sub-groups' members, on
    // failure says "Unable to create group." and gives the group back previousName.
    bool StoreEditedGroup(CCategoryItem& group, const std::string& previousName);

private:
    CDatabaseObj& m_database;
    const CUserItem& m_user;
    IPrompt& m_prompt;
};

} // namespace cofferly
