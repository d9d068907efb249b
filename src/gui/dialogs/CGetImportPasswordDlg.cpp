/*
 * Shows one masked box for the password of an import file, capped at kMaxExchangePasswordLength
 * characters like the export side. OK and Cancel go straight to accept and reject with no checks,
 * so the caller reads Password after exec() and judges it. After a wrong guess the caller can call
 * SelectForRetry and run the same dialog again, so the next keystroke replaces the old text.
 */
#include "gui/dialogs/CGetImportPasswordDlg.h"

#include "core/exchange/ExportPassword.h"
#include "gui/dialogs/QtText.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cofferly {

CGetImportPasswordDlg::CGetImportPasswordDlg(QWidget* parent)
    : QDialog(parent), m_password(new QLineEdit(this)) {
    setObjectName("importPasswordDialog");
    setWindowTitle("Get Password");
    auto* prompt = new QLabel("Please enter the password for this import file.", this);
    m_password->setObjectName("importPasswordEdit");
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(static_cast<int>(kMaxExchangePasswordLength));
    auto* label = new QLabel("&Password:", this);
    // The buddy lets the &P mnemonic in the label move focus to the edit box.
    label->setBuddy(m_password);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_password, 1);
    auto* hint = new QLabel("(Password is case sensitive)", this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("okButton");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("cancelButton");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addLayout(row);
    layout->addWidget(hint);
    layout->addWidget(buttons);
    setMinimumWidth(380);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Focus starts in the edit box so the user can type at once.
    m_password->setFocus();
}

std::string CGetImportPasswordDlg::Password() const {
    // Converted by FromQt on each call, so it always reflects the current text.
    return FromQt(m_password->text());
}

void CGetImportPasswordDlg::SelectForRetry() {
    m_password->selectAll();
    m_password->setFocus();
}

} // namespace cofferly
