/*
 * Sets up and maintains a company vault through a CVaultStore. Init writes the company key hash,
 * the encryption flag, a default password policy and the built-in types. Users, groups and
 * memberships are then added or changed through the store. Failures return false or nothing and
 * leave a message in error. Protected texts pass through SealText and OpenText, which read the
 * ENCRYPTED row on every call. CreateDemo chains Init, AddUser, EnsurePersonalGroup, AddGroup and
 * batched AddRecords to build a sample company.
 */
#include "server/CCompanyAdmin.h"

#include "core/crypto/CDBEncrypter.h"

#include <array>
#include <string>

namespace cofferly {

namespace {

// Plausible values for the demo's generated records, so that the demo looks like a company's
// vault.
std::array<std::string, 4> DemoValues(std::string_view type, int i) {
    // Every value is derived from i alone, so the same count always gives the same demo. For i = 4
    // the values are number "1004", place "Old Town" and password "ember-birch-48": kWords[4],
    // kWords[(4 / 3) % 9], and (4 * 37) % 100 = 48.
    static constexpr std::string_view kPlaces[] = {
        "Harbour", "Northgate", "Riverside", "Hillcrest", "Old Town", "Westfield", "Lakeside"};
    static constexpr std::string_view kWords[] = {"amber", "birch",   "cobalt",  "delta", "ember",
                                                  "fjord", "granite", "harvest", "indigo"};
    const std::string number = std::to_string(1000 + i);
    const std::string place(kPlaces[i % std::size(kPlaces)]);
    const std::string password = std::string(kWords[i % std::size(kWords)]) + "-" +
                                 std::string(kWords[(i / 3) % std::size(kWords)]) + "-" +
                                 std::to_string((i * 37) % 100);
    // Bank layout. For i = 4 this gives "Old Town Savings 1004", account "40-1004-14" (4 % 90 +
    // 10), PIN 1000 + (4 * 7919) % 9000 = 5676, and the branch "Old Town".
    if (type == "0000000000000010")
        return {place + " Savings " + number, "40-" + number + "-" + std::to_string(i % 90 + 10),
                std::to_string(1000 + (i * 7919) % 9000), place};
    // Card layout. Months 1 to 9 get a leading zero. For example, i = 10 gives month 11 and the
    // expiry "11/29" (27 + 10 % 4).
    if (type == "0000000000000011")
        return {"Staff card " + number,
                "4000 1234 " + number + " " + std::to_string(1000 + i % 9000),
                std::string(i % 12 < 9 ? "0" : "") + std::to_string(i % 12 + 1) + "/" +
                    std::to_string(27 + i % 4),
                std::to_string(100 + (i * 131) % 900)};
    if (type == "0000000000000013")
        return {place + " mailbox " + number, "team" + number + "@example.com", password,
                "imap.example.com"};
    if (type == "0000000000000014")
        return {"Design Suite " + std::to_string(i % 9 + 1), "KX" + number + "-QP" + number + "-7Z",
                std::to_string(i % 5 + 1) + ".0", "2025"};
    // Any other type id falls through to the portal layout, including the web-login type, which
    // has no branch of its own.
    return {place + " portal " + number, "user" + number, password,
            "https://portal" + number + ".example.com"};
}

} // namespace

// The store is held by reference and must outlive this object. The strength is used for every
// password and key hash made here.
CCompanyAdmin::CCompanyAdmin(CVaultStore& store, HashStrength strength)
    : m_store(store), m_strength(strength) {}

bool CCompanyAdmin::IsInitialised() {
    return m_store.GetInfo(kCompanyKeyHash).has_value();
}

bool CCompanyAdmin::IsEncrypted() {
    // A missing ENCRYPTED row counts as encrypted; only the exact text "0" means plain. Before
    // Init has run, SealText therefore encrypts.
    return m_store.GetInfo(kEncrypted).value_or("1") != "0";
}

bool CCompanyAdmin::CheckCompanyKey(std::string_view companyKey) {
    const std::optional<std::string> hash = m_store.GetInfo(kCompanyKeyHash);
    // Without a hash row the key is refused without calling VerifySecret.
    return hash && VerifySecret(*hash, companyKey);
}

// Init runs only once, because the presence of the key hash row is what marks a vault as
// initialised.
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
    // ENCRYPTED is written before the types are sealed, so an empty key stores the type names as
    // plain text. The key hash row comes last of the four info rows.
    if (!m_store.SetInfo(kEncrypted, companyKey.empty() ? "0" : "1") ||
        !m_store.SetInfo(kPolicyMinLength, "4") || !m_store.SetInfo(kPolicyCharsetFlag, "0") ||
        !m_store.SetInfo(kCompanyKeyHash, hash)) {
        error = "cannot write the company settings: " + m_store.LastError();
        return false;
    }
    for (const BuiltInType& builtIn : kBuiltInTypes) {
        TypeRow type;
        type.uid = std::string(builtIn.uid);
        type.name = SealText(companyKey, builtIn.name);
        type.iconId = builtIn.iconId;
        type.masks = builtIn.masks;
        // Built-in field names fill the first slots and slot 9 receives "Date Mod"; all other
        // slots are empty, and every slot is sealed. For example, "Bank Account" ends up with
        // Bank, Account Number, PIN and Branch in slots 0 to 3.
        for (std::size_t i = 0; i < type.fields.size(); ++i) {
            type.fields[i] = SealText(companyKey, i < builtIn.fields.size() ? builtIn.fields[i]
                                                  : i == 9                  ? "Date Mod"
                                                                            : "");
        }
        if (m_store.AddType(type) != CVaultStore::Result::Ok) {
            error = "cannot store the built-in types: " + m_store.LastError();
            return false;
        }
    }
    return true;
}

