/*
 * Fills a session on sign-in and refills it on reload. Start loads the user list, finds the user
 * by e-mail, sets that user on the connector, then loads the vault, the preferences and the custom
 * icons, and installs the smart-list factory. Reload advances the vault generation, then repeats
 * those steps with the user found by id and the connection's saved password. The smart-list
 * manager is released before the vault is cleared, and the destructor removes the factory and
 * detaches its user from the connector.
 */
#include "core/app/CSession.h"

#include "core/crypto/SecureWipe.h"
#include "core/model/CUserItem.h"
#include "core/prefs/CAppPrefMgr.h"
#include "core/search/CServiceSmartListSource.h"
#include "core/search/CSmartTypesMgr.h"
#include "core/service/CAccountRequests.h"
#include "core/service/CDBConnector.h"
#include "core/service/CDBReader.h"
#include "core/service/CServiceVaultBackend.h"
#include "core/service/ServiceEndpoints.h"

namespace cofferly {

namespace {

// Any nonzero status ends the program once the message is shown.
constexpr int kStartFailed = 1;

} // namespace

CSession::CSession(std::shared_ptr<CDBConnector> connector, std::shared_ptr<CAppPrefMgr> prefs)
    : m_connector(std::move(connector)), m_prefs(std::move(prefs)) {}

CSession::CSession(std::shared_ptr<CDBConnector> connector, std::shared_ptr<CAppPrefMgr> prefs,
                   std::string vaultMutexName)
    : m_connector(std::move(connector)), m_prefs(std::move(prefs)),
      m_database(std::move(vaultMutexName), CDatabaseObj::kMutexTimeout) {}

CSession::~CSession() {
    // The smart lists refer to this vault's records: no manager may outlive them.
    CSmartTypesMgr::SetFactory(nullptr);
    // The connector's user is cleared only if it is still this session's, so a user set by someone
    // else stays.
    if (m_connector && m_connector->GetCurrentUser() == m_currentUser)
        m_connector->SetCurrentUser(nullptr);
}

CSession::Result CSession::Start(const std::string& email, const std::string& password) {
    // A failed load leaves the list empty, which the lookup below reports.
    CAccountRequests(m_connector).LoadUserList(m_users);
    CUserItem* user = m_users.FindByName(email);
    // An e-mail with no matching user ends with the unexpected-error text and the error icon.
    if (user == nullptr)
        return {kStartFailed, kUnexpectedError, true};
    if (user->IsAccountDisabled())
        return {kStartFailed, kAccountDisabled, false};
    // The user and password are set on the connector before the vault backend is built on that
    // connector and loaded.
    TakeCurrentUser(user, password);

    m_database.SetBackend(std::make_shared<CServiceVaultBackend>(m_connector));
    if (m_database.Load() != CDatabaseObj::kLoadOk)
        return {kStartFailed, kUnableToLoad, false};
    m_prefs->LoadPreferences(m_currentUser);
    LoadCustomIcons();
    CServiceSmartListSource::InstallFactory(m_connector, m_database.GetRecords());
    // Records taken by a deleted type or group must leave the smart lists with them.
    m_database.SetRecordDeletedHandler([](const CRecord& record) {
        // The manager is looked up on each deletion, so the handler still works after a Release
        // and does nothing while no manager exists.
        if (std::shared_ptr<CSmartTypesMgr> manager = CSmartTypesMgr::Instance())
            manager->RecordDeleted(&record);
    });
    return {};
}

CSession::Result CSession::Reload() {
    // The generation changes first, so a command waiting in a dialog sees the change even when the
    // reload fails.
    ++m_vaultGeneration;
    const std::string userID = m_currentUser ? m_currentUser->GetUserID() : std::string();
    // Both user pointers are cleared before the list they point into is emptied.
    m_connector->SetCurrentUser(nullptr);
    m_currentUser = nullptr;
    m_users.DeleteAll();
    CAccountRequests account(m_connector);
    // An unreachable server gets one retry, and the list is emptied again first in case the failed
    // load left entries behind.
    if (account.LoadUserList(m_users) == kStatusServerNotReachable) {
        m_users.DeleteAll();
        account.LoadUserList(m_users);
    }
    // The user is found by the saved id; without a former user, or when that id is gone, the
    // result is kUserGone.
    CUserItem* user = userID.empty() ? nullptr : m_users.FindByUserID(userID);
    if (user == nullptr)
        return {kStartFailed, kUserGone, true};
    if (user->IsAccountDisabled())
        return {kStartFailed, kAccountDisabled, true};
    ConnectionSettings settings = m_connector->GetSettings();
    TakeCurrentUser(user, settings.password);
    // The password was copied out of the connection settings, so this copy and its master password
    // are wiped once the user holds the password.
    SecureWipe(settings.password);
    SecureWipe(settings.masterPassword);

    LoadCustomIcons();
    // The manager holds the records it lists: drop it before they go.
    CSmartTypesMgr::Release();
    m_database.Clear();
    // Status 0 lets the program carry on with the users and icons reloaded, showing kUnableToLoad
    // as a message.
    if (m_database.Load() != CDatabaseObj::kLoadOk)
        return {0, kUnableToLoad, false};
    return {};
}

void CSession::ClearVault() {
    // The generation changes before the wipe, as in Reload, so waiting commands drop what they
    // held.
    ++m_vaultGeneration;
    CSmartTypesMgr::Release();
    m_database.Clear();
}

void CSession::TakeCurrentUser(CUserItem* user, const std::string& password) {
    m_currentUser = user;
    m_connector->SetCurrentUser(user);
    user->SetPassword(password);
}

void CSession::LoadCustomIcons() {
    // The list is emptied first, so a failed load leaves no icons from before.
    m_customIcons.RemoveAll();
    // The reader reports a bad reply as the service error itself.
    m_connector->GetReader()->LoadCustomIcons(m_customIcons);
}

} // namespace cofferly
