#pragma once

#include "core/model/CUserItem.h"

#include <memory>
#include <string>
#include <string_view>

namespace cofferly {

// Member names of one element of the server's "userListAry".
inline constexpr std::string_view kUserKeyUserID = "USERID";
inline constexpr std::string_view kUserKeyUserName = "USERNAME";
inline constexpr std::string_view kUserKeyPlatformName = "PLATFORMNAME";
inline constexpr std::string_view kUserKeyFullName = "FULL_NAME";
inline constexpr std::string_view kUserKeyDescription = "DESCRIPTION";
inline constexpr std::string_view kUserKeyEmail = "EMAIL";
inline constexpr std::string_view kUserKeyContactInformation = "CONTACT_INFORMATION";
inline constexpr std::string_view kUserKeyGroupPermission = "GROUPPERMISSION";
inline constexpr std::string_view kUserKeyTypePermission = "TYPEPERMISSION";
inline constexpr std::string_view kUserKeyRecordPermission = "RECORDPERMISSION";
inline constexpr std::string_view kUserKeyDataPermission = "DATAPERMISSION";
inline constexpr std::string_view kUserKeyCanChangePassword = "CANCHANGEPASSWORD";
inline constexpr std::string_view kUserKeyIsAccountDisabled = "ISACCOUNTDISABLED";

// Read access to one "userListAry" element, by member name. The service layer implements it over
// its reply tree; a missing or unconvertible member is reported the way that layer reports it
// (its tree error), which passes through MakeUserFromEntry untouched.
class IUserEntry {
public:
    virtual ~IUserEntry() = default;
    virtual std::string GetText(std::string_view key) const = 0;
    virtual int GetInt(std::string_view key) const = 0;
    virtual bool GetBool(std::string_view key) const = 0;
};

// Builds the user item for one entry. The texts are read first and the platform name decides:
// an entry whose platform kind is -1 (neither iPhone nor Standalone) gives an all-empty item and
// its numbers and flags are not read at all; any other entry has every value taken over.
std::unique_ptr<CUserItem> MakeUserFromEntry(const IUserEntry& entry);

} // namespace cofferly
