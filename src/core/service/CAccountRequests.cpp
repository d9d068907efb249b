/*
 * Runs the account requests that follow sign-in through the connector's JSON call and reads each
 * reply tree. A TreeError from parsing or from reading any field ends the request with the service
 * notice and 4444. LoadUserList builds users from the user array. For the entry whose user name
 * matches the settings, it calls LoadUserGroups to attach memberships. ChangePassword sends the
 * new password encrypted and updates local state only after the server accepts it.
 */
#include "core/service/CAccountRequests.h"

#include "core/crypto/CDBEncrypter.h"
#include "core/crypto/Encodings.h"
#include "core/crypto/SecureWipe.h"
#include "core/crypto/ServiceCredentials.h"
#include "core/model/CUserEntry.h"
#include "core/model/CUserList.h"
#include "core/service/CDBConnector.h"
#include "core/service/CReplyTree.h"
#include "core/service/ServiceEndpoints.h"

namespace cofferly {

namespace {

constexpr int kAuthOk = 1;

// One "userListAry" element; its reads raise the reply tree's error.
class ReplyUserEntry : public IUserEntry {
public:
    // Holds only a reference to the node. Here each entry is a temporary that lives just for the
    // MakeUserFromEntry call, inside the tree's lifetime.
    explicit ReplyUserEntry(const CReplyNode& node) : m_node(node) {}
    std::string GetText(std::string_view key) const override {
        return m_node.GetText(std::string(key));
    }
    int GetInt(std::string_view key) const override { return m_node.GetInt(std::string(key)); }
    bool GetBool(std::string_view key) const override { return m_node.GetBool(std::string(key)); }

private:
    const CReplyNode& m_node;
};

// The user name and password of the settings, wiped when the copy goes.
struct SettingsCopy {
    explicit SettingsCopy(const CDBConnector& connector) : settings(connector.GetSettings()) {}
    SettingsCopy(const SettingsCopy&) = delete;
    SettingsCopy& operator=(const SettingsCopy&) = delete;
    // Wipes the copied password and master password. The user name is left as it is.
    ~SettingsCopy() {
        SecureWipe(settings.password);
        SecureWipe(settings.masterPassword);
    }
    ConnectionSettings settings;
};

} // namespace

int CAccountRequests::LoadUserList(CUserList& users) const {
    const SettingsCopy current(*m_connector);
    int result = 0;
    try {
        CReplyTree tree;
        result = m_connector->RequestJson(endpoint::kGetUserInfo, std::string(), tree);
        for (const CReplyNode& element : tree.GetArray("userListAry")) {
            std::unique_ptr<CUserItem> user = MakeUserFromEntry(ReplyUserEntry(element));
            // Only the signed-in user with a non-empty id gets groups. Every other user is
            // inserted without memberships.
            if (element.GetText(std::string(kUserKeyUserName)) == current.settings.userName &&
                !user->GetUserID().empty()) {
                std::vector<std::string> groupIDs;
                // LoadUserGroups has already sent the notice, so this returns without a second
                // one. Users inserted before this point stay in the list.
                if (LoadUserGroups(*user, groupIDs) == kStatusServiceError)
                    return kStatusServiceError;
                for (const std::string& id : groupIDs)
                    user->AddMembership(id);
            }
            users.InsertSorted(std::move(user));
        }
    } catch (const TreeError&) {
        m_connector->NotifyServiceError(kStatusServiceError);
        return kStatusServiceError;
    }
    return result;
}

int CAccountRequests::LoadUserGroups(const CUserItem& user,
                                     std::vector<std::string>& groupIDs) const {
    try {
        CReplyTree tree;
        m_connector->RequestJson(endpoint::kEditCategory, "&catgid=" + user.GetUserID(), tree);
        // The value is discarded. The read is there so that a reply whose "auth" cannot be read
        // raises TreeError and becomes the service error.
        tree.GetText("auth");
        for (const CReplyNode& element : tree.GetArray("categoriesAry"))
            groupIDs.push_back(element.GetText("GROUPID"));
    } catch (const TreeError&) {
        m_connector->NotifyServiceError(kStatusServiceError);
        return kStatusServiceError;
    }
    // The user's own id is appended last, and only after the reply was read without error.
    groupIDs.push_back(user.GetUserID());
    return 1;
}

int CAccountRequests::ChangePassword(std::string_view newPassword) const {
    SettingsCopy current(*m_connector);
    // The key text comes from the self-hosted host name in the same settings copy that later
    // becomes the base of the changed settings.
    CDBEncrypter encrypter(ServiceKeyText(current.settings.selfHostedHostName));
    const std::string parameters = "&PASSWORD=" + Hex0xLower(encrypter.EncryptText(newPassword));
    try {
        CReplyTree tree;
        m_connector->RequestJson(endpoint::kChangePassword, parameters, tree);
        // A refused change must leave the password that still works in place, or every later
        // request would be made with one the server does not know.
        if (tree.GetInt("auth") != kAuthOk)
            return kPasswordRefused;
    } catch (const TreeError&) {
        m_connector->NotifyServiceError(kStatusServiceError);
        return kStatusServiceError;
    }
    if (CUserItem* user = m_connector->GetCurrentUser())
        user->SetPassword(newPassword);
    ConnectionSettings changed = current.settings;
    changed.password.assign(newPassword);
    m_connector->SetSettings(std::move(changed));
    return 1;
}

} // namespace cofferly
