#pragma once

#include "core/exchange/ExchangeTips.h"

#include <QDialog>

class QCheckBox;

namespace cofferly {

class CAppPrefMgr;

// The tip shown before an export, import, backup or restore: what a cvx folder holds, a
// "Continue" button and "Don't show this again". Cancel or closing abandons the operation.
class CExportImportTipDlg : public QDialog {
    Q_OBJECT
public:
    CExportImportTipDlg(ExchangeTip tip, QWidget* parent = nullptr);

    bool DontShowAgain() const;

    // Shows the tip when its preference half asks for it; on Continue with "Don't show this
    // again" ticked clears that half on the server. True when the operation goes on (also when
    // no tip was due).
    static bool Pass(ExchangeTip tip, CAppPrefMgr* prefs, QWidget* parent);

private:
    QCheckBox* m_dontShow;
};

} // namespace cofferly
