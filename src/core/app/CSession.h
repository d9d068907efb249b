#pragma once

#include "core/model/CCustomIconRes.h"
#include "core/model/CDatabaseObj.h"
#include "core/model/CUserList.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace cofferly {

class CAppPrefMgr;
class CDBConnector;
class CUserItem;

// The signed-in client without its windows: the company's users, the signed-in user, the vault in
// memory and the custom icons, with the start-up and reload steps that fill them.
//
// Threads: the GUI thread reads the vault, the users and the icons only while no worker owns
// them. A worker (reload, import, delete, backup) is started only after the views were told to
// drop everything they hold (their models reset and read nothing) and the views read again only
// after the worker has finished and they were refreshed.
class CSession {
public:
    CSession(std::shared_ptr<CDBConnector> connector, std::shared_ptr<CAppPrefMgr> prefs);
    // Another vault mutex, for tests that must not share the application's.
    CSession(std::shared_ptr<CDBConnector> connector, std::shared_ptr<CAppPrefMgr> prefs,
             std::string vaultMutexName);
    ~CSession();
    CSession(const CSession&) = delete;
    CSession& operator=(const CSession&) = delete;

    // What a start-up or reload step ended with: status 0 carries on (after the message, when
    // there is one); anything else ends the program after the message is shown with the given
    // icon.
    struct Result {
        int status = 0;
        std::string message;
        bool errorIcon = false;
    };

    static constexpr const char* kUnexpectedError =
        "Unexpected error. Please contact administrator.";
    static constexpr const char* kAccountDisabled =
        "Your account has been disabled. Please contact administrator.";
    static constexpr const char* kUnableToLoad =
        "Unable to load database. Please contact administrator.";
    static constexpr const char* kUserGone =
        "Cannot connect to database. So please quit it and try to connect again.";

    // The steps after a successful sign-in: the user list, the user with that e-mail (letter
    // case ignored), the disabled check, the typed password, the vault, the preferences and the
    // custom icons.
    Result Start(const std::string& email, const std::string& password);
    // The reload of a worker: the users again, the signed-in user by id, the connection's
    // password, the custom icons and the vault. A vault that fails to load leaves the lists as
    // the load left them and carries on with kUnableToLoad as a message.
    Result Reload();
    // Forgets the decrypted vault (a lock): records, types and groups are wiped and freed.
    void ClearVault();
    // Changes whenever the records, types, groups and users are cleared or reloaded. A lock can
    // come while a command waits in a dialog of its own; the command compares this before and
    // after, and drops the records and users it held when it changed.
    std::uint64_t VaultGeneration() const { return m_vaultGeneration.load(); }

    CDatabaseObj& Database() { return m_database; }
    CUserList& Users() { return m_users; }
    // Null until start-up found the signed-in user.
    CUserItem* CurrentUser() const { return m_currentUser; }
    CCustomIconResList& CustomIcons() { return m_customIcons; }
    const std::shared_ptr<CAppPrefMgr>& Prefs() const { return m_prefs; }
    const std::shared_ptr<CDBConnector>& Connector() const { return m_connector; }

private:
    // The steps Start and Reload share after the user is known.
    void TakeCurrentUser(CUserItem* user, const std::string& password);
    void LoadCustomIcons();

    std::shared_ptr<CDBConnector> m_connector;
    std::shared_ptr<CAppPrefMgr> m_prefs;
    CUserList m_users;
    CUserItem* m_currentUser = nullptr;
    CDatabaseObj m_database;
    CCustomIconResList m_customIcons;
    std::atomic<std::uint64_t> m_vaultGeneration{0};
};

} // namespace cofferly
