#pragma once

#include <QDialog>

class QLineEdit;

namespace cofferly {

class CAppPrefMgr;

// "Hint Question": the stored question; the right answer shows the hint and closes, a wrong
// one says so and stays.
class CHintDlg : public QDialog {
    Q_OBJECT
public:
    CHintDlg(const CAppPrefMgr& prefs, QWidget* parent = nullptr);

    // The Hint button of the unlock dialog: no hint, a plain hint, or this dialog.
    static void ShowHint(const CAppPrefMgr& prefs, QWidget* parent);

private:
    void OnOk();

    const CAppPrefMgr& m_prefs;
    QLineEdit* m_answer;
};

} // namespace cofferly
