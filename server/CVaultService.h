#pragma once

#include "server/CCompanyAdmin.h"
#include "server/CJsonValue.h"
#include "server/CRequestParams.h"
#include "server/CSignInThrottle.h"
#include "server/CVaultStore.h"
#include "server/SecretHash.h"

#include <chrono>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cofferly {

// The web service behind "/teams/webservice/": takes one posted request
// (endpoint name, content type, raw body) and produces the JSON reply. Every
// request authenticates with the three encrypted credentials; the "auth"
// member is always the first member of the reply, written as a quoted digit,
// because the client's sign-in reads the character two places after the
// first colon.
class CVaultService {
public:
    // Values of "auth". 0 to 4 are the sign-in outcomes the client maps to its
    // status codes; the others only tell the client the work was not done.
    enum Auth {
        kAuthWrongCompanyKey = 0,
        kAuthOk = 1,
        kAuthWrongCredentials = 2,
        kAuthDisabled = 3,
        kAuthBlank = 4,
        kAuthDenied = 5,
        kAuthBadRequest = 6,
        kAuthNotFound = 7,
        kAuthFailed = 8,
    };

    struct Reply {
        int httpStatus = 200;
        std::string body;
    };

    static constexpr std::size_t kMaxValueBytes = 65536;
    static constexpr std::size_t kMaxCredentialBytes = 4096;
    // Attachments are limited to 1 MiB by the client; padding adds at most 23 bytes.
    static constexpr std::size_t kMaxAttachmentBytes = 1048576 + 24;
    static constexpr std::size_t kMaxIconBytes = 1048576;
    static constexpr std::size_t kMaxIdsPerList = 4096;

    // At most this many password hashes run at once; further sign-ins wait.
    static constexpr int kHashSlots = 2;

    CVaultService(CVaultStore& store, HashStrength strength);

    // peer is the client's address, which the sign-in throttle counts by.
    Reply Handle(std::string_view endpoint, std::string_view contentType, std::string_view body,
                 std::string_view peer);

    // The bound on concurrent password hashes, shared by every request.
    CHashSlots& HashSlots() { return m_hashSlots; }

    // Every endpoint name the service answers.
    static std::vector<std::string_view> Endpoints();

private:
    struct Session {
        // Held while a handler runs: the store is not thread-safe.
        std::unique_lock<std::mutex> storeLock;
        UserRow user;
        std::string companyKey;
        std::string serviceKeyText;
        bool encrypted = true;
        // Password and company key both matched; set for a disabled account too.
        bool verified = false;
    };
    using Handler = CJsonValue (CVaultService::*)(const CRequestParams&, Session&);
    struct Endpoint {
        std::string_view name;
        Handler handler;
    };
    static const Endpoint kEndpoints[];

    // Runs without the store lock except for its reads, so password hashing
    // never holds up other members' requests.
    int Authenticate(const CRequestParams& params, std::string_view peer, Session& session);
    std::string Digest(std::initializer_list<std::string_view> parts) const;
    bool CompanyKeyMatches(std::string_view companyKey, const std::string& companyHash);
    void SpendOneHash(std::string_view secret);

    // Protected values arrive as "0x" + hexadecimal cipher bytes in an encrypted
    // vault and as plain text otherwise; replies carry Base64 or the plain text.
    bool ReadVaultValue(const Session& session, std::string_view wire, std::string& stored) const;
    std::string WriteVaultValue(const Session& session, std::string_view stored) const;

    CJsonValue LoginAuth(const CRequestParams& params, Session& session);
    CJsonValue GetUserInfo(const CRequestParams& params, Session& session);
    CJsonValue EditCategory(const CRequestParams& params, Session& session);
    CJsonValue ChangePassword(const CRequestParams& params, Session& session);
    CJsonValue GetAppPrefDetails(const CRequestParams& params, Session& session);
    CJsonValue SaveAppPre(const CRequestParams& params, Session& session);
    CJsonValue GetAllCategory(const CRequestParams& params, Session& session);
    CJsonValue GetAllType(const CRequestParams& params, Session& session);
    CJsonValue GetAllRecords(const CRequestParams& params, Session& session);
    CJsonValue GetAttachment(const CRequestParams& params, Session& session);
    CJsonValue GetCustomIcon(const CRequestParams& params, Session& session);
    CJsonValue GetRecentlyAdded(const CRequestParams& params, Session& session);
    CJsonValue GetRecentlyModified(const CRequestParams& params, Session& session);
    CJsonValue GetRecentlyViewed(const CRequestParams& params, Session& session);
    CJsonValue GetMostViewed(const CRequestParams& params, Session& session);
    CJsonValue UpdateViewCount(const CRequestParams& params, Session& session);
    CJsonValue SaveNewType(const CRequestParams& params, Session& session);
    CJsonValue SaveEditedType(const CRequestParams& params, Session& session);
    CJsonValue DeleteType(const CRequestParams& params, Session& session);
    CJsonValue SaveNewRecord(const CRequestParams& params, Session& session);
    CJsonValue SaveEditedRecord(const CRequestParams& params, Session& session);
    CJsonValue DeleteRecord(const CRequestParams& params, Session& session);
    CJsonValue SaveNewGroup(const CRequestParams& params, Session& session);
    CJsonValue SaveEditedGroup(const CRequestParams& params, Session& session);
    CJsonValue DeleteGroup(const CRequestParams& params, Session& session);
    CJsonValue SaveAttachment(const CRequestParams& params, Session& session);
    CJsonValue CopyAttachment(const CRequestParams& params, Session& session);
    CJsonValue RemoveAttachment(const CRequestParams& params, Session& session);
    CJsonValue SaveCustomIcon(const CRequestParams& params, Session& session);

    CJsonValue SmartListReply(SmartList list, Session& session);
    CJsonValue SaveType(const CRequestParams& params, Session& session, bool isNew);
    CJsonValue SaveRecord(const CRequestParams& params, Session& session, bool isNew);
    CJsonValue SaveGroup(const CRequestParams& params, Session& session, bool isNew);

    CVaultStore& m_store;
    CCompanyAdmin m_admin;
    HashStrength m_strength;
    std::mutex m_mutex;
    CHashSlots m_hashSlots{kHashSlots};
    CSignInThrottle m_throttle;
    // Guards the remembered values below, apart from the store lock.
    std::mutex m_cacheMutex;
    // Argon2id costs a noticeable fraction of a second and every request
    // carries the credentials, so a verified combination is remembered for a
    // while under a keyed digest; a changed password or key changes the digest.
    std::map<std::string, std::chrono::steady_clock::time_point> m_verified;
    // The company key is one for everybody: once it was verified, later
    // attempts are compared with its keyed digest instead of hashed again.
    std::string m_companyKeyDigest;
    std::string m_digestKey;
    std::once_flag m_dummyOnce;
    std::string m_dummyHash;
};

} // namespace cofferly
