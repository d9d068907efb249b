#include "server/CVaultService.h"

#include "core/crypto/CDBEncrypter.h"
#include "core/crypto/ServiceCredentials.h"
#include "server/WireCodec.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <span>

namespace cofferly {

namespace {

constexpr std::string_view kNullId = "0000000000000000";
constexpr std::size_t kMaxVerifiedEntries = 1024;
constexpr auto kVerifiedLifetime = std::chrono::minutes(10);

CJsonValue AuthReply(int auth) {
    CJsonValue reply = CJsonValue::Object();
    reply.Set("auth", CJsonValue::Number(auth));
    return reply;
}

bool ParseFlag(std::string_view text, bool& flag) {
    if (text == "0" || text == "1") {
        flag = text == "1";
        return true;
    }
    return false;
}

bool ParseNumber(std::string_view text, long long minimum, long long maximum, int& value) {
    long long parsed = 0;
    if (!ParseInteger(text, minimum, maximum, parsed)) {
        return false;
    }
    value = static_cast<int>(parsed);
    return true;
}

// Type and group references may be the null id, kept as "no item".
bool ParseItemRef(std::string_view text, std::string& id) {
    if (!IsIdText(text)) {
        return false;
    }
    id = text == kNullId ? std::string() : std::string(text);
    return true;
}

std::string WireId(std::string_view id) {
    return id.empty() ? std::string(kNullId) : std::string(id);
}

// A comma-separated id list as the group editor sends it; empty text means none.
bool ParseIdList(std::string_view text, std::vector<std::string>& ids) {
    ids.clear();
    if (text.empty()) {
        return true;
    }
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t comma = text.find(',', pos);
        if (comma == std::string_view::npos) {
            comma = text.size();
        }
        const std::string_view id = text.substr(pos, comma - pos);
        if (id.empty() || id.size() > 40 || ids.size() >= CVaultService::kMaxIdsPerList) {
            return false;
        }
        for (char c : id) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') {
                return false;
            }
        }
        ids.emplace_back(id);
        pos = comma + 1;
    }
    return true;
}

std::span<const unsigned char> Bytes(std::string_view text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

int AuthFor(CVaultStore::Result result) {
    switch (result) {
    case CVaultStore::Result::Ok:
        return CVaultService::kAuthOk;
    case CVaultStore::Result::NotFound:
    case CVaultStore::Result::Conflict:
        return CVaultService::kAuthNotFound;
    case CVaultStore::Result::Error:
        break;
    }
    return CVaultService::kAuthFailed;
}

} // namespace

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
                                           std::string_view body) {
    const Endpoint* found = nullptr;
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

    std::lock_guard lock(m_mutex);
    Session session;
    const int auth = Authenticate(params, session);
    // A disabled account may still read the user list: that is where the
    // client learns the account was disabled and tells the user so.
    const bool disabledReadingUsers =
        auth == kAuthDisabled && session.verified && found->name == "getUserInfo.php";
    if (auth != kAuthOk && !disabledReadingUsers) {
        return {200, AuthReply(auth).Serialize()};
    }
    return {200, (this->*found->handler)(params, session).Serialize()};
}

