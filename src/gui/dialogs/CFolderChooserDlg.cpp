/*
 * Asks for a folder that is typed or picked through Qt's own directory browser. OnBrowse only
 * fills the edit box. OnOk checks the text and accepts only once m_folder names an existing
 * directory, creating the directory after a yes/no prompt when nothing exists at the path. If the
 * dialog is rejected, GetFolder stays empty.
 */
#include "gui/dialogs/CFolderChooserDlg.h"

#include "gui/dialogs/QtText.h"
#include "gui/platform/CQtPrompt.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <system_error>

namespace cofferly {

CFolderChooserDlg::CFolderChooserDlg(const QString& title, QWidget* parent)
    : QDialog(parent), m_path(new QLineEdit(this)) {
    setObjectName("folderChooserDialog");
    setWindowTitle(title);
    m_path->setObjectName("folderEdit");
    auto* browse = new QPushButton("Browse...", this);
    browse->setObjectName("browseButton");
    // Keeps Browse from becoming the default button when it has focus, so Enter goes to OK.
    browse->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addWidget(m_path, 1);
    row->addWidget(browse);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("okButton");
    // The title bar may be cut or hidden by the window manager, so the prompt is repeated inside.
    auto* prompt = new QLabel(title, this);
    prompt->setObjectName("promptLabel");
    prompt->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addLayout(row);
    layout->addWidget(buttons);
    setMinimumWidth(460);
    connect(browse, &QPushButton::clicked, this, &CFolderChooserDlg::OnBrowse);
    connect(buttons, &QDialogButtonBox::accepted, this, &CFolderChooserDlg::OnOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CFolderChooserDlg::OnBrowse() {
    // The current text seeds the browser's start folder. A cancelled browse returns an empty
    // string, which leaves the text as it was.
    const QString folder = QFileDialog::getExistingDirectory(this, windowTitle(), m_path->text(),
                                                             QFileDialog::ShowDirsOnly |
                                                                 QFileDialog::DontUseNativeDialog);
    if (!folder.isEmpty())
        m_path->setText(folder);
}

void CFolderChooserDlg::OnOk() {
    const std::filesystem::path folder(m_path->text().toStdString());
    // An empty path does nothing: the dialog stays open and no message is shown.
    if (folder.empty())
        return;
    std::error_code error;
    // The error_code overload keeps status from throwing. A missing path gives a not-found status,
    // which is neither a directory nor existing, so it falls through to the create prompt.
    const std::filesystem::file_status status = std::filesystem::status(folder, error);
    if (std::filesystem::is_directory(status)) {
        m_folder = folder;
        accept();
        return;
    }
    // Something that exists but is not a directory, such as a regular file, blocks creation.
    if (std::filesystem::exists(status)) {
        AppPrompt().ShowMessage("Can't create directory. A file with that name already exists.",
                                MessageIcon::Exclamation);
        return;
    }
    if (!AppPrompt().AskYesNo("Create directory \"" + FromQt(m_path->text()) + "\"?",
                              MessageIcon::Question))
        return;
    // create_directories returns false both on an error and when nothing had to be created. Either
    // way a failure message is shown and the dialog stays open.
    if (!std::filesystem::create_directories(folder, error) || error) {
        AppPrompt().ShowMessage("Can't create directory.", MessageIcon::Exclamation);
        return;
    }
    m_folder = folder;
    accept();
}

} // namespace cofferly
