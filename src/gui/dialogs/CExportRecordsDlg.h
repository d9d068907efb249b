#pragma once

#include "core/exchange/ExchangeKind.h"
#include "core/exchange/ExchangeUi.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QRadioButton;

namespace cofferly {

// "Export": which records an export takes and, for a cvx folder export, whether their
// attachments go with them.
class CExportRecordsDlg : public QDialog {
    Q_OBJECT
public:
    // Whether a scope holds at least one record with an attachment; asked for kind 5 only.
    using AttachmentCheck = std::function<bool(ExportScope)>;

    // allRecordsEnabled is false when only the personal-group rule allows the export.
    CExportRecordsDlg(ExchangeKind kind, bool allRecordsEnabled, AttachmentCheck hasAttachment,
                      QWidget* parent = nullptr);

    ExportScope Scope() const;
    // "Export with attachments" ticked while the chosen scope has attachments to take.
    bool WithAttachments() const;

private:
    void OnScopeChosen();

    ExchangeKind m_kind;
    AttachmentCheck m_hasAttachment;
    QRadioButton* m_all;
    QRadioButton* m_view;
    QRadioButton* m_selected;
    QCheckBox* m_attachments;
    bool m_attachmentsAvailable = false;
};

} // namespace cofferly
