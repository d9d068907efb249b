/*
 * Turns one server user entry into a user item. All seven texts are read up front, then the
 * platform name alone decides whether the item is filled or left at its defaults. The four
 * permission words and two flags are read only for an entry that is taken over, and whatever the
 * entry reader reports on a bad member reaches the caller unchanged.
 */
#include "core/model/CUserEntry.h"

namespace cofferly {

std::unique_ptr<CUserItem> MakeUserFromEntry(const IUserEntry& entry) {
    const std::string userID = entry.GetText(kUserKeyUserID);
    const std::string userName = entry.GetText(kUserKeyUserName);
    const std::string platformName = entry.GetText(kUserKeyPlatformName);
    const std::string fullName = entry.GetText(kUserKeyFullName);
    const std::string description = entry.GetText(kUserKeyDescription);
    const std::string email = entry.GetText(kUserKeyEmail);
    const std::string contactInformation = entry.GetText(kUserKeyContactInformation);

    auto user = std::make_unique<CUserItem>();
    // The test uses the full platform text, the same classification SetPlatformName applies when
    // it later stores the kind.
    if (ClassifyPlatform(platformName) == kPlatformKindNone) {
        return user;
    }
    user->SetUserID(userID);
    user->SetUserName(userName);
    user->SetPlatformName(platformName);
    user->SetFullName(fullName);
    user->SetDescription(description);
    user->SetEmail(email);
    user->SetContactInformation(contactInformation);
    user->SetGroupPermission(entry.GetInt(kUserKeyGroupPermission));
    user->SetTypePermission(entry.GetInt(kUserKeyTypePermission));
    user->SetRecordPermission(entry.GetInt(kUserKeyRecordPermission));
    user->SetDataPermission(entry.GetInt(kUserKeyDataPermission));
    user->SetCanChangePassword(entry.GetBool(kUserKeyCanChangePassword));
    user->SetAccountDisabled(entry.GetBool(kUserKeyIsAccountDisabled));
    return user;
}

} // namespace cofferly
