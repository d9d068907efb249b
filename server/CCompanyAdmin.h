#pragma once

#include "server/CVaultStore.h"
#include "server/SecretHash.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cofferly {

// Company-level set-up shared by the admin commands and the service: the
// company key, users, groups and the demo company. Protected texts are sealed
// the way the client seals them, so clients read server-made items unchanged.
class CCompanyAdmin {
public:
    // DATABASEINFOTABLE rows.
    static constexpr std::string_view kCompanyKeyHash = "COMPANYKEYHASH";
    static constexpr std::string_view kEncrypted = "ENCRYPTED";
    static constexpr std::string_view kPolicyMinLength = "PASSWDPOLICYMINLENGTH";
    static constexpr std::string_view kPolicyCharsetFlag = "PASSWDPOLICYCHARSETFLAG";

    // The built-in types every company gets, under reserved ids (first seven
    // bytes zero), which new items are never given. The web-login type is the
    // one the client's autofill reads: field 2 user name, field 3 password,
    // field 4 address; field 10 of every type holds the modification date.
    static constexpr std::string_view kWebLoginTypeId = "0000000000000012";
    struct BuiltInType {
        std::string_view uid;
        std::string_view name;
        int iconId;
        int masks;
        std::array<std::string_view, 4> fields;
    };
    static constexpr BuiltInType kBuiltInTypes[] = {
        {"0000000000000010",
         "Bank Account",
         47,
         0x0006,
         {"Bank", "Account Number", "PIN", "Branch"}},
        {"0000000000000011",
         "Credit Card",
         10,
         0x000A,
         {"Card Holder", "Card Number", "Expiry Date", "Security Code"}},
        {kWebLoginTypeId, "Web Login", 0, 0x0004, {"Description", "User Name", "Password", "URL"}},
        {"0000000000000013",
         "E-mail Account",
         2,
         0x0004,
         {"Description", "E-mail Address", "Password", "Mail Server"}},
        {"0000000000000014",
         "Software Licence",
         42,
         0x0002,
         {"Product", "Licence Key", "Version", "Purchased"}},
    };
    static bool IsBuiltInId(std::string_view id);

    static constexpr int kDemoRecordCount = 300;

    CCompanyAdmin(CVaultStore& store, HashStrength strength);

    // Sets the company key once and adds the built-in types; an empty key
    // makes a vault without encryption.
    bool Init(std::string_view companyKey, std::string& error);
    bool IsInitialised();
    bool IsEncrypted();
    bool CheckCompanyKey(std::string_view companyKey);

    // The new user's id, or nothing with error set.
    std::optional<std::string> AddUser(UserRow user, std::string_view password, std::string& error);
    std::optional<std::string> AddGroup(std::string_view companyKey, std::string_view name,
                                        int recordPermission, bool prevails,
                                        const std::vector<std::string>& memberIds,
                                        std::string& error);
    // The user's "Personal-" group carries the user's own id, which is how the
    // client finds it among the user's memberships.
    bool EnsurePersonalGroup(const UserRow& user, std::string_view companyKey);
    // A vault text as the client would store it: encrypted under the company
    // key when the vault is encrypted, else the text itself.
    std::string SealText(std::string_view companyKey, std::string_view text);

    // A vault text as stored, opened with the company key.
    std::string OpenText(std::string_view companyKey, std::string_view stored);

    // Account maintenance; users are named by their e-mail address.
    bool SetUserDisabled(std::string_view email, bool disabled, std::string& error);
    bool DeleteUser(std::string_view email, std::string& error);
    // Missing values keep what the user has.
    bool SetPermissions(std::string_view email, const std::optional<std::array<int, 4>>& words,
                        std::optional<bool> canChangePassword, std::string& error);
    bool ResetPassword(std::string_view email, std::string_view password, std::string& error);
    // Adds or removes a member of a shared group named in plain text.
    bool ChangeMembership(std::string_view companyKey, std::string_view groupName,
                          std::string_view email, bool add, std::string& error);
    // The policy the client checks new passwords against (0: no minimum).
    bool SetPasswordPolicy(int minLength, int charsetFlags, std::string& error);

    // Fills an empty vault with a demo company of recordCount records (at
    // least the four fixed ones); report lists the sign-in values.
    bool CreateDemo(int recordCount, std::string& report, std::string& error);

private:
    std::optional<UserRow> FindUser(std::string_view email, std::string& error);

    CVaultStore& m_store;
    HashStrength m_strength;
};

} // namespace cofferly
