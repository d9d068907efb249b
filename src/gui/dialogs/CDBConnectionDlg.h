#pragma once

#include "core/service/CSignIn.h"

#include <QDialog>

#include <memory>
#include <string>
#include <thread>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace cofferly {

class CDBConnector;

// The sign-in dialog: e-mail, password and company key, a self-hosted server's host and
// authority file behind a link, the remembered values and the sign-in attempt on a worker.
// Accepted only when the server took the sign-in; the connector is then ready for requests.
class CDBConnectionDlg : public QDialog {
    Q_OBJECT
public:
    enum class Form {
        SignIn,
        // After a lost connection: the same user on the same server signs in again.
        Reconnect,
    };

    CDBConnectionDlg(std::shared_ptr<CDBConnector> connector, CSignInStore store = CSignInStore(),
                     Form form = Form::SignIn, QWidget* parent = nullptr);
    ~CDBConnectionDlg() override;

    // What the user typed, as accepted (trimmed); valid after the dialog was accepted.
    const std::string& GetEmail() const { return m_accepted.userName; }
    const std::string& GetPassword() const { return m_accepted.password; }

    bool IsAttempting() const { return m_worker.joinable(); }

private:
    void OnOk();
    void OnSignInResult(int status);
    void RevealSelfHosted();
    void ChooseCaFile();
    void OpenForgotPassword();
    void SetInputsEnabled(bool enabled);
    SignInFields ReadFields() const;

    std::shared_ptr<CDBConnector> m_connector;
    CSignIn m_signIn;
    Form m_form;
    SignInFields m_opened;
    SignInFields m_accepted;

    QLineEdit* m_email;
    QLineEdit* m_password;
    QLineEdit* m_companyKey;
    QLabel* m_hostLabel;
    QLineEdit* m_host;
    QLabel* m_caFileLabel;
    QLineEdit* m_caFile;
    QPushButton* m_caFileButton;
    QLabel* m_selfHostedLink;
    QLabel* m_forgotLink;
    QProgressBar* m_progress;
    QLabel* m_connecting;
    QPushButton* m_ok;
    QPushButton* m_cancel;

    std::thread m_worker;
};

} // namespace cofferly
