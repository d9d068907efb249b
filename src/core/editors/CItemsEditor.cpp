/*
 * Applies what the type and group definition dialogs produced to the database: each item goes to
 * the backend first, and only a nonzero Save result lets it into the in-memory list or lets the
 * records follow it. Failures are shown through the prompt, and an edited item is put back to its
 * earlier state. Also works out the list buttons' enabled states from the user's rights and counts
 * what deleting a type or group would take with it.
 */
#include "core/editors/CItemsEditor.h"

#include "core/edit/CRecordEditor.h"
#include "core/editors/CGroupEditor.h"
#include "core/model/CDatabaseObj.h"
#include "core/model/Permissions.h"
#include "core/platform/IPrompt.h"

namespace cofferly {

ItemButtons UpdateItemButtons(const CUserItem& user, int level, bool hasSelection,
                              ItemButtons current) {
    // Example: a user with only the Edit bit and nothing selected gets Edit disabled, while New
    // and Delete keep whatever state they had.
    if (user.HasPermission(level, PermissionBit::Add))
        current.newEnabled = hasSelection;
    if (user.HasPermission(level, PermissionBit::Edit))
        current.editEnabled = hasSelection;
    if (user.HasPermission(level, PermissionBit::Delete))
        current.deleteEnabled = hasSelection;
    current.duplicateEnabled = hasSelection;
    return current;
}

ItemContents FindItemContents(const CDatabaseObj& database, int kind, const CUID& id) {
    ItemContents contents;
    for (const CRecord* record : database.GetRecords()) {
        // Records marked deleted still sit in the list; they are neither counted nor checked for
        // an attachment.
        if (record->IsDeleted())
            continue;
        // Any kind other than kKindGroup compares the type id.
        const CUID owner = kind == kKindGroup ? record->GetGroupID() : record->GetTypeID();
        if (owner != id)
            continue;
        ++contents.records;
        contents.anyAttachment = contents.anyAttachment || record->HasAttachment();
    }
    return contents;
}

CTypeItem* CItemsEditor::StoreNewType(std::unique_ptr<CTypeItem> type) {
    if (!type)
        return nullptr;
    // Every new type gets a fresh id here, replacing any it carried, before the backend sees it.
    type->SetID(CUID::Generate());
    // A zero result is a failure; the type is then destroyed with the unique_ptr and never enters
    // the list.
    if (m_database.Save(IVaultBackend::kSaveNew, kKindType, type.get()) == 0) {
        m_prompt.ShowMessage(std::string(kUnableToCreateTypeMessage), MessageIcon::Error);
        return nullptr;
    }
    return static_cast<CTypeItem*>(m_database.GetTypes().Insert(std::move(type)));
}

bool CItemsEditor::StoreTypeEdit(CTypeItem& type, CTypeEditor& editor, TypeEditResult result) {
    // A renamed type is stored as a separate new type, so the add gate applies and the original
    // type is left as it is.
    if (result == TypeEditResult::SaveAsNewType) {
        GateContext context;
        context.itemLevel = PermissionLevel::Type;
        const GateResult gate = CheckGate(Gate::AddTypeOrGroup, m_user, context);
        if (!gate.allowed) {
            m_prompt.ShowMessage(std::string(gate.message), MessageIcon::Exclamation);
            return false;
        }
        return StoreNewType(editor.TakeNewType()) != nullptr;
    }
    if (result != TypeEditResult::ChangeInPlace)
        return false;
    // A full copy taken before ApplyTo, so a refused save can restore every field.
    const CTypeItem previous = type;
    editor.ApplyTo(type);
    if (m_database.Save(IVaultBackend::kSaveEdited, kKindType, &type) == 0) {
        type = previous;
        m_prompt.ShowMessage(std::string(kOperationFailedMessage), MessageIcon::Exclamation);
        return false;
    }
    type.SetModified(true);
    // The records follow only after the server took the type, using the same change bits ApplyTo
    // wrote.
    FollowTypeChange(m_database.GetRecords(), type, editor.GetChanges());
    return true;
}

CCategoryItem* CItemsEditor::StoreNewGroup(std::unique_ptr<CCategoryItem> group) {
    if (!group)
        return nullptr;
    // Merged before the save, so the stored group already holds its sub-groups' members.
    MergeSubGroupMembers(*group, m_database.GetGroups());
    if (m_database.Save(IVaultBackend::kSaveNew, kKindGroup, group.get()) == 0) {
        m_prompt.ShowMessage(std::string(kUnableToCreateGroupMessage), MessageIcon::Error);
        return nullptr;
    }
    return static_cast<CCategoryItem*>(m_database.GetGroups().Insert(std::move(group)));
}

bool CItemsEditor::StoreEditedGroup(CCategoryItem& group, const std::string& previousName) {
    if (m_database.Save(IVaultBackend::kSaveEdited, kKindGroup, &group) == 0) {
        // Only the name is put back; the membership changes CGroupEditor::Ok made stay in memory.
        group.SetName(previousName);
        m_prompt.ShowMessage(std::string(kUnableToCreateGroupMessage), MessageIcon::Error);
        return false;
    }
    // Here the merge follows the save, so the members it adds are changed in memory only.
    MergeSubGroupMembers(group, m_database.GetGroups());
    return true;
}

} // namespace cofferly
