/*
 * Runs the sign-in form: e-mail, password, company key and, once revealed, a self-hosted host and
 * CA file; the attempt runs on a worker thread so the window stays responsive. OnOk checks the
 * fields through CSignIn::PrepareFields, disables the inputs and starts m_worker; the worker posts
 * its status back to the dialog, where OnSignInResult joins it, re-enables the form and either
 * accepts or shows the error. In the Reconnect form the values come from the live connection, and
 * the e-mail, host and CA file are read-only. The destructor joins any running worker and wipes
 * the copied secrets.
 */
#include "gui/dialogs/CDBConnectionDlg.h"

#include "core/crypto/SecureWipe.h"
#include "core/platform/TextCodec.h"
#include "core/service/CDBConnector.h"
#include "gui/platform/CQtPrompt.h"
#include "gui/platform/ShellOpen.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace cofferly {

namespace {

// Stored strings pass through Cp1252ToUtf8 before QString::fromStdString, which reads UTF-8;
// ToVault does the reverse.
QString FromVault(const std::string& text) {
    return QString::fromStdString(Cp1252ToUtf8(text));
}

std::string ToVault(const QString& text) {
    return Utf8ToCp1252(text.toStdString());
}

// The "#" href is not followed; linkActivated is connected to a slot instead.
QLabel* Link(const QString& text, const char* name, QWidget* parent) {
    auto* link = new QLabel("<a href=\"#\">" + text + "</a>", parent);
    link->setObjectName(name);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return link;
}

} // namespace

