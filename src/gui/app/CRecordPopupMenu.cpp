/*
 * Builds the record pop-up menu once, at construction, from the view's selection and the session's
 * user and database as they are at that moment; nothing is re-read while the menu stays open. Each
 * entry is wired to a CRecordCommands or CEditorCommands slot, with object names that tests can
 * look up. The Type and Group sub-menus get their choices only when the current user may edit
 * every selected record, and they always end with their "Edit ..." entry. The attachment entry is
 * inserted last, and the enabling of every entry is set at the end from the selection count.
 */
#include "gui/app/CRecordPopupMenu.h"

#include "core/app/CSession.h"
#include "core/edit/RecordCommands.h"
#include "core/model/CDatabaseObj.h"
#include "core/model/CRecord.h"
#include "core/view/AutofillRules.h"
#include "core/view/CMainViewState.h"
#include "gui/app/CEditorCommands.h"
#include "gui/app/CRecordCommands.h"
#include "gui/dialogs/QtText.h"
#include "gui/views/CCofferlyDesktopView.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace cofferly {

namespace {

// Sets the Latin-1 text and the object name, and returns the action so the caller can connect and
// enable it.
QAction* AddEntry(QMenu* menu, const char* text, const char* objectName) {
    QAction* action = menu->addAction(QString::fromLatin1(text));
    action->setObjectName(QString::fromLatin1(objectName));
    return action;
}

// One action per entry, each calling choose with that entry's id.
void AddItemEntries(QMenu* menu, const std::vector<RecordMenuEntry>& entries,
                    const std::function<void(const CUID&)>& choose) {
    for (const RecordMenuEntry& entry : entries) {
        QAction* action = menu->addAction(ToQt(entry.name));
        // Only a checked entry is made checkable, so unchecked entries show no check box at all.
        action->setCheckable(entry.checked);
        action->setChecked(entry.checked);
        action->setEnabled(entry.enabled);
        // The id and choose are captured by value because entries and the passed lambda are
        // usually temporaries that die before the menu is used.
        const CUID id = entry.id;
        QObject::connect(action, &QAction::triggered, menu, [choose, id] { choose(id); });
    }
}

} // namespace

CRecordPopupMenu::CRecordPopupMenu(CRecordCommands& commands, CSession& session,
                                   const CCofferlyDesktopView& view, QWidget* parent)
    : QMenu(parent) {
    setObjectName(QStringLiteral("recordPopupMenu"));
    const std::vector<CRecord*> selection = view.SelectedRecords();
    CRecord* selected = view.GetSelectedRecord();
    const std::size_t count = selection.size();
    const CUserItem* user = session.CurrentUser();
    const CDatabaseObj& database = session.Database();
    // The count > 0 test matters: all_of over an empty selection would be true. With no current
    // user nothing may be edited.
    const bool mayEdit =
        user != nullptr && count > 0 &&
        std::all_of(selection.begin(), selection.end(), [&](const CRecord* record) {
            GateContext context;
            // FindGroup's answer is passed as is, so a record whose group is not found is judged
            // with that result.
            context.group = database.GetGroups().FindGroup(record->GetGroupID());
            return CheckGate(Gate::EditRecord, *user, context).allowed;
        });

    QAction* edit = AddEntry(this, "&Edit Item...", "popupEditAction");
    connect(edit, &QAction::triggered, &commands, &CRecordCommands::EditRecord);
    m_types = addMenu(QStringLiteral("Type"));
    m_types->setObjectName(QStringLiteral("popupTypeMenu"));
    m_groups = addMenu(QStringLiteral("Group"));
    m_groups->setObjectName(QStringLiteral("popupGroupMenu"));
    if (mayEdit) {
        // Without a current record, default CUIDs go to the entry builders.
        const CUID typeID = selected != nullptr ? selected->GetTypeID() : CUID();
        const CUID groupID = selected != nullptr ? selected->GetGroupID() : CUID();
        AddItemEntries(m_types, TypeMenuEntries(database, typeID),
                       [&commands](const CUID& id) { commands.ChangeToType(id); });
        AddItemEntries(m_groups, GroupMenuEntries(*user, database, groupID),
                       [&commands](const CUID& id) { commands.MoveToGroup(id); });
        // The separators divide the item choices from the "Edit ..." entries added below, which
        // appear even when the sub-menus have no choices.
        m_types->addSeparator();
        m_groups->addSeparator();
    }
    CEditorCommands& editors = commands.Editors();
    connect(AddEntry(m_types, "Edit Types...", "popupEditTypesAction"), &QAction::triggered,
            &editors, &CEditorCommands::EditTypes);
    connect(AddEntry(m_groups, "Edit Groups...", "popupEditGroupsAction"), &QAction::triggered,
            &editors, &CEditorCommands::EditGroups);

    QAction* customize = AddEntry(this, "Customize &Fields...", "popupCustomizeAction");
    connect(customize, &QAction::triggered, &commands, &CRecordCommands::CustomizeFields);
    QAction* remove = AddEntry(this, "Delete", "popupDeleteAction");
    connect(remove, &QAction::triggered, &commands, &CRecordCommands::DeleteRecords);
    QAction* duplicate = AddEntry(this, "Duplicate...", "popupDuplicateAction");
    connect(duplicate, &QAction::triggered, &commands, &CRecordCommands::DuplicateRecord);
    QAction* exportRecords = AddEntry(this, "E&xport/Email cvx", "popupExportAction");
    // The export command is checked again when triggered, since the window may change it after the
    // menu was built. The &commands context drops the connection if the commands object goes away.
    connect(exportRecords, &QAction::triggered, &commands, [&commands] {
        if (commands.ExportCommand())
            commands.ExportCommand()();
    });
    QAction* autoFill = AddEntry(this, "Auto Fill", "popupAutoFillAction");
    connect(autoFill, &QAction::triggered, &commands, &CRecordCommands::AutoFill);
    QAction* print = AddEntry(this, "&Print", "popupPrintAction");
    connect(print, &QAction::triggered, &commands, &CRecordCommands::PrintSelected);

    // The label follows the current record: "Delete Attachment" if it already has one, otherwise
    // "Add Attachment".
    auto* attachment = new QAction(selected != nullptr && selected->HasAttachment()
                                       ? QStringLiteral("Delete Attachment")
                                       : QStringLiteral("Add Attachment"),
                                   this);
    attachment->setObjectName(QStringLiteral("popupAttachmentAction"));
    attachment->setEnabled(selected != nullptr);
    connect(attachment, &QAction::triggered, &commands, &CRecordCommands::ToggleAttachment);
    // By this point there are nine entries: Edit, the two sub-menu actions and six commands.
    // Because kAttachmentPosition 10 is not less than 9, insertAction receives nullptr and the
    // entry is appended at the end.
    const QList<QAction*> entries = actions();
    insertAction(kAttachmentPosition < entries.size() ? entries[kAttachmentPosition] : nullptr,
                 attachment);

    // Single-record commands need exactly one selected row and a current record. Auto Fill also
    // needs a record that passes the autofill rule.
    edit->setEnabled(count == 1 && selected != nullptr);
    duplicate->setEnabled(count == 1 && selected != nullptr);
    customize->setEnabled(count == 1 && selected != nullptr);
    print->setEnabled(count == 1 && selected != nullptr);
    autoFill->setEnabled(count == 1 && selected != nullptr &&
                         autofill::IsAutofillRecord(*selected));
    // Delete accepts any non-empty selection. Export also needs a command set by the window.
    remove->setEnabled(count > 0);
    exportRecords->setEnabled(count > 0 && commands.ExportCommand() != nullptr);
}

} // namespace cofferly
