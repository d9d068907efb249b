#pragma once

#include <QDialog>

#include <memory>

class QLineEdit;

namespace cofferly {

class CBlowfish;

// The optional password of an exported file, typed twice; empty leaves the file unprotected.
class CGetExportPasswordDlg : public QDialog {
    Q_OBJECT
public:
    explicit CGetExportPasswordDlg(QWidget* parent = nullptr);
    ~CGetExportPasswordDlg() override;

    // The key of the accepted password; null for none.
    std::unique_ptr<CBlowfish> TakeKey();

private:
    void OnOk();

    QLineEdit* m_password;
    QLineEdit* m_confirm;
    std::unique_ptr<CBlowfish> m_key;
};

} // namespace cofferly