int CVaultService::Authenticate(const CRequestParams& params, Session& session) {
    std::string userHex;
    std::string passwordHex;
    std::string companyHex;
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
    for (std::string_view keyText : {kSelfHostedServiceKeyText, kHostedServiceKeyText}) {
        CDBEncrypter encrypter(keyText);
        const std::string userName = encrypter.DecryptText(Bytes(userHex));
        if (!userName.empty()) {
            user = m_store.FindUserByName(userName);
        }
        if (user) {
            session.serviceKeyText = std::string(keyText);
            break;
        }
    }
    if (!user) {
        // Spend the time of a password check anyway, so the reply's timing does
        // not tell which e-mail addresses have accounts.
        if (m_dummyHash.empty()) {
            m_dummyHash = HashSecret("unknown user", m_strength);
        }
        VerifySecret(m_dummyHash, params.Get("pwd"));
        return kAuthWrongCredentials;
    }
    CDBEncrypter encrypter(session.serviceKeyText);
    std::string password = encrypter.DecryptText(Bytes(passwordHex));
    session.companyKey = encrypter.DecryptText(Bytes(companyHex));
    const std::optional<std::string> companyHash = m_store.GetInfo(CCompanyAdmin::kCompanyKeyHash);
    if (!companyHash) {
        return kAuthFailed;
    }
    const bool verified = VerifyCached(*user, password, session.companyKey, *companyHash);
    // Tell a wrong password from a wrong company key only when the pair failed.
    const bool passwordOk = verified || VerifySecret(user->passwordHash, password);
    sodium_memzero(password.data(), password.size());
    if (!passwordOk) {
        return kAuthWrongCredentials;
    }
    session.verified = verified;
    session.encrypted = m_admin.IsEncrypted();
    const bool disabled = user->accountDisabled;
    session.user = std::move(*user);
    if (disabled) {
        return kAuthDisabled;
    }
    return verified ? kAuthOk : kAuthWrongCompanyKey;
}

bool CVaultService::VerifyCached(const UserRow& user, std::string_view password,
                                 std::string_view companyKey, const std::string& companyHash) {
    std::string material = user.userId;
    for (std::string_view part : {password, companyKey, std::string_view(user.passwordHash),
                                  std::string_view(companyHash)}) {
        material.push_back('\0');
        material.append(part);
    }
    std::string digest(crypto_generichash_BYTES, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), digest.size(),
                       reinterpret_cast<const unsigned char*>(material.data()), material.size(),
                       reinterpret_cast<const unsigned char*>(m_digestKey.data()),
                       m_digestKey.size());
    sodium_memzero(material.data(), material.size());
    const auto now = std::chrono::steady_clock::now();
    const auto cached = m_verified.find(digest);
    if (cached != m_verified.end() && cached->second > now) {
        return true;
    }
    if (!VerifySecret(user.passwordHash, password) || !VerifySecret(companyHash, companyKey)) {
        return false;
    }
    if (m_verified.size() >= kMaxVerifiedEntries) {
        m_verified.clear();
    }
    m_verified[digest] = now + kVerifiedLifetime;
    return true;
}

bool CVaultService::ReadVaultValue(const Session& session, std::string_view wire,
                                   std::string& stored) const {
    if (!session.encrypted) {
        stored = std::string(wire);
        return stored.size() <= kMaxValueBytes;
    }
    return Decode0xHex(wire, stored) && stored.size() <= kMaxValueBytes &&
           stored.size() % CDBEncrypter::kBlockSize == 0;
}

std::string CVaultService::WriteVaultValue(const Session& session, std::string_view stored) const {
    return session.encrypted ? Base64Encode(stored) : std::string(stored);
}

