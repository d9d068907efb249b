/*
 * Lists the session's stored types or groups, one sorted row per item that is neither deleted nor
 * has a null ID, and runs New, Edit, Delete and, for groups, Duplicate on the selected row. Each
 * command first passes Allowed, which checks a gate for the current user and shows any refusal. A
 * define dialog then runs, CItemsEditor stores the result, and Fill rebuilds the list with the
 * stored item selected. Rows hold raw item addresses that Selected turns back into pointers, so
 * the list is rebuilt after each successful store or deletion.
 */
#include "gui/dialogs/CEditItemsDlg.h"

#include "core/app/CSession.h"
#include "core/model/CUserItem.h"
#include "core/model/Permissions.h"
#include "gui/dialogs/CDefineCategoryDlg.h"
#include "gui/dialogs/CDefineTypeDlg.h"
#include "gui/dialogs/CItemDeletion.h"
#include "gui/dialogs/QtText.h"
#include "gui/platform/CQtPrompt.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace cofferly {

namespace {

// Auto-default is turned off so that pressing Enter in the dialog does not click whichever of
// these buttons has focus.
QPushButton* Button(const char* text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

} // namespace

CEditItemsDlg::CEditItemsDlg(CSession& session, int kind, QWidget* parent)
    : QDialog(parent), m_session(session), m_kind(kind),
      m_level(kind == kKindGroup ? PermissionLevel::Group : PermissionLevel::Type),
      m_list(new QListWidget(this)), m_new(Button("New...", "newButton", this)),
      m_edit(Button("Edit...", "editButton", this)),
      m_delete(Button("Delete...", "deleteButton", this)),
      m_duplicate(Button("Duplicate", "duplicateButton", this)) {
    setObjectName("editItemsDialog");
    setWindowTitle(kind == kKindGroup ? "Edit Groups" : "Edit Types");
    m_list->setObjectName("itemList");
    m_list->setSortingEnabled(true);
    // Duplicate exists only for groups; OnDuplicate also checks the kind, so the button being
    // hidden is not the only guard.
    m_duplicate->setVisible(kind == kKindGroup);
    auto* done = Button("Done", "doneButton", this);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {done, m_new, m_edit, m_delete, m_duplicate})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    setMinimumSize(400, 320);

    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_new, &QPushButton::clicked, this, &CEditItemsDlg::OnNew);
    connect(m_edit, &QPushButton::clicked, this, &CEditItemsDlg::OnEdit);
    connect(m_delete, &QPushButton::clicked, this, &CEditItemsDlg::OnDelete);
    connect(m_duplicate, &QPushButton::clicked, this, &CEditItemsDlg::OnDuplicate);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CEditItemsDlg::OnEdit);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &CEditItemsDlg::UpdateButtons);
    // The first fill selects nothing, so UpdateButtons starts from a state with no selection.
    Fill(nullptr);
}

// Either hook may be left empty; DeleteItem skips an empty hook.
void CEditItemsDlg::SetViewHooks(std::function<void()> release, std::function<void()> refresh) {
    m_releaseView = std::move(release);
    m_refreshView = std::move(refresh);
}

void CEditItemsDlg::Fill(const CBaseItem* select) {
    m_list->clear();
    // A row is selected only when its item is the same object as select, compared by address, so
    // passing nullptr leaves no row current.
    const auto add = [this, select](CBaseItem* item) {
        if (item->IsDeleted() || item->GetID().IsNull())
            return;
        auto* row = new QListWidgetItem(ToQt(item->GetName()), m_list);
        // The item pointer travels in the row as an integer under Qt::UserRole; Selected casts it
        // back, which stays valid only while the list reflects the current database.
        row->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(item)));
        if (item == select)
            m_list->setCurrentItem(row);
    };
    if (m_kind == kKindGroup) {
        for (CCategoryItem* group : m_session.Database().GetGroups())
            add(group);
    } else {
        for (CTypeItem* type : m_session.Database().GetTypes())
            add(type);
    }
    UpdateButtons();
}

CBaseItem* CEditItemsDlg::Selected() const {
    const QList<QListWidgetItem*> rows = m_list->selectedItems();
    if (rows.isEmpty())
        return nullptr;
    // With several rows selected, only the first one returned by the list is acted on.
    return reinterpret_cast<CBaseItem*>(rows.front()->data(Qt::UserRole).value<quintptr>());
}

void CEditItemsDlg::UpdateButtons() {
    // The previous button state is passed in, and the returned state is kept for the next call.
    m_buttons =
        UpdateItemButtons(*m_session.CurrentUser(), m_level, Selected() != nullptr, m_buttons);
    m_new->setEnabled(m_buttons.newEnabled);
    m_edit->setEnabled(m_buttons.editEnabled);
    m_delete->setEnabled(m_buttons.deleteEnabled);
    m_duplicate->setEnabled(m_buttons.duplicateEnabled);
}

