#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cofferly {

// Platform kinds derived from the platform name the server lists for a user.
inline constexpr int kPlatformKindNone = -1;
inline constexpr int kPlatformKindStandalone = 3;
inline constexpr int kPlatformKindIPhone = 5;

// 5 when the name contains "iPhone", else 3 when it contains "Standalone", else -1
// (case-sensitive substring tests).
int ClassifyPlatform(std::string_view platformName);

// One company user: the fixed-width user block, the account flags and, for the signed-in user
// only, the id texts of the groups the user belongs to.
//
// The block is fixed-width: every text setter keeps at most the field's capacity (and nothing
// from an embedded zero byte on, as a fixed character field would), so over-long values from the
// server are cut instead of overrunning. Items are neither copied nor moved, so the password
// lives in exactly one place and is wiped when it is replaced and when the item is destroyed.
class CUserItem {
public:
    static constexpr std::size_t kUserIDCapacity = 100;
    static constexpr std::size_t kUserNameCapacity = 99;
    static constexpr std::size_t kFullNameCapacity = 59;
    static constexpr std::size_t kEmailCapacity = 79;
    static constexpr std::size_t kContactInformationCapacity = 24;
    static constexpr std::size_t kDescriptionCapacity = 254;
    static constexpr std::size_t kPasswordCapacity = 79;
    static constexpr std::size_t kPlatformNameCapacity = 39;

    CUserItem() = default;
    ~CUserItem();
    CUserItem(const CUserItem&) = delete;
    CUserItem& operator=(const CUserItem&) = delete;

    const std::string& GetUserID() const { return m_userID; }
    const std::string& GetUserName() const { return m_userName; }
    const std::string& GetFullName() const { return m_fullName; }
    const std::string& GetEmail() const { return m_email; }
    const std::string& GetContactInformation() const { return m_contactInformation; }
    const std::string& GetDescription() const { return m_description; }
    const std::string& GetPassword() const { return m_password; }
    const std::string& GetPlatformName() const { return m_platformName; }
    int GetPlatformKind() const { return m_platformKind; }
    std::int32_t GetGroupPermission() const { return m_groupPermission; }
    std::int32_t GetTypePermission() const { return m_typePermission; }
    std::int32_t GetRecordPermission() const { return m_recordPermission; }
    std::int32_t GetDataPermission() const { return m_dataPermission; }
    bool CanChangePassword() const { return m_canChangePassword; }
    bool IsAccountDisabled() const { return m_isAccountDisabled; }
    bool HasPassword() const { return !m_password.empty(); }

    void SetUserID(std::string_view text);
    void SetUserName(std::string_view text);
    void SetFullName(std::string_view text);
    void SetEmail(std::string_view text);
    void SetContactInformation(std::string_view text);
    void SetDescription(std::string_view text);
    // The platform kind follows from the whole name given, before it is cut to the capacity.
    void SetPlatformName(std::string_view text);
    void SetGroupPermission(std::int32_t word) { m_groupPermission = word; }
    void SetTypePermission(std::int32_t word) { m_typePermission = word; }
    void SetRecordPermission(std::int32_t word) { m_recordPermission = word; }
    void SetDataPermission(std::int32_t word) { m_dataPermission = word; }
    void SetCanChangePassword(bool value) { m_canChangePassword = value; }
    void SetAccountDisabled(bool value) { m_isAccountDisabled = value; }
    // Wipes the previous password before taking the new one.
    void SetPassword(std::string_view text);

    // Bit `bit` of the word for `level` (0 record, 1 type, 2 group, 3 data); false for any other
    // level and for a bit outside 0..31.
    bool HasPermission(int level, int bit) const;

    const std::vector<std::string>& GetMemberships() const { return m_memberships; }
    bool IsMemberOf(std::string_view groupID) const;
    void AddMembership(std::string_view groupID);
    void RemoveMembership(std::string_view groupID);

private:
    std::string m_userID;
    std::string m_userName;
    std::string m_fullName;
    std::string m_email;
    std::string m_contactInformation;
    std::string m_description;
    std::string m_password;
    std::string m_platformName;
    int m_platformKind = kPlatformKindNone;
    std::int32_t m_groupPermission = 0;
    std::int32_t m_typePermission = 0;
    std::int32_t m_recordPermission = 0;
    std::int32_t m_dataPermission = 0;
    bool m_canChangePassword = false;
    bool m_isAccountDisabled = false;
    std::vector<std::string> m_memberships;
};

} // namespace cofferly