bool CVaultService::CanDoRecord(const Session& session, int bit, const std::string& groupUid) {
    if (!groupUid.empty()) {
        const std::optional<GroupRow> group = m_store.FindGroup(groupUid);
        if (!group) {
            return false;
        }
        // Another user's personal group is closed to everyone else.
        if (group->uid != session.user.userId && m_store.FindUserById(group->uid)) {
            return false;
        }
        if (group->prevails) {
            return ((group->recordPermission >> bit) & 1) != 0;
        }
    }
    return ((session.user.recordPermission >> bit) & 1) != 0;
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

CJsonValue CVaultService::EditCategory(const CRequestParams& params, Session&) {
    const std::string& userId = params.Get("catgid");
    CJsonValue reply = AuthReply(kAuthOk);
    CJsonValue groups = CJsonValue::Array();
    for (const std::string& groupId : m_store.GroupsOfUser(userId)) {
        // The client adds the user's own id (the personal group) itself.
        if (groupId != userId) {
            CJsonValue item = CJsonValue::Object();
            item.Set("GROUPID", groupId);
            groups.Append(std::move(item));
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
    const std::string hash = HashSecret(password, m_strength);
    sodium_memzero(password.data(), password.size());
    if (password.empty() || hash.empty()) {
        return AuthReply(hash.empty() ? kAuthFailed : kAuthBadRequest);
    }
    return AuthReply(AuthFor(m_store.SetUserPassword(session.user.userId, hash)));
}

CJsonValue CVaultService::GetAppPrefDetails(const CRequestParams&, Session& session) {
    const std::vector<std::string> values = m_store.GetPreferences(session.user.userId);
    CJsonValue details = CJsonValue::Object();
    for (std::size_t i = 0; i < kPreferenceColumns.size() && i < values.size(); ++i) {
        const PreferenceColumn& column = kPreferenceColumns[i];
        details.Set(column.name, column.kind == PreferenceColumn::Kind::Binary
                                     ? Base64Encode(values[i])
                                     : values[i]);
    }
    details.Set(CCompanyAdmin::kPolicyCharsetFlag,
                m_store.GetInfo(CCompanyAdmin::kPolicyCharsetFlag).value_or("0"));
    details.Set(CCompanyAdmin::kPolicyMinLength,
                m_store.GetInfo(CCompanyAdmin::kPolicyMinLength).value_or("0"));
    CJsonValue columns = CJsonValue::Object();
    if (const auto saved = m_store.GetColumns(session.user.userId, "")) {
        for (int i = 0; i < kColumnCount; ++i) {
            columns.Set("COLUMN" + std::to_string(i + 1), CJsonValue::Number((*saved)[i]));
        }
    }
    CJsonValue reply = AuthReply(kAuthOk);
    reply.Set("appdetailsAry", std::move(details));
    reply.Set("colmnDetailsAry", std::move(columns));
    return reply;
}

CJsonValue CVaultService::SaveAppPre(const CRequestParams& params, Session& session) {
    const std::vector<std::string> credentials = {"user_name", "pwd", "masterpwd"};
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& pair : params.All()) {
        if (std::find(credentials.begin(), credentials.end(), pair.first) == credentials.end()) {
            pairs.push_back(pair);
        }
    }
    if (!pairs.empty() && pairs.front().first == "columnInfoTable") {
        if (params.Get("columnInfoTable") != "1") {
            return AuthReply(kAuthBadRequest);
        }
        const std::string& typeId = params.Get("TYPEID");
        if (!typeId.empty() && !IsIdText(typeId)) {
            return AuthReply(kAuthBadRequest);
        }
        std::vector<long long> columns;
        for (int i = 1; i <= kColumnCount; ++i) {
            long long value = 0;
            if (!ParseInteger(params.Get("COLUMN" + std::to_string(i)), INT32_MIN, UINT32_MAX,
                              value)) {
                return AuthReply(kAuthBadRequest);
            }
            columns.push_back(value);
        }
        return AuthReply(AuthFor(m_store.SaveColumns(session.user.userId, typeId, columns)));
    }

    std::vector<std::pair<const PreferenceColumn*, std::string>> values;
    for (const auto& [rawName, value] : pairs) {
        // The font save announces itself with a marker pair.
        if (rawName == "appPrefTable") {
            continue;
        }
        // The Security page sends "CLEARCLIPBOARDTIMER " with a trailing space.
        std::string_view name = rawName;
        while (!name.empty() && name.back() == ' ') {
            name.remove_suffix(1);
        }
        const auto column =
            std::find_if(kPreferenceColumns.begin(), kPreferenceColumns.end(),
                         [&](const PreferenceColumn& candidate) { return candidate.name == name; });
        if (column == kPreferenceColumns.end() || column->readOnly) {
            return AuthReply(kAuthBadRequest);
        }
        std::string stored;
        long long number = 0;
        switch (column->kind) {
        case PreferenceColumn::Kind::Integer:
            if (!ParseInteger(value, INT32_MIN, UINT32_MAX, number)) {
                return AuthReply(kAuthBadRequest);
            }
            stored = std::to_string(number);
            break;
        case PreferenceColumn::Kind::Identifier:
            if (!value.empty() && !IsIdText(value)) {
                return AuthReply(kAuthBadRequest);
            }
            stored = value;
            break;
        case PreferenceColumn::Kind::Text:
            if (value.size() > column->maxLength) {
                return AuthReply(kAuthBadRequest);
            }
            stored = value;
            break;
        case PreferenceColumn::Kind::Binary:
            // "0x" + hexadecimal; "0x" alone means no bytes.
            if (!Decode0xHex(value, stored) || stored.size() > kMaxPreferenceBinary) {
                return AuthReply(kAuthBadRequest);
            }
            break;
        }
        values.emplace_back(&*column, std::move(stored));
    }
    return AuthReply(
        AuthFor(m_store.SavePreferences(session.user.userId, session.user.userName, values)));
}

CJsonValue CVaultService::GetAllCategory(const CRequestParams&, Session& session) {
    CJsonValue groups = CJsonValue::Array();
    CJsonValue members = CJsonValue::Array();
    CJsonValue subGroups = CJsonValue::Array();
    for (const GroupRow& group : m_store.ListGroups()) {
        CJsonValue item = CJsonValue::Object();
        item.Set("GROUPID", group.uid)
            .Set("NAME", WriteVaultValue(session, group.name))
            .Set("RECORDPERMISSION", CJsonValue::Number(group.recordPermission))
            .Set("GROUPPERMISSIONPREVAILS", group.prevails ? "1" : "0");
        groups.Append(std::move(item));
        CJsonValue userIds = CJsonValue::Array();
        for (const std::string& id : group.memberIds) {
            userIds.Append(CJsonValue::String(id));
        }
        members.Append(CJsonValue::Object().Set("USERID", std::move(userIds)));
        CJsonValue subGroupIds = CJsonValue::Array();
        for (const std::string& id : group.subGroupIds) {
            subGroupIds.Append(CJsonValue::String(id));
        }
        subGroups.Append(CJsonValue::Object().Set("SUBGROUPID", std::move(subGroupIds)));
    }
    CJsonValue reply = AuthReply(kAuthOk);
    reply.Set("categoriesAry", std::move(groups));
    reply.Set("userIdAry", std::move(members));
    reply.Set("subGroupAry", std::move(subGroups));
    return reply;
}

CJsonValue CVaultService::GetAllType(const CRequestParams&, Session& session) {
    CJsonValue types = CJsonValue::Array();
    for (const TypeRow& type : m_store.ListTypes()) {
        CJsonValue item = CJsonValue::Object();
        item.Set("UID", type.uid)
            .Set("NAME", WriteVaultValue(session, type.name))
            .Set("ICONID", CJsonValue::Number(type.iconId))
            .Set("MASKS", CJsonValue::Number(type.masks));
        for (int i = 0; i < 10; ++i) {
            item.Set("FIELD" + std::to_string(i + 1), WriteVaultValue(session, type.fields[i]));
        }
        types.Append(std::move(item));
    }
    CJsonValue reply = AuthReply(kAuthOk);
    reply.Set("typesAry", std::move(types));
    return reply;
}

CJsonValue CVaultService::GetAllRecords(const CRequestParams&, Session& session) {
    CJsonValue records = CJsonValue::Array();
    CJsonValue customizations = CJsonValue::Array();
    for (const RecordRow& record : m_store.ListRecords()) {
        CJsonValue item = CJsonValue::Object();
        item.Set("RECORDID", record.recordId)
            .Set("TYPEUID", WireId(record.typeUid))
            .Set("GROUPUID", WireId(record.groupUid));
        for (int i = 0; i < 10; ++i) {
            item.Set("FIELD" + std::to_string(i + 1), WriteVaultValue(session, record.fields[i]));
        }
        item.Set("NOTE", WriteVaultValue(session, record.note))
            .Set("HASATTACHMENT", record.hasAttachment ? "1" : "0")
            .Set("ATTACHMENTNAME", WriteVaultValue(session, record.attachmentName))
            .Set("ENCRYPTIONKEY", WriteVaultValue(session, record.encryptionKey))
            .Set("HASCUSTOMFIELD", record.hasCustomField ? "1" : "0")
            .Set("VIEWCOUNT", CJsonValue::Number(record.viewCount));
        records.Append(std::move(item));

        // "fieldAry" runs parallel to "recordsAry", one entry per record; a
        // record without customisation gets its type's icon and masks and no
        // titles, which is what the client already holds for it.
        const bool custom = record.hasCustomField && record.hasCustomRow;
        CJsonValue field = CJsonValue::Object();
        field.Set("ICONID", CJsonValue::Number(custom ? record.customIconId : record.typeIconId))
            .Set("MASKS", CJsonValue::Number(custom ? record.customMasks : record.typeMasks));
        for (int i = 0; i < 10; ++i) {
            field.Set("FIELD" + std::to_string(i + 1),
                      custom ? WriteVaultValue(session, record.customTitles[i]) : std::string());
        }
        customizations.Append(std::move(field));
    }
    CJsonValue reply = AuthReply(kAuthOk);
    reply.Set("recordsAry", std::move(records));
    reply.Set("fieldAry", std::move(customizations));
    return reply;
}

CJsonValue CVaultService::GetAttachment(const CRequestParams& params, Session&) {
    const std::optional<AttachmentRow> attachment = m_store.GetAttachment(params.Get("RECORDID"));
    CJsonValue reply = AuthReply(attachment ? kAuthOk : kAuthNotFound);
    reply.Set("DATA", attachment ? Base64Encode(attachment->data) : std::string());
    return reply;
}

CJsonValue CVaultService::GetCustomIcon(const CRequestParams&, Session&) {
    CJsonValue icons = CJsonValue::Array();
    for (const CustomIconRow& icon : m_store.ListCustomIcons()) {
        CJsonValue item = CJsonValue::Object();
        item.Set("ICONINDEX", CJsonValue::Number(icon.iconIndex))
            .Set("DATA", Base64Encode(icon.data));
        icons.Append(std::move(item));
    }
    CJsonValue reply = AuthReply(kAuthOk);
    reply.Set("customIconAry", std::move(icons));
    return reply;
}

CJsonValue CVaultService::SmartListReply(SmartList list, const Session& session) {
    CJsonValue ids = CJsonValue::Array();
    for (const std::string& id : m_store.GetSmartList(list, session.user.userId)) {
        ids.Append(CJsonValue::String(id));
    }
    CJsonValue reply = AuthReply(kAuthOk);
    reply.Set("recordIdAry", std::move(ids));
    return reply;
}

CJsonValue CVaultService::GetRecentlyAdded(const CRequestParams&, Session& session) {
    return SmartListReply(SmartList::RecentlyAdded, session);
}

CJsonValue CVaultService::GetRecentlyModified(const CRequestParams&, Session& session) {
    return SmartListReply(SmartList::RecentlyModified, session);
}

CJsonValue CVaultService::GetRecentlyViewed(const CRequestParams&, Session& session) {
    return SmartListReply(SmartList::RecentlyViewed, session);
}

CJsonValue CVaultService::GetMostViewed(const CRequestParams&, Session& session) {
    return SmartListReply(SmartList::MostViewed, session);
}

CJsonValue CVaultService::UpdateViewCount(const CRequestParams& params, Session& session) {
    const std::string& recordId = params.Get("RECORDID");
    if (!IsIdText(recordId)) {
        return AuthReply(kAuthBadRequest);
    }
    const CVaultStore::Result counted = m_store.AddView(recordId);
    if (counted != CVaultStore::Result::Ok) {
        return AuthReply(AuthFor(counted));
    }
    const CVaultStore::Result viewed =
        m_store.PushSmartList(SmartList::RecentlyViewed, session.user.userId, recordId);
    const CVaultStore::Result most =
        m_store.PushSmartList(SmartList::MostViewed, session.user.userId, recordId);
    return AuthReply(AuthFor(viewed != CVaultStore::Result::Ok ? viewed : most));
}

CJsonValue CVaultService::SaveType(const CRequestParams& params, Session& session, bool isNew) {
    const int bit = isNew ? 0 : 1;
    if (((session.user.typePermission >> bit) & 1) == 0) {
        return AuthReply(kAuthDenied);
    }
    TypeRow type;
    if (isNew) {
        type.uid = m_store.NewItemId();
    } else if (!IsIdText(params.Get("UID"))) {
        return AuthReply(kAuthBadRequest);
    } else {
        type.uid = params.Get("UID");
    }
    if (type.uid.empty() || !ReadVaultValue(session, params.Get("NAME"), type.name) ||
        !ParseNumber(params.Get("ICONID"), 0, 65535, type.iconId) ||
        !ParseNumber(params.Get("MASKS"), 0, 65535, type.masks)) {
        return AuthReply(kAuthBadRequest);
    }
    for (int i = 0; i < 10; ++i) {
        if (!ReadVaultValue(session, params.Get("FIELD" + std::to_string(i + 1)), type.fields[i])) {
            return AuthReply(kAuthBadRequest);
        }
    }
    const CVaultStore::Result result = isNew ? m_store.AddType(type) : m_store.UpdateType(type);
    CJsonValue reply = AuthReply(AuthFor(result));
    if (isNew && result == CVaultStore::Result::Ok) {
        reply.Set("UID", type.uid);
    }
    return reply;
}

CJsonValue CVaultService::SaveNewType(const CRequestParams& params, Session& session) {
    return SaveType(params, session, true);
}

CJsonValue CVaultService::SaveEditedType(const CRequestParams& params, Session& session) {
    return SaveType(params, session, false);
}

CJsonValue CVaultService::DeleteType(const CRequestParams& params, Session& session) {
    if (((session.user.typePermission >> 2) & 1) == 0) {
        return AuthReply(kAuthDenied);
    }
    const std::string& uid = params.Get("UID");
    if (!IsIdText(uid)) {
        return AuthReply(kAuthBadRequest);
    }
    return AuthReply(AuthFor(m_store.DeleteType(uid)));
}

CJsonValue CVaultService::SaveRecord(const CRequestParams& params, Session& session, bool isNew) {
    RecordRow record;
    if (isNew) {
        record.recordId = m_store.NewItemId();
    } else if (!IsIdText(params.Get("RECORDID"))) {
        return AuthReply(kAuthBadRequest);
    } else {
        record.recordId = params.Get("RECORDID");
    }
    int viewCount = 0;
    bool hasAttachment = false;
    if (record.recordId.empty() || !ParseItemRef(params.Get("TYPEUID"), record.typeUid) ||
        !ParseItemRef(params.Get("GROUPUID"), record.groupUid) ||
        !ReadVaultValue(session, params.Get("NOTE"), record.note) ||
        !ParseFlag(params.Get("HASCUSTOMFIELD"), record.hasCustomField) ||
        !ParseNumber(params.Get("VIEWCOUNT"), INT32_MIN, INT32_MAX, viewCount) ||
        (!isNew && !ParseFlag(params.Get("HASATTACHMENT"), hasAttachment))) {
        return AuthReply(kAuthBadRequest);
    }
    // The client sends the low 32 bits of its count as a signed number.
    record.viewCount = static_cast<std::uint32_t>(viewCount);
    for (int i = 0; i < 10; ++i) {
        if (!ReadVaultValue(session, params.Get("FIELD" + std::to_string(i + 1)),
                            record.fields[i])) {
            return AuthReply(kAuthBadRequest);
        }
    }
    if (record.hasCustomField) {
        if (!ParseNumber(params.Get("ICONID"), 0, 65535, record.customIconId) ||
            !ParseNumber(params.Get("MASKS"), 0, 65535, record.customMasks)) {
            return AuthReply(kAuthBadRequest);
        }
        for (int i = 0; i < 10; ++i) {
            if (!ReadVaultValue(session, params.Get("FIELDTITLE" + std::to_string(i + 1)),
                                record.customTitles[i])) {
                return AuthReply(kAuthBadRequest);
            }
        }
    }
    if (isNew) {
        if (!CanDoRecord(session, 0, record.groupUid)) {
            return AuthReply(kAuthDenied);
        }
    } else {
        // Moving a record needs the edit right where it is and where it goes.
        const std::optional<RecordRow> existing = m_store.FindRecord(record.recordId);
        if (!existing) {
            return AuthReply(kAuthNotFound);
        }
        if (!CanDoRecord(session, 1, existing->groupUid) ||
            !CanDoRecord(session, 1, record.groupUid)) {
            return AuthReply(kAuthDenied);
        }
    }
    const CVaultStore::Result result =
        isNew ? m_store.AddRecord(record) : m_store.UpdateRecord(record);
    if (result != CVaultStore::Result::Ok) {
        return AuthReply(AuthFor(result));
    }
    const CVaultStore::Result listed =
        m_store.PushSmartList(isNew ? SmartList::RecentlyAdded : SmartList::RecentlyModified,
                              session.user.userId, record.recordId);
    CJsonValue reply = AuthReply(AuthFor(listed));
    if (isNew) {
        reply.Set("RECORDID", record.recordId);
    }
    return reply;
}

CJsonValue CVaultService::SaveNewRecord(const CRequestParams& params, Session& session) {
    return SaveRecord(params, session, true);
}

CJsonValue CVaultService::SaveEditedRecord(const CRequestParams& params, Session& session) {
    return SaveRecord(params, session, false);
}

CJsonValue CVaultService::DeleteRecord(const CRequestParams& params, Session& session) {
    const std::string& recordId = params.Get("RECORDID");
    if (!IsIdText(recordId)) {
        return AuthReply(kAuthBadRequest);
    }
    const std::optional<RecordRow> record = m_store.FindRecord(recordId);
    if (!record) {
        return AuthReply(kAuthNotFound);
    }
    if (!CanDoRecord(session, 2, record->groupUid)) {
        return AuthReply(kAuthDenied);
    }
    return AuthReply(AuthFor(m_store.DeleteRecord(recordId)));
}

CJsonValue CVaultService::SaveGroup(const CRequestParams& params, Session& session, bool isNew) {
    const int bit = isNew ? 0 : 1;
    if (((session.user.groupPermission >> bit) & 1) == 0) {
        return AuthReply(kAuthDenied);
    }
    GroupRow group;
    if (isNew) {
        group.uid = m_store.NewItemId();
    } else if (!IsIdText(params.Get("UID"))) {
        return AuthReply(kAuthBadRequest);
    } else {
        group.uid = params.Get("UID");
        // Personal groups belong to the server, which names them.
        if (m_store.FindUserById(group.uid)) {
            return AuthReply(kAuthDenied);
        }
    }
    if (group.uid.empty() || !ReadVaultValue(session, params.Get("NAME"), group.name) ||
        !ParseNumber(params.Get("RECORDPERMISSION"), 0, 65535, group.recordPermission) ||
        !ParseFlag(params.Get("GROUPPERMISSIONPREVAILS"), group.prevails) ||
        !ParseIdList(params.Get("userIdAry"), group.memberIds) ||
        !ParseIdList(params.Get("subGroupIdAry"), group.subGroupIds) ||
        std::find(group.subGroupIds.begin(), group.subGroupIds.end(), group.uid) !=
            group.subGroupIds.end()) {
        return AuthReply(kAuthBadRequest);
    }
    const CVaultStore::Result result = isNew ? m_store.AddGroup(group) : m_store.UpdateGroup(group);
    CJsonValue reply = AuthReply(AuthFor(result));
    if (isNew && result == CVaultStore::Result::Ok) {
        reply.Set("GROUPID", group.uid);
    }
    return reply;
}

CJsonValue CVaultService::SaveNewGroup(const CRequestParams& params, Session& session) {
    return SaveGroup(params, session, true);
}

CJsonValue CVaultService::SaveEditedGroup(const CRequestParams& params, Session& session) {
    return SaveGroup(params, session, false);
}

CJsonValue CVaultService::DeleteGroup(const CRequestParams& params, Session& session) {
    if (((session.user.groupPermission >> 2) & 1) == 0) {
        return AuthReply(kAuthDenied);
    }
    const std::string& uid = params.Get("UID");
    if (!IsIdText(uid)) {
        return AuthReply(kAuthBadRequest);
    }
    if (m_store.FindUserById(uid)) {
        return AuthReply(kAuthDenied);
    }
    return AuthReply(AuthFor(m_store.DeleteGroup(uid)));
}

CJsonValue CVaultService::SaveAttachment(const CRequestParams& params, Session& session) {
    AttachmentRow attachment;
    attachment.recordId = params.Get("RECORDID");
    if (!IsIdText(attachment.recordId) ||
        !ReadVaultValue(session, params.Get("ATTACHMENTNAME"), attachment.attachmentName) ||
        !ReadVaultValue(session, params.Get("ENCRYPTIONKEY"), attachment.encryptionKey) ||
        !Decode0xHex(params.Get("DATA"), attachment.data) || attachment.data.empty() ||
        attachment.data.size() > kMaxAttachmentBytes) {
        return AuthReply(kAuthBadRequest);
    }
    const std::optional<RecordRow> record = m_store.FindRecord(attachment.recordId);
    if (!record) {
        return AuthReply(kAuthNotFound);
    }
    // A new record gets its attachment right after it was added, so adding
    // counts as well as editing.
    if (!CanDoRecord(session, 0, record->groupUid) && !CanDoRecord(session, 1, record->groupUid)) {
        return AuthReply(kAuthDenied);
    }
    return AuthReply(AuthFor(m_store.SaveAttachment(attachment)));
}

CJsonValue CVaultService::CopyAttachment(const CRequestParams& params, Session& session) {
    const std::string& source = params.Get("srcRECORDID");
    const std::string& target = params.Get("destRECORDID");
    if (!IsIdText(source) || !IsIdText(target)) {
        return AuthReply(kAuthBadRequest);
    }
    const std::optional<RecordRow> record = m_store.FindRecord(target);
    if (!record) {
        return AuthReply(kAuthNotFound);
    }
    if (!CanDoRecord(session, 0, record->groupUid) && !CanDoRecord(session, 1, record->groupUid)) {
        return AuthReply(kAuthDenied);
    }
    return AuthReply(AuthFor(m_store.CopyAttachment(source, target)));
}

CJsonValue CVaultService::RemoveAttachment(const CRequestParams& params, Session& session) {
    const std::string& recordId = params.Get("RECORDID");
    if (!IsIdText(recordId)) {
        return AuthReply(kAuthBadRequest);
    }
    const std::optional<RecordRow> record = m_store.FindRecord(recordId);
    if (!record) {
        return AuthReply(kAuthNotFound);
    }
    if (!CanDoRecord(session, 0, record->groupUid) && !CanDoRecord(session, 1, record->groupUid)) {
        return AuthReply(kAuthDenied);
    }
    return AuthReply(AuthFor(m_store.RemoveAttachment(recordId)));
}

CJsonValue CVaultService::SaveCustomIcon(const CRequestParams& params, Session& session) {
    // Icons are chosen in the type and group editors.
    if ((session.user.typePermission & 3) == 0 && (session.user.groupPermission & 3) == 0) {
        return AuthReply(kAuthDenied);
    }
    std::string data;
    if (!Decode0xHex(params.Get("DATA"), data) || data.empty() || data.size() > kMaxIconBytes) {
        return AuthReply(kAuthBadRequest);
    }
    const std::optional<int> index = m_store.AddCustomIcon(data);
    if (!index) {
        return AuthReply(kAuthFailed);
    }
    CJsonValue reply = AuthReply(kAuthOk);
    reply.Set("ICONINDEX", CJsonValue::Number(*index));
    return reply;
}

} // namespace cofferly