bool CCompanyAdmin::IsBuiltInId(std::string_view id) {
    // Reserved means 16 characters whose first 14 are '0'. For example, "0000000000000012" is
    // reserved and "0000000000000112" is not.
    return id.size() == 16 && id.substr(0, 14) == "00000000000000";
}

// The lookup goes by user name, which AddUser fills with the e-mail address. error is set only
// when no user is found.
std::optional<UserRow> CCompanyAdmin::FindUser(std::string_view email, std::string& error) {
    std::optional<UserRow> user = m_store.FindUserByName(email);
    if (!user) {
        error = "no user named " + std::string(email);
    }
    return user;
}

bool CCompanyAdmin::SetUserDisabled(std::string_view email, bool disabled, std::string& error) {
    const std::optional<UserRow> user = FindUser(email, error);
    if (!user) {
        return false;
    }
    if (m_store.SetUserDisabled(user->userId, disabled) != CVaultStore::Result::Ok) {
        error = "cannot update the user: " + m_store.LastError();
        return false;
    }
    return true;
}

bool CCompanyAdmin::DeleteUser(std::string_view email, std::string& error) {
    const std::optional<UserRow> user = FindUser(email, error);
    if (!user) {
        return false;
    }
    if (m_store.DeleteUser(user->userId) != CVaultStore::Result::Ok) {
        error = "cannot delete the user: " + m_store.LastError();
        return false;
    }
    return true;
}

// words are taken in the order group, type, record, data. Each optional is applied on its own, and
// then the whole row is written back.
bool CCompanyAdmin::SetPermissions(std::string_view email,
                                   const std::optional<std::array<int, 4>>& words,
                                   std::optional<bool> canChangePassword, std::string& error) {
    std::optional<UserRow> user = FindUser(email, error);
    if (!user) {
        return false;
    }
    if (words) {
        user->groupPermission = (*words)[0];
        user->typePermission = (*words)[1];
        user->recordPermission = (*words)[2];
        user->dataPermission = (*words)[3];
    }
    if (canChangePassword) {
        user->canChangePassword = *canChangePassword;
    }
    if (m_store.SetUserPermissions(*user) != CVaultStore::Result::Ok) {
        error = "cannot update the user: " + m_store.LastError();
        return false;
    }
    return true;
}

bool CCompanyAdmin::ResetPassword(std::string_view email, std::string_view password,
                                  std::string& error) {
    const std::optional<UserRow> user = FindUser(email, error);
    if (!user) {
        return false;
    }
    // The user is looked up first, so an unknown user is reported even when the password is empty
    // too.
    if (password.empty()) {
        error = "the new password is empty";
        return false;
    }
    const std::string hash = HashSecret(password, m_strength);
    // An empty hash and a store failure share one message.
    if (hash.empty() || m_store.SetUserPassword(user->userId, hash) != CVaultStore::Result::Ok) {
        error = "cannot store the new password: " + m_store.LastError();
        return false;
    }
    return true;
}

