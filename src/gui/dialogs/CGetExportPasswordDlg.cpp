/*
 * Collects an optional password for a cvx export, typed twice into masked boxes capped at
 * kMaxExchangePasswordLength characters. OnOk gives both texts to CheckExportPassword, which
 * returns zero to accept or a string table id that is shown as the refusal. On acceptance
 * MakeExchangeKey builds the key from the password, and the dialog keeps it until the caller moves
 * it out with TakeKey after exec().
 */
#include "gui/dialogs/CGetExportPasswordDlg.h"

#include "core/exchange/CBlowfish.h"
#include "core/exchange/ExportPassword.h"
#include "core/resources/StringTable.h"
#include "gui/dialogs/QtText.h"
#include "gui/platform/CQtPrompt.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cofferly {

CGetExportPasswordDlg::CGetExportPasswordDlg(QWidget* parent)
    : QDialog(parent), m_password(new QLineEdit(this)), m_confirm(new QLineEdit(this)) {
    setObjectName("exportPasswordDialog");
    setWindowTitle("Set Password");
    auto* prompt = new QLabel("Enter a password (optional) for this cvx file.", this);
    auto* form = new QFormLayout;
    // Both boxes share the mask and the length cap, so the two texts are compared under the same
    // limit.
    for (QLineEdit* edit : {m_password, m_confirm}) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(static_cast<int>(kMaxExchangePasswordLength));
    }
    m_password->setObjectName("exportPasswordEdit");
    m_confirm->setObjectName("exportConfirmEdit");
    form->addRow("&Password:", m_password);
    form->addRow("&Confirm:", m_confirm);
    form->addRow(QString(), new QLabel("(Password is case sensitive)", this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("okButton");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(360);
    connect(buttons, &QDialogButtonBox::accepted, this, &CGetExportPasswordDlg::OnOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Defined here, where CBlowfish is a complete type, because unique_ptr needs the full type to
// delete it while the header only declares it.
CGetExportPasswordDlg::~CGetExportPasswordDlg() = default;

std::unique_ptr<CBlowfish> CGetExportPasswordDlg::TakeKey() {
    // Moving out leaves m_key null, so a second call returns null.
    return std::move(m_key);
}

void CGetExportPasswordDlg::OnOk() {
    const std::string password = FromQt(m_password->text());
    const unsigned refusal = CheckExportPassword(password, FromQt(m_confirm->text()));
    // A nonzero result is a message id; the dialog stays open for the user to retype.
    if (refusal != 0) {
        AppPrompt().ShowMessage(LoadString(refusal), MessageIcon::Exclamation);
        return;
    }
    m_key = MakeExchangeKey(password);
    accept();
}

} // namespace cofferly
