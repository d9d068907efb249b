/*
 * Builds the form for setting a password and hands its entries to CPasswordChange when OK is
 * clicked. The old-password row exists only when asksOldPassword is true. The strength meter
 * re-rates the new password on every edit. OnOk gathers the fields into SetPasswordEntries and
 * gives CPasswordChange a callback that changes the password on the server. The dialog closes only
 * when CPasswordChange reports Closed.
 */
#include "gui/dialogs/CSetPasswordDlg.h"

#include "core/app/CSession.h"
#include "core/editors/CPasswordChange.h"
#include "core/editors/PasswordHint.h"
#include "core/model/CUserItem.h"
#include "core/service/CAccountRequests.h"
#include "gui/dialogs/CStrengthMeter.h"
#include "gui/dialogs/QtText.h"
#include "gui/platform/CQtPrompt.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cofferly {

namespace {

// The field is masked and parented to the dialog, which owns it.
QLineEdit* PasswordEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

// m_oldPassword stays null when no old password is asked for, and OnOk tests for that.
CSetPasswordDlg::CSetPasswordDlg(CSession& session, bool asksOldPassword, QWidget* parent)
    : QDialog(parent), m_session(session), m_newPassword(PasswordEdit(this, "newPasswordEdit")),
      m_confirmation(PasswordEdit(this, "confirmPasswordEdit")), m_meter(new CStrengthMeter(this)),
      m_question(new QComboBox(this)), m_answer(new QLineEdit(this)), m_hint(new QLineEdit(this)) {
    setObjectName(asksOldPassword ? "setPasswordDialog" : "setPasswordNoOldDialog");
    setWindowTitle("Set Password");

    auto* form = new QFormLayout;
    if (asksOldPassword) {
        m_oldPassword = PasswordEdit(this, "oldPasswordEdit");
        form->addRow("Old Password:", m_oldPassword);
    }
    form->addRow("New Password:", m_newPassword);
    form->addRow("Confirm Password:", m_confirmation);
    form->addRow("Strength:", m_meter);
    m_question->setObjectName("hintQuestionBox");
    // The combo box indices follow the order of HintQuestionList, and OnOk sends the index rather
    // than the text.
    for (const std::string& question : HintQuestionList())
        m_question->addItem(ToQt(question));
    form->addRow("Hint Question:", m_question);
    m_answer->setObjectName("hintAnswerEdit");
    form->addRow("Answer:", m_answer);
    m_hint->setObjectName("hintTextEdit");
    form->addRow("Hint:", m_hint);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("okButton");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("cancelButton");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(form);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    setMinimumWidth(420);

    connect(m_newPassword, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_meter->Rate(FromQt(text)); });
    connect(buttons, &QDialogButtonBox::accepted, this, &CSetPasswordDlg::OnOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CSetPasswordDlg::OnOk() {
    const CUserItem* user = m_session.CurrentUser();
    // Without a current user or preferences, OK does nothing and the dialog stays open.
    if (user == nullptr || !m_session.Prefs())
        return;
    SetPasswordEntries entries;
    if (m_oldPassword != nullptr)
        entries.oldPassword = FromQt(m_oldPassword->text());
    entries.newPassword = FromQt(m_newPassword->text());
    entries.confirmation = FromQt(m_confirmation->text());
    entries.hintQuestion = m_question->currentIndex();
    entries.hintAnswer = FromQt(m_answer->text());
    entries.hintText = FromQt(m_hint->text());

    // The shared_ptr is copied into the lambda, so the connector lives as long as the callback
    // does.
    const std::shared_ptr<CDBConnector> connector = m_session.Connector();
    CPasswordChange change(*user, *m_session.Prefs(), [connector](std::string_view password) {
        return CAccountRequests(connector).ChangePassword(password);
    });
    // Any result other than Closed leaves the dialog open with the user's entries intact.
    if (change.Ok(entries, AppPrompt()) == CPasswordChange::Result::Closed)
        accept();
}

} // namespace cofferly
