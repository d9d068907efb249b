#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace cofferly {

class CSession;
class CStrengthMeter;

// "Set Password" for a user who has a password: the old one, the new one twice with its
// strength, and the hint (question, answer, text). OK runs the checks, changes the password on
// the server and stores the hint; a failed check keeps the dialog open.
class CSetPasswordDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSetPasswordDlg(CSession& session, QWidget* parent = nullptr)
        : CSetPasswordDlg(session, true, parent) {}

protected:
    CSetPasswordDlg(CSession& session, bool asksOldPassword, QWidget* parent);

private:
    void OnOk();

    CSession& m_session;
    QLineEdit* m_oldPassword = nullptr;
    QLineEdit* m_newPassword;
    QLineEdit* m_confirmation;
    CStrengthMeter* m_meter;
    QComboBox* m_question;
    QLineEdit* m_answer;
    QLineEdit* m_hint;
};

// The same for a user without a password: nothing old to ask for.
class CSetPasswordNoOldDlg : public CSetPasswordDlg {
    Q_OBJECT
public:
    explicit CSetPasswordNoOldDlg(CSession& session, QWidget* parent = nullptr)
        : CSetPasswordDlg(session, false, parent) {}
};

} // namespace cofferly
