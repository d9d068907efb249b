/*
 * Builds the unlock window for the session's current user and leaves the attempt counting to a
 * CUnlockAttempts object. That object starts from the count saved in preferences and writes each
 * new count back through a callback. OnOk submits the typed password against the user's stored one
 * and acts on the outcome: it shows each message, then accepts on success, or else updates the
 * attempts label. On lockout it removes the user's data folder and disables OK.
 */
#include "gui/dialogs/CGetPasswordDlg.h"

#include "core/app/CSession.h"
#include "core/model/CUserItem.h"
#include "core/platform/TextCodec.h"
#include "core/prefs/CAppPrefMgr.h"
#include "gui/dialogs/CHintDlg.h"
#include "gui/platform/CQtPrompt.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cofferly {

namespace {

QFont AttemptsFont() {
    QFont font;
    if (QFontDatabase::families().contains("Comic Sans MS"))
        font.setFamily("Comic Sans MS");
    font.setPointSize(10);
    return font;
}

int SavedCount(const CSession& session) {
    // Without preferences the count starts at zero.
    return session.Prefs() ? session.Prefs()->GetLoginAttemptCount() : 0;
}

} // namespace

CGetPasswordDlg::CGetPasswordDlg(CSession& session, QWidget* parent)
    : QDialog(parent), m_session(session),
      m_attempts(SavedCount(session),
                 [&session](int count) {
                     // The callback holds the session by reference, so the session must outlive
                     // this object. With no preferences the new count is dropped.
                     if (session.Prefs())
                         session.Prefs()->SetLoginAttemptCount(session.CurrentUser(), count);
                 }),
      m_password(new QLineEdit(this)), m_attemptsLabel(new QLabel(this)),
      m_ok(new QPushButton("OK", this)) {
    setObjectName("unlockDialog");
    setWindowTitle("Cofferly: Teams Edition");

    auto* prompt =
        new QLabel(session.Users().GetCount() > 1 ? "Please enter the password for this user."
                                                  : "Please enter the password.",
                   this);
    prompt->setObjectName("unlockPrompt");
    auto* users = new QComboBox(this);
    users->setObjectName("unlockUserBox");
    const CUserItem* current = session.CurrentUser();
    for (std::size_t i = 0; i < session.Users().GetCount(); ++i) {
        const CUserItem* user = session.Users().GetAt(i);
        // The stored name is converted from Windows-1252 to UTF-8 for display.
        users->addItem(QString::fromStdString(Cp1252ToUtf8(user->GetUserName())));
        if (user == current)
            users->setCurrentIndex(static_cast<int>(i));
    }
    // Disabled, so the user can't be switched here; the box only shows who is unlocking.
    users->setEnabled(false);
    m_password->setObjectName("unlockPasswordEdit");
    m_password->setEchoMode(QLineEdit::Password);
    auto* caseNote = new QLabel("(Password is case sensitive)", this);
    m_attemptsLabel->setObjectName("attemptsLabel");
    m_attemptsLabel->setFont(AttemptsFont());
    m_attemptsLabel->setText(QString::fromStdString(m_attempts.OpeningLabel()));
    // The label starts from the saved count and may start hidden, as CUnlockAttempts decides.
    m_attemptsLabel->setVisible(m_attempts.LabelVisible());

    m_ok->setObjectName("unlockOkButton");
    m_ok->setDefault(true);
    auto* quit = new QPushButton("Quit", this);
    quit->setObjectName("quitButton");
    quit->setAutoDefault(false);
    auto* hint = new QPushButton("Hint", this);
    hint->setObjectName("hintButton");
    hint->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(quit);
    buttons->addWidget(hint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addWidget(prompt);
    layout->addSpacing(4);
    layout->addWidget(users);
    layout->addWidget(m_password);
    layout->addWidget(caseNote);
    layout->addWidget(m_attemptsLabel);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    connect(m_ok, &QPushButton::clicked, this, &CGetPasswordDlg::OnOk);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(hint, &QPushButton::clicked, this, [this] {
        if (m_session.Prefs())
            CHintDlg::ShowHint(*m_session.Prefs(), this);
    });
    m_password->setFocus();
}

void CGetPasswordDlg::OnOk() {
    const CUserItem* user = m_session.CurrentUser();
    // The enabled check stops a locked-out dialog from submitting again, and with no current user
    // nothing happens.
    if (user == nullptr || !m_ok->isEnabled())
        return;
    const CUnlockAttempts::Outcome outcome =
        m_attempts.Submit(Utf8ToCp1252(m_password->text().toStdString()), user->GetPassword());
    // Messages are shown before the outcome is acted on, so they appear on the accepting path too.
    for (const CUnlockAttempts::Message& message : outcome.messages)
        AppPrompt().ShowMessage(message.text, message.icon, message.caption);
    if (outcome.accepted) {
        accept();
        return;
    }
    // Selecting the text lets the next try replace the wrong password by just typing.
    m_password->selectAll();
    m_password->setFocus();
    m_attemptsLabel->setText(QString::fromStdString(outcome.label));
    m_attemptsLabel->setVisible(outcome.labelVisible);
    if (outcome.lockedOut) {
        if (m_session.Prefs())
            CUnlockAttempts::RemoveLocalFiles(
                m_session.Prefs()->GetUserDataFolder(user->GetUserID()));
        m_ok->setEnabled(false);
    }
}

} // namespace cofferly
