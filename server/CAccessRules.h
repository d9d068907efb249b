#pragma once

#include "server/CVaultStore.h"

#include <map>
#include <set>
#include <string>
#include <string_view>

namespace cofferly {

// Who may see and change what; every service handler asks here.
//
// A personal group is a group whose id is a user's id. A user sees:
//  - the own personal group,
//  - every group the user is a member of (a membership row), and
//  - when the user holds the group-level edit right ("admin"), every shared
//    group and the records that have no group, so groups can be maintained;
// and never another user's personal group. A record, its customisation and
// its attachment are seen exactly when its group is seen. An item the user
// cannot see is answered like an item that does not exist.
//
// Writing a record needs the group seen and the record-level permission bit:
// the group's word when the group's permission prevails, the user's own word
// otherwise; the own personal group allows everything to its owner.
// Built once per request: it reads the groups and memberships as they stand.
class CAccessRules {
public:
    enum RecordBit { kAdd = 0, kEdit = 1, kDelete = 2 };

    CAccessRules(CVaultStore& store, const UserRow& user);

    bool IsAdmin() const;
    bool IsPersonalGroup(std::string_view groupUid) const;
    // "" stands for "no group".
    bool SeesGroup(std::string_view groupUid) const;
    bool SeesRecord(const RecordRow& record) const { return SeesGroup(record.groupUid); }
    bool MayRecord(RecordBit bit, std::string_view groupUid) const;
    // Whether another user's memberships may be listed to this user.
    bool MayListMembershipsOf(std::string_view userId) const;

    // The user's own words for types and groups.
    bool MayType(RecordBit bit) const { return ((m_user.typePermission >> bit) & 1) != 0; }
    bool MayGroup(RecordBit bit) const { return ((m_user.groupPermission >> bit) & 1) != 0; }

private:
    const UserRow& m_user;
    std::set<std::string, std::less<>> m_userIds;
    std::set<std::string, std::less<>> m_memberOf;
    std::map<std::string, GroupRow, std::less<>> m_groups;
};

} // namespace cofferly
