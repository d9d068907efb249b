#pragma once

#include "core/model/CCategoryItem.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cofferly {

class CCategoryList;
class CUserItem;
class CUserList;
class IPrompt;

inline constexpr std::string_view kPersonalPrefixRefusal =
    "Group name can't start with 'Personal-'.\nThis keyword is reserved for personal group.";

// The record rights of a permission word in words, for the member list's "Permission" column:
// "Add, Edit, Delete", a part of it, or "None".
std::string RecordRightsText(std::int32_t word);

// "Define Group" without its window: the working name, the member check list (every company
// user with an id except the signed-in user, checked when a member) and the group's record word
// and precedence flag, which only users with the group-level edit right may change.
class CGroupEditor {
public:
    static constexpr std::size_t kMaxNameLength = 31;

    struct Member {
        CUserItem* user = nullptr;
        bool checked = false;
    };

    // A group with a null id (new or duplicated) gets a fresh id here.
    CGroupEditor(CCategoryItem& group, const CUserList& users, CUserItem& signedIn);

    const std::string& GetName() const { return m_name; }
    // Cut to kMaxNameLength characters, as the edit does.
    void SetName(std::string name);
    const std::vector<Member>& GetMembers() const { return m_members; }
    void SetChecked(std::size_t row, bool checked);

    // Whether the record word and the precedence flag are shown and taken.
    bool CanEditRules() const;
    std::uint16_t GetRecordPermission() const { return m_recordPermission; }
    void SetRecordPermission(std::uint16_t word) { m_recordPermission = word; }
    bool GetGroupPermissionPrevails() const { return m_prevails; }
    void SetGroupPermissionPrevails(bool prevails) { m_prevails = prevails; }

    // Refuses an empty name, tags or scripts and a name starting with "Personal-" (shown
    // through prompt; false). Otherwise the group takes the name, the rules (when the user may
    // change them) and as members the checked users plus the signed-in user, whose membership
    // lists gain the group while those of the unchecked users lose it; true.
    bool Ok(IPrompt& prompt);
    // The name the group had when the editor opened, for putting it back after a failed store.
    const std::string& GetPreviousName() const { return m_previousName; }

private:
    CCategoryItem& m_group;
    CUserItem& m_signedIn;
    std::string m_name;
    std::string m_previousName;
    std::vector<Member> m_members;
    std::uint16_t m_recordPermission;
    bool m_prevails;
};

// Adds to the group's members every member of each of its sub-groups it does not hold yet.
void MergeSubGroupMembers(CCategoryItem& group, const CCategoryList& groups);

// The copy "Duplicate" proposes: the name followed by "-Copy", the record word, the precedence
// flag, the sub-groups and the members of source, and a null id.
std::unique_ptr<CCategoryItem> MakeGroupCopy(const CCategoryItem& source);

} // namespace cofferly
