/*
 * Holds one user's fixed-width text fields, permission words and group memberships. Every text
 * setter passes through CutToField, and the password is wiped both by its setter and by the
 * destructor. Memberships are compared ignoring case, so AddMembership keeps them unique and
 * RemoveMembership only ever needs to erase one.
 */
#include "core/model/CUserItem.h"

#include "core/crypto/SecureWipe.h"
#include "core/model/CUniqueList.h"

#include <algorithm>

namespace cofferly {

namespace {

// The server's texts may be longer than the block's fields (contact information in particular
// is unbounded there); a fixed field also ends at its first zero byte.
std::string CutToField(std::string_view text, std::size_t capacity) {
    // Example: "ab\0cd" with capacity 1 keeps "a". The zero-byte cut comes first, so the capacity
    // counts only the part before it.
    text = text.substr(0, text.find('\0'));
    return std::string(text.substr(0, capacity));
}

} // namespace

int ClassifyPlatform(std::string_view platformName) {
    // iPhone is tested first, so a name containing both words gives the iPhone kind.
    if (platformName.find("iPhone") != std::string_view::npos) {
        return kPlatformKindIPhone;
    }
    if (platformName.find("Standalone") != std::string_view::npos) {
        return kPlatformKindStandalone;
    }
    return kPlatformKindNone;
}

CUserItem::~CUserItem() {
    SecureWipe(m_password);
}

void CUserItem::SetUserID(std::string_view text) {
    m_userID = CutToField(text, kUserIDCapacity);
}

void CUserItem::SetUserName(std::string_view text) {
    m_userName = CutToField(text, kUserNameCapacity);
}

void CUserItem::SetFullName(std::string_view text) {
    m_fullName = CutToField(text, kFullNameCapacity);
}

void CUserItem::SetEmail(std::string_view text) {
    m_email = CutToField(text, kEmailCapacity);
}

void CUserItem::SetContactInformation(std::string_view text) {
    m_contactInformation = CutToField(text, kContactInformationCapacity);
}

void CUserItem::SetDescription(std::string_view text) {
    m_description = CutToField(text, kDescriptionCapacity);
}

void CUserItem::SetPlatformName(std::string_view text) {
    m_platformName = CutToField(text, kPlatformNameCapacity);
    m_platformKind = ClassifyPlatform(text);
}

void CUserItem::SetPassword(std::string_view text) {
    // Wipe in place before assigning, so a reallocation cannot leave the old bytes behind.
    SecureWipe(m_password);
    // Same cut as CutToField, but assigned into the wiped string in place rather than replacing
    // it.
    text = text.substr(0, text.find('\0'));
    m_password.assign(text.substr(0, kPasswordCapacity));
}

bool CUserItem::HasPermission(int level, int bit) const {
    // Shifting by 32 or more, or by a negative count, would be undefined, hence the guard.
    if (bit < 0 || bit > 31) {
        return false;
    }
    std::int32_t word = 0;
    switch (level) {
    case 0:
        word = m_recordPermission;
        break;
    case 1:
        word = m_typePermission;
        break;
    case 2:
        word = m_groupPermission;
        break;
    case 3:
        word = m_dataPermission;
        break;
    default:
        return false;
    }
    // The word is made unsigned before the shift, so bit 31 of a negative word reads as 1 without
    // relying on a signed right shift.
    return ((static_cast<std::uint32_t>(word) >> bit) & 1u) != 0;
}

bool CUserItem::IsMemberOf(std::string_view groupID) const {
    return std::any_of(m_memberships.begin(), m_memberships.end(),
                       [groupID](const std::string& id) { return EqualsNoCase(id, groupID); });
}

void CUserItem::AddMembership(std::string_view groupID) {
    if (!IsMemberOf(groupID)) {
        m_memberships.emplace_back(groupID);
    }
}

void CUserItem::RemoveMembership(std::string_view groupID) {
    // Only the first match is erased; AddMembership never stores two ids that are equal ignoring
    // case, so that match is the only one.
    auto it = std::find_if(m_memberships.begin(), m_memberships.end(),
                           [groupID](const std::string& id) { return EqualsNoCase(id, groupID); });
    if (it != m_memberships.end()) {
        m_memberships.erase(it);
    }
}

} // namespace cofferly
