/*
 * Authenticates each request and serves the account endpoints. Authenticate decrypts the user name
 * with each service key in turn and reads the user and the company-key hash under the store lock.
 * It then consults the sign-in throttle and checks the password and company key outside that lock,
 * running each expensive hash inside a CHashSlots slot. A verified combination is remembered under
 * a keyed digest for ten minutes, and once the company key has matched it is compared by digest
 * from then on. The handlers run with the store lock held; ChangePassword drops it around its own
 * hash.
 */
#include "server/CVaultService.h"

#include "core/crypto/CDBEncrypter.h"
#include "core/crypto/ServiceCredentials.h"
#include "server/CAccessRules.h"
#include "server/ServiceFields.h"

#include <sodium.h>

namespace cofferly {

using namespace service;

namespace {

// When the remembered table reaches this many entries it is cleared entirely; each entry stops
// counting this long after its check.
constexpr std::size_t kMaxVerifiedEntries = 1024;
constexpr auto kVerifiedLifetime = std::chrono::minutes(10);

} // namespace

std::string CVaultService::Digest(std::initializer_list<std::string_view> parts) const {
    std::string material;
    for (std::string_view part : parts) {
        material.append(part);
        // A NUL after each part keeps the boundaries apart: the parts "ab","c" and "a","bc" feed
        // different bytes to the hash.
        material.push_back('\0');
    }
    std::string digest(crypto_generichash_BYTES, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), digest.size(),
                       reinterpret_cast<const unsigned char*>(material.data()), material.size(),
                       reinterpret_cast<const unsigned char*>(m_digestKey.data()),
                       m_digestKey.size());
    // The material can hold the plain password, so it is wiped before its buffer is released.
    sodium_memzero(material.data(), material.size());
    return digest;
}

void CVaultService::SpendOneHash(std::string_view secret) {
    // The dummy hash is made once, on first use, and inside a hash slot, so its cost also counts
    // against the bound on concurrent hashes.
    std::call_once(m_dummyOnce, [this] {
        const CHashSlots::Slot slot(m_hashSlots);
        m_dummyHash = HashSecret("no such account", m_strength);
    });
    const CHashSlots::Slot slot(m_hashSlots);
    // The result is ignored; the call only spends the time a real password check would take.
    VerifySecret(m_dummyHash, secret);
}

bool CVaultService::CompanyKeyMatches(std::string_view companyKey, const std::string& companyHash) {
    // The digest ties the key to the stored hash, so a changed company hash never matches an older
    // digest.
    const std::string digest = Digest({companyHash, companyKey});
    {
        const std::lock_guard lock(m_cacheMutex);
        if (!m_companyKeyDigest.empty()) {
            // Once a key has matched, later keys are compared with a constant-time comparison, and
            // no hash runs on this path whatever the outcome.
            return sodium_memcmp(digest.data(), m_companyKeyDigest.data(), digest.size()) == 0;
        }
    }
    bool matches = false;
    {
        const CHashSlots::Slot slot(m_hashSlots);
        matches = VerifySecret(companyHash, companyKey);
    }
    if (matches) {
        const std::lock_guard lock(m_cacheMutex);
        m_companyKeyDigest = digest;
    }
    return matches;
}

