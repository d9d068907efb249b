/*
 * Asks for a base name and turns it into a .cvx path inside the folder given at construction. OnOk
 * refuses an empty name and asks before replacing anything already at that path. Only then does it
 * set m_path and accept, so GetPath means something only after an accepted exec().
 */
#include "gui/dialogs/CGetFileNameDlg.h"

#include "core/resources/StringTable.h"
#include "gui/platform/CQtPrompt.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <system_error>

namespace cofferly {

namespace {

// String table id of the replace question, looked up through LoadString.
constexpr unsigned kReplaceQuestion = 204;

} // namespace

CGetFileNameDlg::CGetFileNameDlg(std::filesystem::path folder, QWidget* parent)
    : QDialog(parent), m_folder(std::move(folder)), m_name(new QLineEdit(this)) {
    setObjectName("getFileNameDialog");
    setWindowTitle("Get File Name");
    m_name->setObjectName("fileNameEdit");
    auto* form = new QFormLayout;
    form->addRow("File Name:", m_name);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("okButton");
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(360);
    connect(buttons, &QDialogButtonBox::accepted, this, &CGetFileNameDlg::OnOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_name->setFocus();
    m_name->selectAll();
}

void CGetFileNameDlg::OnOk() {
    const std::string name = m_name->text().toStdString();
    if (name.empty()) {
        AppPrompt().ShowMessage("Please enter valid filename.", MessageIcon::Exclamation);
        return;
    }
    // The extension is always added: "backup" in folder /data gives /data/backup.cvx, and
    // "backup.cvx" gives backup.cvx.cvx.
    const std::filesystem::path path = m_folder / (name + ".cvx");
    std::error_code error;
    // The error_code overload keeps the check from throwing; a failed check reports false and the
    // path is used as is.
    if (std::filesystem::exists(path, error)) {
        if (!AppPrompt().AskYesNo(LoadString(kReplaceQuestion), MessageIcon::Question))
            return;
        // remove_all deletes a folder with its contents as well as a single file. The deletion
        // happens here, before the dialog closes, and its errors are only gathered in error.
        std::filesystem::remove_all(path, error);
    }
    m_path = path;
    accept();
}

} // namespace cofferly
