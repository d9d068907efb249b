#pragma once

#include <QDialog>

#include <filesystem>

class QLineEdit;

namespace cofferly {

// Picks a folder: typed or browsed. A typed folder that does not exist is created after asking,
// unless a file already has its name.
class CFolderChooserDlg : public QDialog {
    Q_OBJECT
public:
    CFolderChooserDlg(const QString& title, QWidget* parent = nullptr);

    std::filesystem::path GetFolder() const { return m_folder; }

private:
    void OnOk();
    void OnBrowse();

    QLineEdit* m_path;
    std::filesystem::path m_folder;
};

} // namespace cofferly