CDBConnectionDlg::CDBConnectionDlg(std::shared_ptr<CDBConnector> connector, CSignInStore store,
                                   Form form, QWidget* parent)
    : QDialog(parent), m_connector(connector), m_signIn(std::move(connector), std::move(store)),
      m_form(form) {
    setObjectName("signInDialog");
    setWindowTitle(CSignIn::kTitle);

    m_email = new QLineEdit(this);
    m_email->setObjectName("emailEdit");
    m_password = new QLineEdit(this);
    m_password->setObjectName("passwordEdit");
    m_password->setEchoMode(QLineEdit::Password);
    m_companyKey = new QLineEdit(this);
    m_companyKey->setObjectName("companyKeyEdit");
    m_companyKey->setEchoMode(QLineEdit::Password);
    m_hostLabel = new QLabel("Hostname:", this);
    m_host = new QLineEdit(this);
    m_host->setObjectName("hostEdit");
    m_host->setPlaceholderText("host:port, e.g. 127.0.0.1:8443");
    m_caFileLabel = new QLabel("Certificate:", this);
    m_caFile = new QLineEdit(this);
    m_caFile->setObjectName("caFileEdit");
    m_caFile->setPlaceholderText("CA file of a server with its own authority (optional)");
    m_caFileButton = new QPushButton("Browse...", this);
    m_caFileButton->setObjectName("caFileButton");
    m_selfHostedLink =
        Link("Using self-hosted version, enter your server hostname", "selfHostedLink", this);
    m_forgotLink = Link("Forgot Password", "forgotPasswordLink", this);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName("signInProgress");
    // A range of 0 to 0 turns the bar into a busy indicator with no progress value.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_connecting = new QLabel(CSignIn::kConnectingText, this);
    m_connecting->setObjectName("connectingLabel");

    auto* caRow = new QHBoxLayout;
    caRow->addWidget(m_caFile);
    caRow->addWidget(m_caFileButton);
    auto* fields = new QFormLayout;
    fields->addRow("Email:", m_email);
    fields->addRow("Password:", m_password);
    fields->addRow("Company Key:", m_companyKey);
    fields->addRow(m_hostLabel, m_host);
    fields->addRow(m_caFileLabel, caRow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setObjectName("okButton");
    m_cancel = buttons->button(QDialogButtonBox::Cancel);
    m_cancel->setObjectName("cancelButton");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 12);
    layout->addLayout(fields);
    layout->addSpacing(6);
    layout->addWidget(m_selfHostedLink);
    layout->addWidget(m_forgotLink);
    layout->addWidget(m_connecting);
    layout->addWidget(m_progress);
    layout->addSpacing(6);
    layout->addWidget(buttons);
    // Wide enough for a full e-mail address and most of a certificate path.
    setMinimumWidth(460);

    connect(buttons, &QDialogButtonBox::accepted, this, &CDBConnectionDlg::OnOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_selfHostedLink, &QLabel::linkActivated, this, &CDBConnectionDlg::RevealSelfHosted);
    connect(m_forgotLink, &QLabel::linkActivated, this, &CDBConnectionDlg::OpenForgotPassword);
    connect(m_caFileButton, &QPushButton::clicked, this, &CDBConnectionDlg::ChooseCaFile);

    if (m_form == Form::Reconnect) {
        // The same account on the same server: the live connection gives the values (the
        // stored ones would replace it), and only the password is typed again.
        const ConnectionSettings current = m_connector->GetSettings();
        m_opened.hostName = current.hostName;
        m_opened.selfHostedHostName = current.selfHostedHostName;
        m_opened.userName = current.userName;
        m_opened.masterPassword = current.masterPassword;
        m_opened.port = current.port;
        m_opened.caFile = current.caFile;
    } else {
        // The sign-in form starts from the fields that CSignIn supplies.
        m_opened = m_signIn.OpenFields();
    }
    m_email->setText(FromVault(m_opened.userName));
    m_companyKey->setText(FromVault(m_opened.masterPassword));
    m_host->setText(FromVault(m_opened.selfHostedHostName));
    // The CA file is a local path and is shown as is, without the vault text conversion.
    m_caFile->setText(QString::fromStdString(m_opened.caFile));

    // The self-hosted rows start hidden; RevealSelfHosted shows them once, and they then stay
    // visible.
    for (QWidget* widget : {static_cast<QWidget*>(m_hostLabel), static_cast<QWidget*>(m_host),
                            static_cast<QWidget*>(m_caFileLabel), static_cast<QWidget*>(m_caFile),
                            static_cast<QWidget*>(m_caFileButton)})
        widget->setVisible(false);
    m_progress->setVisible(false);
    m_connecting->setVisible(false);

    // Focus goes to the first field still to be typed: the password whenever the e-mail is fixed
    // or already known.
    if (m_form == Form::Reconnect) {
        m_email->setReadOnly(true);
        m_host->setReadOnly(true);
        m_caFile->setReadOnly(true);
        // SetInputsEnabled also keeps this button disabled in the Reconnect form, so it stays off
        // after each attempt.
        m_caFileButton->setEnabled(false);
        m_password->setFocus();
    } else if (m_email->text().isEmpty()) {
        m_email->setFocus();
    } else {
        m_password->setFocus();
    }
}

CDBConnectionDlg::~CDBConnectionDlg() {
    // The attempt ends within the transport's time limit; its result then finds no dialog.
    if (m_worker.joinable())
        m_worker.join();
    // Both the submitted copy and the opened copy of the password and the company key are wiped.
    for (std::string* secret : {&m_accepted.password, &m_accepted.masterPassword,
                                &m_opened.password, &m_opened.masterPassword})
        SecureWipe(*secret);
}

SignInFields CDBConnectionDlg::ReadFields() const {
    // Starts from m_opened, so the fields the form does not show, such as hostName and port, carry
    // over unchanged.
    SignInFields fields = m_opened;
    fields.userName = ToVault(m_email->text());
    fields.password = ToVault(m_password->text());
    fields.masterPassword = ToVault(m_companyKey->text());
    fields.selfHostedHostName = ToVault(m_host->text());
    // Only the CA path is trimmed of surrounding whitespace; the other fields are taken as typed.
    fields.caFile = m_caFile->text().trimmed().toStdString();
    return fields;
}

