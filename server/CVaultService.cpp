/*
 * Dispatches one posted request. It finds the endpoint's handler in a fixed table, parses the body
 * as multipart or as a URL-encoded form, and authenticates the credentials the request carries.
 * Only then does it take the store mutex and run the handler, whose JSON becomes the reply body.
 * Unknown endpoints and unparsable bodies are refused before authentication, and a failed
 * authentication replies with its auth code under status 200. ReadVaultValue and WriteVaultValue
 * translate protected values between the wire and the store, depending on whether the vault is
 * encrypted.
 */
#include "server/CVaultService.h"

#include "core/crypto/CDBEncrypter.h"
#include "server/ServiceFields.h"

#include <sodium.h>

namespace cofferly {

using namespace service;

const CVaultService::Endpoint CVaultService::kEndpoints[] = {
    {"loginauth.php", &CVaultService::LoginAuth},
    {"getUserInfo.php", &CVaultService::GetUserInfo},
    {"editcategory.php", &CVaultService::EditCategory},
    {"changePassword.php", &CVaultService::ChangePassword},
    {"getAppPrefDetails.php", &CVaultService::GetAppPrefDetails},
    {"saveAppPre.php", &CVaultService::SaveAppPre},
    {"getAllCategory.php", &CVaultService::GetAllCategory},
    {"getAllType.php", &CVaultService::GetAllType},
    {"getAllRecords.php", &CVaultService::GetAllRecords},
    {"getAttachment.php", &CVaultService::GetAttachment},
    {"getCustomIcon.php", &CVaultService::GetCustomIcon},
    {"getRecentlyAdded.php", &CVaultService::GetRecentlyAdded},
    {"getRecentlyModified.php", &CVaultService::GetRecentlyModified},
    {"getRecentlyViewed.php", &CVaultService::GetRecentlyViewed},
    {"getMostViewed.php", &CVaultService::GetMostViewed},
    {"updateViewCount.php", &CVaultService::UpdateViewCount},
    {"saveNewType.php", &CVaultService::SaveNewType},
    {"saveEditedType.php", &CVaultService::SaveEditedType},
    {"deleteType.php", &CVaultService::DeleteType},
    {"saveNewRecord.php", &CVaultService::SaveNewRecord},
    {"saveEditedRecord.php", &CVaultService::SaveEditedRecord},
    {"deleteRecord.php", &CVaultService::DeleteRecord},
    {"saveNewGroup.php", &CVaultService::SaveNewGroup},
    {"saveEditedGroup.php", &CVaultService::SaveEditedGroup},
    {"deleteGroup.php", &CVaultService::DeleteGroup},
    {"saveAttachment.php", &CVaultService::SaveAttachment},
    {"copyAttachment.php", &CVaultService::CopyAttachment},
    {"removeAttachment.php", &CVaultService::RemoveAttachment},
    {"saveCustomIcon.php", &CVaultService::SaveCustomIcon},
};

CVaultService::CVaultService(CVaultStore& store, HashStrength strength)
    : m_store(store), m_admin(store, strength), m_strength(strength),
      m_digestKey(crypto_generichash_KEYBYTES, '\0') {
    // The key for keyed digests is drawn at random for each service object, so remembered digests
    // have meaning only inside this process.
    if (sodium_init() >= 0) {
        randombytes_buf(m_digestKey.data(), m_digestKey.size());
    }
}

std::vector<std::string_view> CVaultService::Endpoints() {
    std::vector<std::string_view> names;
    for (const Endpoint& endpoint : kEndpoints) {
        names.push_back(endpoint.name);
    }
    return names;
}

CVaultService::Reply CVaultService::Handle(std::string_view endpoint, std::string_view contentType,
                                           std::string_view body, std::string_view peer) {
    const Endpoint* found = nullptr;
    // Linear search over the table; the first entry whose name matches exactly wins.
    for (const Endpoint& candidate : kEndpoints) {
        if (candidate.name == endpoint) {
            found = &candidate;
            break;
        }
    }
    if (found == nullptr) {
        return {404, AuthReply(kAuthBadRequest).Serialize()};
    }
    CRequestParams params;
    CRequestParams::ParseResult parsed = CRequestParams::ParseResult::Ok;
    const std::string_view kMultipart = "multipart/form-data";
    // Matched by prefix, so parameters after the media type, such as the boundary, do not stop the
    // match; a multipart type without a boundary counts as malformed.
    if (contentType.substr(0, kMultipart.size()) == kMultipart) {
        const std::optional<std::string> boundary =
            CRequestParams::BoundaryFromContentType(contentType);
        parsed = boundary ? params.ParseMultipart(body, *boundary)
                          : CRequestParams::ParseResult::Malformed;
    } else {
        parsed = params.ParseForm(body);
    }
    if (parsed != CRequestParams::ParseResult::Ok) {
        return {400, AuthReply(kAuthBadRequest).Serialize()};
    }

    Session session;
    const int auth = Authenticate(params, peer, session);
    // A disabled account may still read the user list: that is where the
    // client learns the account was disabled and tells the user so.
    const bool disabledReadingUsers =
        auth == kAuthDisabled && session.verified && found->name == "getUserInfo.php";
    if (auth != kAuthOk && !disabledReadingUsers) {
        return {200, AuthReply(auth).Serialize()};
    }
    // The store lock is taken only after authentication and is held by the session, so it is
    // released when the session goes out of scope, after the handler's reply has been serialised.
    session.storeLock = std::unique_lock(m_mutex);
    return {200, (this->*found->handler)(params, session).Serialize()};
}

bool CVaultService::ReadVaultValue(const Session& session, std::string_view wire,
                                   std::string& stored) const {
    if (!session.encrypted) {
        stored = std::string(wire);
        return stored.size() <= kMaxValueBytes;
    }
    // An encrypted value must decode to whole cipher blocks: a byte count that is not a multiple
    // of kBlockSize, or one above kMaxValueBytes, is refused.
    return Decode0xHex(wire, stored) && stored.size() <= kMaxValueBytes &&
           stored.size() % CDBEncrypter::kBlockSize == 0;
}

std::string CVaultService::WriteVaultValue(const Session& session, std::string_view stored) const {
    return session.encrypted ? Base64Encode(stored) : std::string(stored);
}

} // namespace cofferly