int CVaultService::Authenticate(const CRequestParams& params, std::string_view peer,
                                Session& session) {
    std::string userHex;
    std::string passwordHex;
    std::string companyHex;
    // Each credential must decode from hex into whole cipher blocks of at most
    // kMaxCredentialBytes; an empty credential passes this check.
    const auto decodeCredential = [](const std::string& hex, std::string& bytes) {
        return DecodeHex(hex, bytes) && bytes.size() % CDBEncrypter::kBlockSize == 0 &&
               bytes.size() <= kMaxCredentialBytes;
    };
    if (!decodeCredential(params.Get("user_name"), userHex) ||
        !decodeCredential(params.Get("pwd"), passwordHex) ||
        !decodeCredential(params.Get("masterpwd"), companyHex)) {
        return kAuthBadRequest;
    }
    if (userHex.empty()) {
        return kAuthBlank;
    }
    // A client pointed at this server as its self-hosted host uses the
    // self-hosted service key; one configured as its hosted host uses the other.
    std::optional<UserRow> user;
    std::string account;
    std::optional<std::string> companyHash;
    {
        const std::lock_guard lock(m_mutex);
        // The self-hosted key is tried first. The first name that decrypts to non-empty text
        // becomes the throttle's account even when no user has that name, so unknown names are
        // throttled too. The key that found the user is kept for decrypting the other credentials.
        for (std::string_view keyText : {kSelfHostedServiceKeyText, kHostedServiceKeyText}) {
            CDBEncrypter encrypter(keyText);
            const std::string userName = encrypter.DecryptText(Bytes(userHex));
            if (userName.empty()) {
                continue;
            }
            if (account.empty()) {
                account = userName;
            }
            user = m_store.FindUserByName(userName);
            if (user) {
                account = user->userName;
                session.serviceKeyText = std::string(keyText);
                break;
            }
        }
        companyHash = m_store.GetInfo(CCompanyAdmin::kCompanyKeyHash);
        session.encrypted = m_admin.IsEncrypted();
    }
    // A throttled attempt gets the wrong-password answer at once, with no
    // hash run: it tells nothing and costs nothing.
    const auto now = CSignInThrottle::Clock::now();
    if (!m_throttle.Allows(account, peer, now)) {
        return kAuthWrongCredentials;
    }
    if (!user) {
        // One password check anyway, so the reply's timing does not tell which
        // e-mail addresses have accounts.
        SpendOneHash(params.Get("pwd"));
        m_throttle.Failed(account, peer, now);
        return kAuthWrongCredentials;
    }
    // Without a stored company-key hash there is nothing to check against; this answer records no
    // failure with the throttle.
    if (!companyHash) {
        return kAuthFailed;
    }
    CDBEncrypter encrypter(session.serviceKeyText);
    std::string password = encrypter.DecryptText(Bytes(passwordHex));
    session.companyKey = encrypter.DecryptText(Bytes(companyHex));
    const std::string remembered =
        Digest({user->userId, password, session.companyKey, user->passwordHash, *companyHash});
    bool verified = false;
    {
        const std::lock_guard lock(m_cacheMutex);
        const auto cached = m_verified.find(remembered);
        // An entry counts only while its expiry lies after now; expired entries stay until the
        // table is cleared.
        verified = cached != m_verified.end() && cached->second > now;
    }
    if (!verified) {
        // One Argon2id check of the password whatever the outcome; the company
        // key is looked at only behind a right password.
        bool passwordOk = false;
        {
            const CHashSlots::Slot slot(m_hashSlots);
            passwordOk = VerifySecret(user->passwordHash, password);
        }
        sodium_memzero(password.data(), password.size());
        if (!passwordOk) {
            m_throttle.Failed(account, peer, now);
            return kAuthWrongCredentials;
        }
        // Reached only with a right password, so a mismatch here leads below to
        // kAuthWrongCompanyKey rather than wrong credentials.
        verified = CompanyKeyMatches(session.companyKey, *companyHash);
        if (verified) {
            const std::lock_guard lock(m_cacheMutex);
            if (m_verified.size() >= kMaxVerifiedEntries) {
                m_verified.clear();
            }
            m_verified[remembered] = now + kVerifiedLifetime;
        }
    }
    // Wiped again because a cache hit skips the wipe inside the branch above.
    sodium_memzero(password.data(), password.size());
    session.verified = verified;
    const bool disabled = user->accountDisabled;
    session.user = std::move(*user);
    if (!verified) {
        m_throttle.Failed(account, peer, now);
        // A disabled account answers kAuthDisabled even with a wrong company key, but with
        // session.verified false, so Handle still refuses it the user list.
        return disabled ? kAuthDisabled : kAuthWrongCompanyKey;
    }
    m_throttle.Succeeded(account, peer, now);
    return disabled ? kAuthDisabled : kAuthOk;
}

CJsonValue CVaultService::LoginAuth(const CRequestParams&, Session& session) {
    // Users added from the command line get their personal group on the first
    // sign-in, when the company key needed to seal its name is at hand.
    return AuthReply(m_admin.EnsurePersonalGroup(session.user, session.companyKey) ? kAuthOk
                                                                                   : kAuthFailed);
}

