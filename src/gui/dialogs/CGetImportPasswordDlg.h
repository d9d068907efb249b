#pragma once

#include <QDialog>

#include <string>

class QLineEdit;

namespace cofferly {

// "Get Password": the password of a protected import file. After a wrong password the same
// dialog is shown again with the whole text selected and the focus in the edit box.
class CGetImportPasswordDlg : public QDialog {
    Q_OBJECT
public:
    explicit CGetImportPasswordDlg(QWidget* parent = nullptr);

    // The typed password as vault bytes (at most 32 characters).
    std::string Password() const;
    // Selects the whole text and focuses the edit box, for another try.
    void SelectForRetry();

private:
    QLineEdit* m_password;
};

} // namespace cofferly