bool CEditItemsDlg::Allowed(Gate gate, const CBaseItem* item) {
    GateContext context;
    context.itemLevel = m_level;
    // Only groups fill in context.group; for types the gate sees the item level alone.
    if (m_kind == kKindGroup)
        context.group = static_cast<const CCategoryItem*>(item);
    const GateResult result = CheckGate(gate, *m_session.CurrentUser(), context);
    if (!result.allowed)
        AppPrompt().ShowMessage(std::string(result.message), MessageIcon::Exclamation);
    return result.allowed;
}

void CEditItemsDlg::OnNew() {
    if (!Allowed(Gate::AddTypeOrGroup, nullptr))
        return;
    if (m_kind == kKindGroup)
        DefineNewGroup(std::make_unique<CCategoryItem>());
    else
        NewType();
}

void CEditItemsDlg::NewType() {
    // The new type exists only in this unique_ptr until it is stored; a cancelled dialog destroys
    // it on return.
    auto type = std::make_unique<CTypeItem>();
    CDefineTypeDlg dialog(m_session, *type, true, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    CItemsEditor editor(m_session.Database(), *m_session.CurrentUser(), AppPrompt());
    // StoreNewType returns null when nothing was stored, and in that case the list is left as it
    // was.
    if (CTypeItem* stored = editor.StoreNewType(std::move(type)))
        Fill(stored);
}

void CEditItemsDlg::OnEdit() {
    CBaseItem* item = Selected();
    if (item == nullptr || !Allowed(Gate::EditTypeOrGroup, item))
        return;
    if (m_kind == kKindGroup)
        EditGroup(*static_cast<CCategoryItem*>(item));
    else
        EditType(*static_cast<CTypeItem*>(item));
}

void CEditItemsDlg::EditType(CTypeItem& type) {
    CDefineTypeDlg dialog(m_session, type, false, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Unchanged, StayOpen and NewType end without storing; CreateNewInstead starts the new-type
    // flow; only SaveAsNewType and ChangeInPlace go on to StoreTypeEdit.
    switch (dialog.GetResult()) {
    case TypeEditResult::Unchanged:
    case TypeEditResult::StayOpen:
    case TypeEditResult::NewType:
        return;
    case TypeEditResult::CreateNewInstead:
        NewType();
        return;
    case TypeEditResult::SaveAsNewType:
    case TypeEditResult::ChangeInPlace:
        break;
    }
    CItemsEditor editor(m_session.Database(), *m_session.CurrentUser(), AppPrompt());
    if (editor.StoreTypeEdit(type, dialog.Editor(), dialog.GetResult()))
        Fill(&type);
}

void CEditItemsDlg::EditGroup(CCategoryItem& group) {
    CDefineCategoryDlg dialog(m_session, group, false, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    CItemsEditor editor(m_session.Database(), *m_session.CurrentUser(), AppPrompt());
    // The result of storing the group is not checked, so the list is rebuilt either way.
    editor.StoreEditedGroup(group, dialog.Editor().GetPreviousName());
    Fill(&group);
}

// Ownership of the unstored group passes in here; it is stored on OK, and it is destroyed on
// cancel or when storing returns null.
void CEditItemsDlg::DefineNewGroup(std::unique_ptr<CCategoryItem> group) {
    CDefineCategoryDlg dialog(m_session, *group, true, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    CItemsEditor editor(m_session.Database(), *m_session.CurrentUser(), AppPrompt());
    if (CCategoryItem* stored = editor.StoreNewGroup(std::move(group)))
        Fill(stored);
}

void CEditItemsDlg::OnDuplicate() {
    auto* group = static_cast<CCategoryItem*>(Selected());
    if (m_kind != kKindGroup || group == nullptr || !Allowed(Gate::DuplicateGroup, group))
        return;
    // The copy is handled exactly like a new group, so the user sees Define Group filled with the
    // copy and nothing is stored until they press OK.
    DefineNewGroup(MakeGroupCopy(*group));
}

void CEditItemsDlg::OnDelete() {
    CBaseItem* item = Selected();
    if (item == nullptr || !Allowed(Gate::DeleteTypeOrGroup, item))
        return;
    DeleteItem(*item);
}

// The order is confirm, release the view, run, refresh the view, then refill; refresh runs even
// when the deletion failed.
void CEditItemsDlg::DeleteItem(CBaseItem& item) {
    CItemDeletion deletion(m_session, m_kind, item, this);
    if (!deletion.Confirm())
        return;
    if (m_releaseView)
        m_releaseView();
    const bool deleted = deletion.Run();
    if (m_refreshView)
        m_refreshView();
    // The list is rebuilt only after a successful deletion, which drops the deleted item's row and
    // pointer.
    if (deleted)
        Fill(nullptr);
}

} // namespace cofferly
