/*
 * Builds the export dialog, where three radio buttons in one exclusive group choose which records
 * go out and a checkbox offers their attachments. Each time a radio button becomes checked,
 * OnScopeChosen works out whether the new scope has attachments to take, then enables and ticks or
 * clears the checkbox to match. The constructor calls it once so the first state fits the
 * preselected scope. After exec(), callers read Scope and WithAttachments.
 */
#include "gui/dialogs/CExportRecordsDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace cofferly {

CExportRecordsDlg::CExportRecordsDlg(ExchangeKind kind, bool allRecordsEnabled,
                                     AttachmentCheck hasAttachment, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_hasAttachment(std::move(hasAttachment)),
      m_all(new QRadioButton("Export all records", this)),
      m_view(new QRadioButton("Export records in current view", this)),
      m_selected(new QRadioButton("Export selected records", this)),
      m_attachments(new QCheckBox("Export with attachments", this)) {
    setObjectName("exportRecordsDialog");
    setWindowTitle("Export");
    m_all->setObjectName("allRecordsRadio");
    m_view->setObjectName("viewRecordsRadio");
    m_selected->setObjectName("selectedRecordsRadio");
    m_attachments->setObjectName("withAttachmentsCheck");
    // The whole vault leaves through Backup; this dialog offers the view and the selection.
    m_all->setEnabled(allRecordsEnabled);
    m_all->setVisible(false);
    // Selected is the starting scope, and the OnScopeChosen call at the end of the constructor
    // works out attachments for it.
    m_selected->setChecked(true);

    auto* scopes = new QButtonGroup(this);
    auto* box = new QGroupBox("Records", this);
    auto* boxLayout = new QVBoxLayout(box);
    // One QButtonGroup makes the three buttons mutually exclusive and gives a single signal to
    // react to a scope change.
    for (QRadioButton* radio : {m_all, m_view, m_selected}) {
        scopes->addButton(radio);
        boxLayout->addWidget(radio);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("okButton");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("cancelButton");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(m_attachments);
    layout->addWidget(buttons);
    setMinimumWidth(340);
    // buttonToggled fires twice per switch, once for the button turned off and once for the one
    // turned on, so filtering on checked runs the recompute once, after the new scope is in place.
    connect(scopes, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool checked) {
        if (checked)
            OnScopeChosen();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    OnScopeChosen();
}

// Falls back to Selected when neither All nor View is checked.
ExportScope CExportRecordsDlg::Scope() const {
    if (m_all->isChecked())
        return ExportScope::AllRecords;
    return m_view->isChecked() ? ExportScope::CurrentView : ExportScope::Selected;
}

bool CExportRecordsDlg::WithAttachments() const {
    // The checkbox counts only while the current scope was found to have attachments.
    return m_attachmentsAvailable && m_attachments->isChecked();
}

void CExportRecordsDlg::OnScopeChosen() {
    // Attachments are offered only for the CvxV4 kind and only when a callback was given, because
    // the empty std::function is tested before it is called. For example, with CvxV4 and
    // CurrentView, a callback returning false disables and clears the box.
    m_attachmentsAvailable =
        m_kind == ExchangeKind::CvxV4 && m_hasAttachment && m_hasAttachment(Scope());
    m_attachments->setEnabled(m_attachmentsAvailable);
    // The tick follows availability, so every scope change resets an untick the user made.
    m_attachments->setChecked(m_attachmentsAvailable);
}

} // namespace cofferly
