#pragma once

#include "core/editors/CGroupEditor.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QTreeWidget;

namespace cofferly {

class CSession;

// "Define Group": the name and, on the "Add User" page, the company's users to tick as members
// with their record rights. A user who may change groups also sets the group's own record
// rights and whether they or each member's decide: permissions depend on both, so an admin must
// be able to see and change them here.
class CDefineCategoryDlg : public QDialog {
    Q_OBJECT
public:
    CDefineCategoryDlg(CSession& session, CCategoryItem& group, bool isNew,
                       QWidget* parent = nullptr);

    CGroupEditor& Editor() { return m_editor; }
    bool IsNew() const { return m_isNew; }

private:
    void OnOk();

    CGroupEditor m_editor;
    bool m_isNew;
    QLineEdit* m_name;
    QTreeWidget* m_users;
    QCheckBox* m_addRecords = nullptr;
    QCheckBox* m_editRecords = nullptr;
    QCheckBox* m_deleteRecords = nullptr;
    QRadioButton* m_groupDecides = nullptr;
};

} // namespace cofferly