bool CCompanyAdmin::ChangeMembership(std::string_view companyKey, std::string_view groupName,
                                     std::string_view email, bool add, std::string& error) {
    // The key is checked first because group names are sealed under it, and the comparison below
    // needs the right key to open them.
    if (!CheckCompanyKey(companyKey)) {
        error = "the company key is wrong";
        return false;
    }
    const std::optional<UserRow> user = FindUser(email, error);
    if (!user) {
        return false;
    }
    std::optional<GroupRow> found;
    for (GroupRow& group : m_store.ListGroups()) {
        // Personal groups have their one member for good.
        if (!m_store.FindUserById(group.uid) && OpenText(companyKey, group.name) == groupName) {
            found = std::move(group);
            break;
        }
    }
    if (!found) {
        error = "no shared group named " + std::string(groupName);
        return false;
    }
    const CVaultStore::Result result = add ? m_store.AddMember(found->uid, user->userId)
                                           : m_store.RemoveMember(found->uid, user->userId);
    // The store reports Conflict for an existing membership and NotFound for a missing one, and
    // each is turned into its own message.
    switch (result) {
    case CVaultStore::Result::Ok:
        return true;
    case CVaultStore::Result::Conflict:
        error = std::string(email) + " is already a member of " + std::string(groupName);
        return false;
    case CVaultStore::Result::NotFound:
        error = std::string(email) + " is not a member of " + std::string(groupName);
        return false;
    case CVaultStore::Result::Error:
        break;
    }
    error = "cannot change the membership: " + m_store.LastError();
    return false;
}

