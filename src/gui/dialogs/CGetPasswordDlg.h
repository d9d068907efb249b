#pragma once

#include "core/app/CUnlockAttempts.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace cofferly {

class CSession;

// The unlock dialog of a locked window: the signed-in user types the password again. Accepted
// on the right password; rejected by "Quit" (the caller then ends the program). Ten wrong
// passwords lock the user out: the local data is removed and only "Quit" is left.
class CGetPasswordDlg : public QDialog {
    Q_OBJECT
public:
    explicit CGetPasswordDlg(CSession& session, QWidget* parent = nullptr);

private:
    void OnOk();

    CSession& m_session;
    CUnlockAttempts m_attempts;
    QLineEdit* m_password;
    QLabel* m_attemptsLabel;
    QPushButton* m_ok;
};

} // namespace cofferly