CJsonValue CVaultService::GetUserInfo(const CRequestParams&, Session&) {
    CJsonValue reply = AuthReply(kAuthOk);
    CJsonValue users = CJsonValue::Array();
    for (const UserRow& user : m_store.ListUsers()) {
        CJsonValue item = CJsonValue::Object();
        item.Set("USERID", user.userId)
            .Set("USERNAME", user.userName)
            .Set("PLATFORMNAME", user.platformName)
            .Set("FULL_NAME", user.fullName)
            .Set("DESCRIPTION", user.description)
            .Set("EMAIL", user.email)
            .Set("CONTACT_INFORMATION", user.contactInformation)
            .Set("GROUPPERMISSION", CJsonValue::Number(user.groupPermission))
            .Set("TYPEPERMISSION", CJsonValue::Number(user.typePermission))
            .Set("RECORDPERMISSION", CJsonValue::Number(user.recordPermission))
            .Set("DATAPERMISSION", CJsonValue::Number(user.dataPermission))
            .Set("CANCHANGEPASSWORD", user.canChangePassword ? "1" : "0")
            .Set("ISACCOUNTDISABLED", user.accountDisabled ? "1" : "0");
        users.Append(std::move(item));
    }
    reply.Set("userListAry", std::move(users));
    return reply;
}

CJsonValue CVaultService::EditCategory(const CRequestParams& params, Session& session) {
    // The catgid parameter carries the id of the user whose group memberships are asked for.
    const std::string& userId = params.Get("catgid");
    const CAccessRules rules(m_store, session.user);
    CJsonValue reply = AuthReply(kAuthOk);
    CJsonValue groups = CJsonValue::Array();
    // Another user's memberships are listed only to an admin, and only in the
    // groups the admin sees; anyone else gets the answer of an unknown user.
    if (rules.MayListMembershipsOf(userId)) {
        for (const std::string& groupId : m_store.GroupsOfUser(userId)) {
            // The client adds the user's own id (the personal group) itself.
            if (groupId != userId && rules.SeesGroup(groupId)) {
                CJsonValue item = CJsonValue::Object();
                item.Set("GROUPID", groupId);
                groups.Append(std::move(item));
            }
        }
    }
    reply.Set("categoriesAry", std::move(groups));
    return reply;
}

CJsonValue CVaultService::ChangePassword(const CRequestParams& params, Session& session) {
    if (!session.user.canChangePassword) {
        return AuthReply(kAuthDenied);
    }
    std::string sealed;
    if (!Decode0xHex(params.Get("PASSWORD"), sealed) || sealed.empty() ||
        sealed.size() % CDBEncrypter::kBlockSize != 0 || sealed.size() > kMaxCredentialBytes) {
        return AuthReply(kAuthBadRequest);
    }
    CDBEncrypter encrypter(session.serviceKeyText);
    std::string password = encrypter.DecryptText(Bytes(sealed));
    // The client checks the company's minimum too; a raw request must not skip it.
    long long minLength = 0;
    // The company minimum is read as an integer from 0 to 255; a missing or unparsable value means
    // no minimum.
    if (!ParseInteger(m_store.GetInfo(CCompanyAdmin::kPolicyMinLength).value_or("0"), 0, 255,
                      minLength)) {
        minLength = 0;
    }
    if (password.empty() || password.size() < static_cast<std::size_t>(minLength)) {
        sodium_memzero(password.data(), password.size());
        return AuthReply(kAuthBadRequest);
    }
    // The hash runs without the store lock, like every sign-in check.
    session.storeLock.unlock();
    std::string hash;
    {
        const CHashSlots::Slot slot(m_hashSlots);
        hash = HashSecret(password, m_strength);
    }
    sodium_memzero(password.data(), password.size());
    session.storeLock.lock();
    if (hash.empty()) {
        return AuthReply(kAuthFailed);
    }
    return AuthReply(AuthFor(m_store.SetUserPassword(session.user.userId, hash)));
}

} // namespace cofferly
