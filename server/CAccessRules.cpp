/*
 * Answers one signed-in user's access questions from three snapshots taken in the constructor:
 * every user id, the user's group memberships and every group keyed by uid. SeesGroup decides
 * visibility. MayRecord adds the permission bit, taken from the group when its word prevails and
 * from the user otherwise. m_user holds a reference, so the UserRow passed in must outlive the
 * object.
 */
#include "server/CAccessRules.h"

namespace cofferly {

CAccessRules::CAccessRules(CVaultStore& store, const UserRow& user) : m_user(user) {
    for (const UserRow& row : store.ListUsers()) {
        m_userIds.insert(row.userId);
    }
    for (std::string& id : store.GroupsOfUser(user.userId)) {
        m_memberOf.insert(std::move(id));
    }
    for (GroupRow& group : store.ListGroups()) {
        std::string uid = group.uid;
        m_groups.emplace(std::move(uid), std::move(group));
    }
}

bool CAccessRules::IsAdmin() const {
    return MayGroup(kEdit);
}

bool CAccessRules::IsPersonalGroup(std::string_view groupUid) const {
    return m_userIds.find(groupUid) != m_userIds.end();
}

bool CAccessRules::SeesGroup(std::string_view groupUid) const {
    if (groupUid.empty()) {
        return IsAdmin();
    }
    if (m_groups.find(groupUid) == m_groups.end()) {
        return false;
    }
    // This test must come before the personal-group refusal, because the user's own group uid is
    // also in m_userIds.
    if (groupUid == m_user.userId) {
        return true;
    }
    if (IsPersonalGroup(groupUid)) {
        return false;
    }
    return IsAdmin() || m_memberOf.find(groupUid) != m_memberOf.end();
}

bool CAccessRules::MayRecord(RecordBit bit, std::string_view groupUid) const {
    if (!SeesGroup(groupUid)) {
        return false;
    }
    if (!groupUid.empty()) {
        // The find cannot fail here: SeesGroup has already refused any non-empty uid missing from
        // m_groups.
        const GroupRow& group = m_groups.find(groupUid)->second;
        if (group.prevails) {
            return ((group.recordPermission >> bit) & 1) != 0;
        }
    }
    return ((m_user.recordPermission >> bit) & 1) != 0;
}

bool CAccessRules::MayListMembershipsOf(std::string_view userId) const {
    return userId == m_user.userId || IsAdmin();
}

} // namespace cofferly
