#pragma once

#include "core/editors/CTypeEditor.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;
class QToolButton;

namespace cofferly {

class CSession;

// "Define Type": the name, nine field names ("Date Mod" is fixed), ten mask boxes and the
// icon. After OK the caller reads the outcome and, for the outcomes that store something, the
// editor.
class CDefineTypeDlg : public QDialog {
    Q_OBJECT
public:
    CDefineTypeDlg(CSession& session, CTypeItem& type, bool isNew, QWidget* parent = nullptr);

    TypeEditResult GetResult() const { return m_result; }
    CTypeEditor& Editor() { return m_editor; }

private:
    void OnOk();
    void OnChooseIcon();
    void ShowIcon();

    CSession& m_session;
    CTypeEditor m_editor;
    TypeEditResult m_result = TypeEditResult::StayOpen;
    QLineEdit* m_name;
    std::array<QLineEdit*, CTypeEditor::kEditableFields> m_fields{};
    std::array<QCheckBox*, CBaseItem::kFieldCount> m_masks{};
    QToolButton* m_iconFrame;
};

} // namespace cofferly
