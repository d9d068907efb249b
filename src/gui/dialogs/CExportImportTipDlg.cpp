/*
 * Builds the one-off tip shown before an export, import, backup or restore and decides through
 * Pass whether it appears at all. Pass reads one of two preference values, one for backup and
 * restore tips and one for export and import tips, and asks IsTipShown whether this tip is due. If
 * it is due, Pass runs the dialog. After Continue with the box ticked, Pass writes back the same
 * value with this tip turned off, so the other tip sharing that value is kept.
 */
#include "gui/dialogs/CExportImportTipDlg.h"

#include "core/prefs/CAppPrefMgr.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace cofferly {

namespace {

struct TipText {
    const char* title;
    const char* body;
};

// Restore is returned after the switch, so every path returns a value; a value outside the enum
// also gets the Restore text.
TipText TextOf(ExchangeTip tip) {
    switch (tip) {
    case ExchangeTip::Export:
        return {"Cofferly Export tip",
                "Records that have attachments, exported together with them, are saved as a cvx "
                "folder: the folder holds the cvx file and a folder \"Files\" with one encrypted "
                "file per attachment.\n\nWithout attachments a single cvx file is written."};
    case ExchangeTip::Import:
        return {"Cofferly Import tip",
                "Choose the cvx folder of an export with attachments: the folder that holds the "
                "cvx file of the same name and the folder \"Files\" with the attached files.\n\n"
                "A cvx folder is made only when records with attachments are exported with "
                "them."};
    case ExchangeTip::Backup:
        return {"Cofferly Backup tip",
                "A backup saves every record with its attachments as a cvx folder: the folder "
                "holds the cvx file and a folder \"Files\" with one encrypted file per "
                "attachment.\n\nKeep the whole folder together."};
    case ExchangeTip::Restore:
        break;
    }
    return {"Cofferly Restore tip",
            "Choose the cvx folder of a backup: the folder that holds the cvx file of the same "
            "name and the folder \"Files\" with the attached files.\n\nA restore replaces the "
            "records you see with those of the backup."};
}

} // namespace

CExportImportTipDlg::CExportImportTipDlg(ExchangeTip tip, QWidget* parent)
    : QDialog(parent), m_dontShow(new QCheckBox("Don't show this again", this)) {
    setObjectName("exchangeTipDialog");
    const TipText text = TextOf(tip);
    setWindowTitle(text.title);
    auto* picture = new QLabel(this);
    // The picture is the current style's standard information icon at 32 by 32 pixels, aligned to
    // the top beside the wrapped text.
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    picture->setAlignment(Qt::AlignTop);
    auto* body = new QLabel(text.body, this);
    body->setObjectName("tipText");
    body->setWordWrap(true);
    auto* row = new QHBoxLayout;
    row->addWidget(picture);
    row->addWidget(body, 1);
    m_dontShow->setObjectName("dontShowCheck");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* go = buttons->button(QDialogButtonBox::Ok);
    // The Ok button is only relabelled, so it still emits accepted and ends the dialog with
    // accept.
    go->setText("Continue");
    go->setObjectName("continueButton");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("cancelButton");
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addSpacing(6);
    layout->addWidget(m_dontShow);
    layout->addWidget(buttons);
    setMinimumWidth(440);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool CExportImportTipDlg::DontShowAgain() const {
    return m_dontShow->isChecked();
}

bool CExportImportTipDlg::Pass(ExchangeTip tip, CAppPrefMgr* prefs, QWidget* parent) {
    // Without preferences no tip can be looked up, so the operation simply goes on and nothing is
    // shown.
    if (prefs == nullptr)
        return true;
    const bool backupRestore = IsBackupRestoreTip(tip);
    const std::uint32_t value =
        backupRestore ? prefs->GetBackupRestoreTip() : prefs->GetExportImportTip();
    // A tip that is not due lets the operation go on without opening the dialog.
    if (!IsTipShown(tip, value))
        return true;
    CExportImportTipDlg dialog(tip, parent);
    // Cancel or closing the window ends the operation, and the preference is left untouched even
    // if the box was ticked.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (dialog.DontShowAgain()) {
        // A preference that cannot be saved only means the tip comes again.
        if (backupRestore)
            prefs->SetBackupRestoreTip(WithTipTurnedOff(tip, value));
        else
            prefs->SetExportImportTip(WithTipTurnedOff(tip, value));
    }
    return true;
}

} // namespace cofferly
