#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cofferly {

class CDBConnector;
class CUserItem;
class CUserList;

// The account requests that follow sign-in: the company's user list, a user's group memberships
// and the signed-in user's password change. Each reports an unreadable reply as the service error
// (4444, notice sent) and returns 4444.
class CAccountRequests {
public:
    // ChangePassword's result when the server refused the new password.
    static constexpr int kPasswordRefused = 0;

    explicit CAccountRequests(std::shared_ptr<CDBConnector> connector)
        : m_connector(std::move(connector)) {}

    // Adds every listed user in name order; the user signed in with the connection's user name
    // also gets the groups it belongs to. Returns the transport result, or 4444.
    int LoadUserList(CUserList& users) const;
    // Appends the ids of the user's groups and then the user's own id (the personal group).
    // Returns 1, or 4444.
    int LoadUserGroups(const CUserItem& user, std::vector<std::string>& groupIDs) const;
    // Asks the server to take the new password. Only when it did ("auth" 1) does the signed-in
    // user item and the connection settings take it, and 1 is returned; a refusal changes nothing
    // here and gives kPasswordRefused. 4444 after a service error.
    int ChangePassword(std::string_view newPassword) const;

private:
    std::shared_ptr<CDBConnector> m_connector;
};

} // namespace cofferly
