#pragma once

#include <QDialog>

#include <filesystem>

class QLineEdit;

namespace cofferly {

// "Get File Name": the name of a cvx folder inside a chosen folder. An existing one is
// replaced only after asking.
class CGetFileNameDlg : public QDialog {
    Q_OBJECT
public:
    CGetFileNameDlg(std::filesystem::path folder, QWidget* parent = nullptr);

    // The folder joined with the name and ".cvx".
    const std::filesystem::path& GetPath() const { return m_path; }

private:
    void OnOk();

    std::filesystem::path m_folder;
    std::filesystem::path m_path;
    QLineEdit* m_name;
};

} // namespace cofferly
