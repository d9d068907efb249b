#pragma once

#include "core/service/CSignInStore.h"

#include <memory>
#include <string>

namespace cofferly {

class CDBConnector;

// What the sign-in dialog does apart from drawing: its starting values, the checks of the OK
// button, the worker's sign-in attempt and the message shown for each outcome.
class CSignIn {
public:
    // The hosted service, used when no host name was ever stored.
    static constexpr const char* kDefaultHostName = "vault.cofferly.example";

    static constexpr const char* kTitle = "Welcome to Cofferly Teams Edition";
    static constexpr const char* kBlankUserNameMessage = "Username cannot be blank.";
    static constexpr const char* kConnectingText = "Connecting to server...";
    static constexpr const char* kEnterHostNameMessage = "Please enter a valid hostname";

    CSignIn(std::shared_ptr<CDBConnector> connector, CSignInStore store = CSignInStore());

    // The dialog's starting values: the stored ones over the defaults. When values are stored,
    // the connection then holds only the stored self-hosted host name, the one that selects the
    // service key of the stored company key.
    SignInFields OpenFields();

    // The OK button's checks: trims white space from the host name, user name, password and
    // company key, and makes a self-hosted host name the host name too. False when the user name
    // is blank (kBlankUserNameMessage), in which case nothing is attempted.
    static bool PrepareFields(SignInFields& fields);

    // The worker's attempt: makes the fields the connection settings, asks the server, and
    // remembers the values after a successful sign-in. Returns the client status code.
    int Attempt(const SignInFields& fields);

    // The message the dialog shows for a status; empty for success, which closes the dialog.
    static std::string StatusMessage(int status);

    // The web client's password-reset page on the connection's effective host.
    std::string ResetPasswordUrl() const;

private:
    std::string AuthorityFile(const SignInFields& fields) const;

    std::shared_ptr<CDBConnector> m_connector;
    CSignInStore m_store;
};

} // namespace cofferly
