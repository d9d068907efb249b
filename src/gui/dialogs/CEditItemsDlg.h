#pragma once

#include "core/editors/CItemsEditor.h"

#include <QDialog>

#include <functional>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace cofferly {

class CBaseItem;
class CSession;
enum class Gate;

// "Edit Types" or "Edit Groups": the list of types or groups with New, Edit, Delete and, for
// groups, Duplicate. Every change is stored at once; deleting runs on a worker behind the busy
// window, after an optional backup of the item's records.
class CEditItemsDlg : public QDialog {
    Q_OBJECT
public:
    // kind is kKindType or kKindGroup.
    CEditItemsDlg(CSession& session, int kind, QWidget* parent = nullptr);

    // How the main view lets go of the vault before a deletion worker and takes it back after.
    void SetViewHooks(std::function<void()> release, std::function<void()> refresh);

    // The item actions, as their buttons run them.
    void OnNew();
    void OnEdit();
    void OnDelete();
    void OnDuplicate();

private:
    void Fill(const CBaseItem* select);
    CBaseItem* Selected() const;
    void UpdateButtons();
    // Shows the refusal when the user may not.
    bool Allowed(Gate gate, const CBaseItem* item);
    void NewType();
    void EditType(CTypeItem& type);
    void EditGroup(CCategoryItem& group);
    // Runs "Define Group" on a group not yet stored and stores it on OK.
    void DefineNewGroup(std::unique_ptr<CCategoryItem> group);
    void DeleteItem(CBaseItem& item);

    CSession& m_session;
    int m_kind;
    int m_level;
    ItemButtons m_buttons;
    std::function<void()> m_releaseView;
    std::function<void()> m_refreshView;
    QListWidget* m_list;
    QPushButton* m_new;
    QPushButton* m_edit;
    QPushButton* m_delete;
    QPushButton* m_duplicate;
};

} // namespace cofferly
