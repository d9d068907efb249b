#pragma once

#include "core/model/CCategory.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cofferly {

// A group: holds records, has member users and nested groups, and carries the group's
// record-level permission bits.
class CCategoryItem : public CCategory {
public:
    CCategoryItem() = default;
    CCategoryItem(const CCategoryItem&) = default;
    CCategoryItem& operator=(const CCategoryItem&) = default;

    int GetKind() const override { return kKindGroup; }

    // Ids (as 16-digit texts) of the groups nested in this one.
    const std::vector<std::string>& GetSubGroupIDs() const { return m_subGroupIDs; }
    void SetSubGroupIDs(std::vector<std::string> ids) { m_subGroupIDs = std::move(ids); }
    // Ids (as 16-digit texts) of the users who belong to the group.
    const std::vector<std::string>& GetMemberIDs() const { return m_memberIDs; }
    void SetMemberIDs(std::vector<std::string> ids) { m_memberIDs = std::move(ids); }

    std::uint16_t GetRecordPermission() const { return m_recordPermission; }
    void SetRecordPermission(std::uint16_t permission) { m_recordPermission = permission; }
    bool GetGroupPermissionPrevails() const { return m_groupPermissionPrevails; }
    void SetGroupPermissionPrevails(bool prevails) { m_groupPermissionPrevails = prevails; }

private:
    std::vector<std::string> m_subGroupIDs;
    std::vector<std::string> m_memberIDs;
    std::uint16_t m_recordPermission = 0;
    bool m_groupPermissionPrevails = false;
};

} // namespace cofferly