// Neither value is range-checked; both are stored as decimal text.
bool CCompanyAdmin::SetPasswordPolicy(int minLength, int charsetFlags, std::string& error) {
    if (!IsInitialised()) {
        error = "the vault has no company key yet (run init first)";
        return false;
    }
    if (!m_store.SetInfo(kPolicyMinLength, std::to_string(minLength)) ||
        !m_store.SetInfo(kPolicyCharsetFlag, std::to_string(charsetFlags))) {
        error = "cannot write the password policy: " + m_store.LastError();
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
    // The length is counted in bytes of the UTF-8 text, not in characters.
    if (user.userName.empty() || user.userName.size() > 40) {
        error = "the e-mail address must have 1 to 40 characters";
        return std::nullopt;
    }
    // The id and the hash are made before the store checks that the name is unique; a Conflict
    // from AddUser is reported as a duplicate name.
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

// A fresh encrypter is keyed from the key text on every call. The sealed bytes are copied into a
// std::string and may contain any byte values.
std::string CCompanyAdmin::SealText(std::string_view companyKey, std::string_view text) {
    if (!IsEncrypted()) {
        return std::string(text);
    }
    CDBEncrypter encrypter;
    encrypter.SetKeyFromText(companyKey);
    const std::vector<unsigned char> sealed = encrypter.EncryptText(text);
    return std::string(sealed.begin(), sealed.end());
}

// This is the inverse of SealText for the same key and the same ENCRYPTED setting.
std::string CCompanyAdmin::OpenText(std::string_view companyKey, std::string_view stored) {
    if (!IsEncrypted()) {
        return std::string(stored);
    }
    CDBEncrypter encrypter;
    encrypter.SetKeyFromText(companyKey);
    return encrypter.DecryptText(std::span<const unsigned char>(
        reinterpret_cast<const unsigned char*>(stored.data()), stored.size()));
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
    // An empty uid from NewItemId is refused as well, under the same message.
    if (group.uid.empty() || m_store.AddGroup(group) != CVaultStore::Result::Ok) {
        error = "cannot store the group (unknown member?): " + m_store.LastError();
        return std::nullopt;
    }
    return group.uid;
}

bool CCompanyAdmin::EnsurePersonalGroup(const UserRow& user, std::string_view companyKey) {
    // An existing group under the user's id counts as success and is left unchanged, so the call
    // can be repeated.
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

bool CCompanyAdmin::CreateDemo(int recordCount, std::string& report, std::string& error) {
    static constexpr std::string_view kCompanyKey = "Demo Company Key";
    struct DemoUser {
        const char* email;
        const char* password;
        const char* fullName;
        int group, type, record, data;
    };
    // erin belongs to no shared group: she sees her personal group only.
    static constexpr DemoUser kUsers[] = {
        {"alice@example.com", "alice-password", "Alice Admin", 7, 7, 7, 63},
        {"bob@example.com", "bob-password", "Bob Reader", 0, 0, 2, 9},
        {"erin@example.com", "erin-password", "Erin Outsider", 0, 0, 0, 9},
    };
    // Init runs only on a vault with neither a key hash nor users. An initialised vault must
    // already hold the demo key and no users.
    if (!IsInitialised() && m_store.ListUsers().empty() && !Init(kCompanyKey, error)) {
        return false;
    }
    if (!m_store.ListUsers().empty() || !CheckCompanyKey(kCompanyKey)) {
        error = "the vault is not empty; the demo company needs a new file";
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
        // AddUser took the row by value, so the new id has to be copied back before the personal
        // group is made.
        user.userId = *id;
        if (!EnsurePersonalGroup(user, kCompanyKey)) {
            error = "cannot create the personal group of " + user.userName;
            return false;
        }
        users.push_back(user);
    }
    const std::string& alice = users[0].userId;
    const std::string& bob = users[1].userId;
    struct DemoGroup {
        const char* name;
        int recordPermission;
        bool prevails;
        std::vector<std::string> members;
    };
    // In the Finance group the group's word 1 (add only) prevails. bob's own word 2 (edit only)
    // applies in Shared and Operations, so bob may edit there but only add in Finance.
    const DemoGroup kGroups[] = {
        {"Shared", 0, false, {alice, bob}},
        {"Finance", 1, true, {alice, bob}},
        {"Engineering", 0, false, {alice}},
        {"Operations", 0, false, {bob}},
    };
    std::vector<std::string> shared;
    for (const DemoGroup& demo : kGroups) {
        const std::optional<std::string> id = AddGroup(
            kCompanyKey, demo.name, demo.recordPermission, demo.prevails, demo.members, error);
        if (!id) {
            return false;
        }
        shared.push_back(*id);
    }

    const auto seal = [this](std::string_view text) { return SealText(kCompanyKey, text); };
    // Fields 0 to 8 are sealed, and any missing ones are left empty. Field 9 gets a fixed
    // modification date, and each record gets a new id.
    const auto makeRecord = [&](std::string_view type, const std::string& group,
                                const std::array<std::string, 4>& fields, std::string_view note) {
        RecordRow record;
        record.recordId = m_store.NewItemId();
        record.typeUid = std::string(type);
        record.groupUid = group;
        for (std::size_t i = 0; i < 9; ++i) {
            record.fields[i] = seal(i < fields.size() ? fields[i] : "");
        }
        record.fields[9] = seal("2024-03-05 00:00:00 +0000");
        record.note = seal(note);
        return record;
    };
    const std::string_view webLogin = kWebLoginTypeId;
    const std::string_view bank = kBuiltInTypes[0].uid;
    // The four records the clients' tests know by their field 1.
    std::vector<RecordRow> batch = {
        makeRecord(webLogin, shared[0],
                   {"alice", "alice", "Tr0ub4dor&3", "https://intranet.example.com"},
                   "Company intranet"),
        makeRecord(webLogin, shared[0],
                   {"build-bot", "build-bot", "c0rrect-h0rse", "https://ci.example.com"}, ""),
        makeRecord(bank, shared[1], {"First Harbour Bank", "12-3456-7890", "4321", "Morrowby"},
                   "Payroll account"),
        makeRecord(webLogin, alice,
                   {"alice.private", "alice", "s3cret!", "https://mail.example.com"},
                   "Alice's own"),
    };
    // The rest spread over the types and the shared groups; every tenth goes
    // to a personal group in turn.
    const std::string personal[] = {users[0].userId, users[1].userId, users[2].userId};
    constexpr std::size_t kBatch = 5000;
    // Generation starts after the four fixed records, so a recordCount of 4 or less stores just
    // those four. For example, i = 5 gives a bank record in shared[1] (Finance), and i = 19 goes
    // to personal[(19 / 10) % 3], which is bob's group.
    for (int i = static_cast<int>(batch.size()); i < recordCount; ++i) {
        const BuiltInType& type = kBuiltInTypes[i % std::size(kBuiltInTypes)];
        const std::string& group =
            i % 10 == 9 ? personal[(i / 10) % std::size(personal)] : shared[i % shared.size()];
        batch.push_back(makeRecord(type.uid, group, DemoValues(type.uid, i),
                                   i % 7 == 0 ? "Demo note " + std::to_string(i) : std::string()));
        // Records are stored in chunks of 5000 to bound the vector's size. The call after the loop
        // stores the remainder, which may be empty.
        if (batch.size() == kBatch) {
            if (m_store.AddRecords(batch) != CVaultStore::Result::Ok) {
                error = "cannot store the demo records: " + m_store.LastError();
                return false;
            }
            batch.clear();
        }
    }
    if (m_store.AddRecords(batch) != CVaultStore::Result::Ok) {
        error = "cannot store the demo records: " + m_store.LastError();
        return false;
    }
    // The report prints the company key and each password as plain text, since these are the
    // sign-in values.
    report = "Demo company created.\n  company key: " + std::string(kCompanyKey) + "\n";
    for (const DemoUser& demo : kUsers) {
        report += "  user: " + std::string(demo.email) + "  password: " + demo.password +
                  "  permissions (group,type,record,data): " + std::to_string(demo.group) + "," +
                  std::to_string(demo.type) + "," + std::to_string(demo.record) + "," +
                  std::to_string(demo.data) + "\n";
    }
    report += "  groups: Shared and Finance (alice, bob), Engineering (alice), Operations (bob)\n"
              "  records: " +
              std::to_string(std::max(recordCount, 4)) + "\n";
    return true;
}

} // namespace cofferly
