#pragma once

#include "server/CVaultStore.h"
#include "server/SecretHash.h"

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

    CCompanyAdmin(CVaultStore& store, HashStrength strength);

    // Sets the company key once; an empty key makes a vault without encryption.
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

    // Fills an empty vault with a demo company; report lists the sign-in values.
    bool CreateDemo(std::string& report, std::string& error);

private:
    CVaultStore& m_store;
    HashStrength m_strength;
};

} // namespace cofferly
