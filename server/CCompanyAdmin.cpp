#include "server/CCompanyAdmin.h"

#include "core/crypto/CDBEncrypter.h"

#include <array>

namespace cofferly {

CCompanyAdmin::CCompanyAdmin(CVaultStore& store, HashStrength strength)
    : m_store(store), m_strength(strength) {}

bool CCompanyAdmin::IsInitialised() {
    return m_store.GetInfo(kCompanyKeyHash).has_value();
}

bool CCompanyAdmin::IsEncrypted() {
    return m_store.GetInfo(kEncrypted).value_or("1") != "0";
}

bool CCompanyAdmin::CheckCompanyKey(std::string_view companyKey) {
    const std::optional<std::string> hash = m_store.GetInfo(kCompanyKeyHash);
    return hash && VerifySecret(*hash, companyKey);
}

bool CCompanyAdmin::Init(std::string_view companyKey, std::string& error) {
    if (IsInitialised()) {
        error = "the vault already has a company key";
        return false;
    }
    const std::string hash = HashSecret(companyKey, m_strength);
    if (hash.empty()) {
        error = "cannot hash the company key";
        return false;
    }
    if (!m_store.SetInfo(kEncrypted, companyKey.empty() ? "0" : "1") ||
        !m_store.SetInfo(kPolicyMinLength, "4") || !m_store.SetInfo(kPolicyCharsetFlag, "0") ||
        !m_store.SetInfo(kCompanyKeyHash, hash)) {
        error = "cannot write the company settings: " + m_store.LastError();
        return false;
    }
    return true;
}

std::optional<std::string> CCompanyAdmin::AddUser(UserRow user, std::string_view password,
                                                  std::string& error) {
    if (!IsInitialised()) {
        error = "the vault has no company key yet (run init first)";
        return std::nullopt;
    }
    if (user.userName.empty() || user.userName.size() > 40) {
        error = "the e-mail address must have 1 to 40 characters";
        return std::nullopt;
    }
    user.userId = m_store.NewItemId();
    user.passwordHash = HashSecret(password, m_strength);
    if (user.userId.empty() || user.passwordHash.empty()) {
        error = "cannot create the user's id or password hash";
        return std::nullopt;
    }
    if (user.email.empty()) {
        user.email = user.userName;
    }
    switch (m_store.AddUser(user)) {
    case CVaultStore::Result::Ok:
        return user.userId;
    case CVaultStore::Result::Conflict:
        error = "a user named " + user.userName + " already exists";
        return std::nullopt;
    default:
        error = "cannot store the user: " + m_store.LastError();
        return std::nullopt;
    }
}

std::string CCompanyAdmin::SealText(std::string_view companyKey, std::string_view text) {
    if (!IsEncrypted()) {
        return std::string(text);
    }
    CDBEncrypter encrypter;
    encrypter.SetKeyFromText(companyKey);
    const std::vector<unsigned char> sealed = encrypter.EncryptText(text);
    return std::string(sealed.begin(), sealed.end());
}

std::optional<std::string> CCompanyAdmin::AddGroup(std::string_view companyKey,
                                                   std::string_view name, int recordPermission,
                                                   bool prevails,
                                                   const std::vector<std::string>& memberIds,
                                                   std::string& error) {
    if (!CheckCompanyKey(companyKey)) {
        error = "the company key is wrong";
        return std::nullopt;
    }
    GroupRow group;
    group.uid = m_store.NewItemId();
    group.name = SealText(companyKey, name);
    group.recordPermission = recordPermission;
    group.prevails = prevails;
    group.memberIds = memberIds;
    if (group.uid.empty() || m_store.AddGroup(group) != CVaultStore::Result::Ok) {
        error = "cannot store the group (unknown member?): " + m_store.LastError();
        return std::nullopt;
    }
    return group.uid;
}

bool CCompanyAdmin::EnsurePersonalGroup(const UserRow& user, std::string_view companyKey) {
    if (m_store.FindGroup(user.userId)) {
        return true;
    }
    GroupRow group;
    group.uid = user.userId;
    group.name = SealText(companyKey, "Personal-" + user.userName);
    // The owner may always add, edit and delete in the own group, whatever the
    // user's company-wide record permission says.
    group.recordPermission = 7;
    group.prevails = true;
    group.memberIds = {user.userId};
    return m_store.AddGroup(group) == CVaultStore::Result::Ok;
}

bool CCompanyAdmin::CreateDemo(std::string& report, std::string& error) {
    static constexpr std::string_view kCompanyKey = "Demo Company Key";
    struct DemoUser {
        const char* email;
        const char* password;
        const char* fullName;
        int group, type, record, data;
    };
    static constexpr DemoUser kUsers[] = {
        {"alice@example.com", "alice-password", "Alice Admin", 7, 7, 7, 63},
        {"bob@example.com", "bob-password", "Bob Reader", 0, 0, 2, 9},
    };
    if (!Init(kCompanyKey, error)) {
        return false;
    }
    std::vector<UserRow> users;
    for (const DemoUser& demo : kUsers) {
        UserRow user;
        user.userName = demo.email;
        user.fullName = demo.fullName;
        user.groupPermission = demo.group;
        user.typePermission = demo.type;
        user.recordPermission = demo.record;
        user.dataPermission = demo.data;
        const std::optional<std::string> id = AddUser(user, demo.password, error);
        if (!id) {
            return false;
        }
        user.userId = *id;
        if (!EnsurePersonalGroup(user, kCompanyKey)) {
            error = "cannot create the personal group of " + user.userName;
            return false;
        }
        users.push_back(user);
    }
    const std::vector<std::string> everyone = {users[0].userId, users[1].userId};
    const std::optional<std::string> shared =
        AddGroup(kCompanyKey, "Shared", 0, false, everyone, error);
    const std::optional<std::string> finance =
        AddGroup(kCompanyKey, "Finance", 1, true, everyone, error);
    if (!shared || !finance) {
        return false;
    }

    struct DemoType {
        const char* name;
        int icon;
        int masks;
        std::array<const char*, 9> fields;
    };
    static constexpr DemoType kTypes[] = {
        {"Web Login", 12, 0x0002, {"User Name", "Password", "URL", "", "", "", "", "", ""}},
        {"Bank Account",
         20,
         0x0006,
         {"Bank", "Account Number", "PIN", "Branch", "", "", "", "", ""}},
    };
    std::vector<std::string> typeIds;
    for (const DemoType& demo : kTypes) {
        TypeRow type;
        type.uid = m_store.NewItemId();
        type.name = SealText(kCompanyKey, demo.name);
        type.iconId = demo.icon;
        type.masks = demo.masks;
        for (int i = 0; i < 9; ++i) {
            type.fields[i] = SealText(kCompanyKey, demo.fields[i]);
        }
        type.fields[9] = SealText(kCompanyKey, "Date Mod");
        if (type.uid.empty() || m_store.AddType(type) != CVaultStore::Result::Ok) {
            error = "cannot store a demo type: " + m_store.LastError();
            return false;
        }
        typeIds.push_back(type.uid);
    }

    struct DemoRecord {
        int type;
        int group; // 0 shared, 1 finance, 2 alice's personal group
        std::array<const char*, 4> fields;
        const char* note;
    };
    static constexpr DemoRecord kRecords[] = {
        {0, 0, {"alice", "Tr0ub4dor&3", "https://intranet.example.com", ""}, "Company intranet"},
        {0, 0, {"build-bot", "c0rrect-h0rse", "https://ci.example.com", ""}, ""},
        {1, 1, {"First Harbour Bank", "12-3456-7890", "4321", "Morrowby"}, "Payroll account"},
        {0, 2, {"alice.private", "s3cret!", "https://mail.example.com", ""}, "Alice's own"},
    };
    const std::string groupIds[] = {*shared, *finance, users[0].userId};
    for (const DemoRecord& demo : kRecords) {
        RecordRow record;
        record.recordId = m_store.NewItemId();
        record.typeUid = typeIds[demo.type];
        record.groupUid = groupIds[demo.group];
        for (int i = 0; i < 9; ++i) {
            record.fields[i] = SealText(kCompanyKey, i < 4 ? demo.fields[i] : "");
        }
        record.fields[9] = SealText(kCompanyKey, "2024-03-05 00:00:00 +0000");
        record.note = SealText(kCompanyKey, demo.note);
        if (record.recordId.empty() || m_store.AddRecord(record) != CVaultStore::Result::Ok) {
            error = "cannot store a demo record: " + m_store.LastError();
            return false;
        }
    }
    report = "Demo company created.\n  company key: " + std::string(kCompanyKey) + "\n";
    for (const DemoUser& demo : kUsers) {
        report += "  user: " + std::string(demo.email) + "  password: " + demo.password +
                  "  permissions (group,type,record,data): " + std::to_string(demo.group) + "," +
                  std::to_string(demo.type) + "," + std::to_string(demo.record) + "," +
                  std::to_string(demo.data) + "\n";
    }
    return true;
}

} // namespace cofferly