void CDBConnectionDlg::SetInputsEnabled(bool enabled) {
    for (QLineEdit* edit : {m_email, m_password, m_companyKey, m_host, m_caFile})
        edit->setEnabled(enabled);
    m_caFileButton->setEnabled(enabled && m_form == Form::SignIn);
    m_ok->setEnabled(enabled);
}

void CDBConnectionDlg::OnOk() {
    // A second OK during an attempt is ignored; m_worker stays joinable until OnSignInResult joins
    // it.
    if (m_worker.joinable())
        return;
    SignInFields fields = ReadFields();
    // PrepareFields may adjust the fields in place, and a false result is reported as a blank user
    // name.
    if (!CSignIn::PrepareFields(fields)) {
        AppPrompt().ShowMessage(CSignIn::kBlankUserNameMessage, MessageIcon::None);
        return;
    }
    m_connecting->setVisible(true);
    m_progress->setVisible(true);
    SetInputsEnabled(false);
    // Kept before the thread starts, so the destructor wipes it even when the dialog closes during
    // an attempt.
    m_accepted = fields;
    // The fields are captured by value, so the thread works on its own copy; the destructor joins
    // the thread before the members it uses are destroyed.
    m_worker = std::thread([this, fields] {
        const int status = m_signIn.Attempt(fields);
        // Queued, so the result is handled on the dialog's thread, which owns the widgets.
        QMetaObject::invokeMethod(
            this, [this, status] { OnSignInResult(status); }, Qt::QueuedConnection);
    });
}

void CDBConnectionDlg::OnSignInResult(int status) {
    // The worker has already posted its result, so the join returns quickly and frees m_worker for
    // the next OK.
    if (m_worker.joinable())
        m_worker.join();
    m_progress->setVisible(false);
    m_connecting->setVisible(false);
    SetInputsEnabled(true);
    const std::string message = CSignIn::StatusMessage(status);
    // An empty message from StatusMessage means the sign-in succeeded.
    if (message.empty()) {
        accept();
        return;
    }
    // After an error the form stays open, with its inputs enabled, for another try.
    AppPrompt().ShowMessage(message, MessageIcon::Error);
}

void CDBConnectionDlg::RevealSelfHosted() {
    // Runs only once, because the link that triggers it is hidden below.
    if (m_hostLabel->isVisible())
        return;
    for (QWidget* widget : {static_cast<QWidget*>(m_hostLabel), static_cast<QWidget*>(m_host),
                            static_cast<QWidget*>(m_caFileLabel), static_cast<QWidget*>(m_caFile),
                            static_cast<QWidget*>(m_caFileButton)})
        widget->setVisible(true);
    m_selfHostedLink->setVisible(false);
    m_host->setFocus();
}

void CDBConnectionDlg::ChooseCaFile() {
    const QString file = QFileDialog::getOpenFileName(this, "Certificate", m_caFile->text(),
                                                      "Certificates (*.pem *.crt);;All files (*)");
    // A cancelled file dialog returns an empty string, which leaves the field unchanged.
    if (!file.isEmpty())
        m_caFile->setText(file);
}

void CDBConnectionDlg::OpenForgotPassword() {
    // The page of the host typed now, not only of the last attempt.
    const std::string host = ToVault(m_host->text().trimmed());
    // A host is needed either from the field or from the opened settings; with neither, only a
    // message is shown.
    if (host.empty() && m_opened.hostName.empty()) {
        AppPrompt().ShowMessage(CSignIn::kEnterHostNameMessage, MessageIcon::Error);
        return;
    }
    // The connector's settings are updated before the URL is requested: a typed host wins, and
    // otherwise the opened host is filled in only when the connection has no effective host.
    ConnectionSettings settings = m_connector->GetSettings();
    if (!host.empty())
        settings.selfHostedHostName = host;
    else if (settings.EffectiveHost().empty())
        settings.hostName = m_opened.hostName;
    m_connector->SetSettings(std::move(settings));
    ShellOpen(m_signIn.ResetPasswordUrl());
}

} // namespace cofferly
