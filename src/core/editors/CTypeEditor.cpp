/*
 * Backs the type definition dialog: the editor holds working copies of the type's name, editable
 * field names, mask bits and icon, and Ok checks them and picks the outcome. Compare turns the
 * differences into TypeChanges bits, ApplyTo writes only the flagged parts into a type, and
 * FollowTypeChange uses the same bits to update records of the type. A renamed existing type is
 * built as a separate item that TakeNewType hands out, leaving the original unchanged.
 */
#include "core/editors/CTypeEditor.h"

#include "core/edit/TagScriptCheck.h"
#include "core/model/CRecordList.h"
#include "core/model/CTypeItem.h"
#include "core/platform/IPrompt.h"

#include <algorithm>

namespace cofferly {

namespace {

// A static empty string, so the out-of-range getter can return a reference that outlives the call.
const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

// Longer names are cut silently, the same way for the type name and the field names.
void Cut(std::string& text) {
    if (text.size() > CTypeEditor::kMaxNameLength)
        text.resize(CTypeEditor::kMaxNameLength);
}

} // namespace

CTypeEditor::CTypeEditor(CTypeItem& type, bool isNew)
    : m_type(type), m_isNew(isNew), m_name(type.GetName()), m_masks(type.GetMasks()),
      m_icon(type.GetIcon()) {
    // Only the editable fields are copied; the field at kEditableFields is read from the type when
    // a new type is built.
    for (std::size_t i = 0; i < kEditableFields; ++i)
        m_fieldNames[i] = type.GetField(i);
}

void CTypeEditor::SetName(std::string name) {
    Cut(name);
    m_name = std::move(name);
}

const std::string& CTypeEditor::GetFieldName(std::size_t index) const {
    return index < kEditableFields ? m_fieldNames[index] : EmptyText();
}

void CTypeEditor::SetFieldName(std::size_t index, std::string name) {
    if (index >= kEditableFields)
        return;
    Cut(name);
    m_fieldNames[index] = std::move(name);
}

void CTypeEditor::SetFieldMasked(std::size_t index, bool masked) {
    if (index >= CBaseItem::kFieldCount)
        return;
    // Example: index 3 sets bit 0x0008; indexes at or past kFieldCount were turned away above.
    const auto bit = static_cast<std::uint16_t>(1u << index);
    m_masks = masked ? (m_masks | bit) : (m_masks & ~bit);
}

TypeEditResult CTypeEditor::Ok(IPrompt& prompt) {
    if (m_name.empty()) {
        prompt.ShowMessage(std::string(kNameRequiredMessage), MessageIcon::Exclamation);
        return TypeEditResult::StayOpen;
    }
    // Field names are checked as well as the type name, any one of them refusing the whole edit.
    if (ContainsTagOrScript(m_name) ||
        std::any_of(m_fieldNames.begin(), m_fieldNames.end(), ContainsTagOrScript)) {
        prompt.ShowMessage(std::string(kTagsAndScriptsMessage), MessageIcon::Exclamation);
        return TypeEditResult::StayOpen;
    }
    if (m_isNew) {
        // A new type flags every part, bits 0 to 8 for field names and 0 to 9 for masks, so
        // ApplyTo writes all of them into m_type.
        m_changes = {true, 0x01FF, 0x03FF, true};
        ApplyTo(m_type);
        return TypeEditResult::NewType;
    }
    m_changes = Compare(m_type);
    if (!m_changes.Any())
        return TypeEditResult::Unchanged;
    // The new item takes the working values plus the type's last field, which the editor does not
    // hold.
    if (m_changes.name) {
        m_newType = std::make_unique<CTypeItem>();
        m_newType->SetName(m_name);
        for (std::size_t i = 0; i < kEditableFields; ++i)
            m_newType->SetField(i, m_fieldNames[i]);
        m_newType->SetField(kEditableFields, m_type.GetField(kEditableFields));
        m_newType->SetMasks(m_masks);
        m_newType->SetIcon(m_icon);
        return TypeEditResult::SaveAsNewType;
    }
    // Yes asks for New to start instead, No changes the type in place, and Cancel keeps the dialog
    // open.
    switch (prompt.AskYesNoCancel(std::string(kChangeTypeQuestion), MessageIcon::Question)) {
    case PromptAnswer::Yes:
        return TypeEditResult::CreateNewInstead;
    case PromptAnswer::No:
        return TypeEditResult::ChangeInPlace;
    case PromptAnswer::Cancel:
        break;
    }
    return TypeEditResult::StayOpen;
}

void CTypeEditor::ApplyTo(CTypeItem& type) const {
    if (m_changes.name)
        type.SetName(m_name);
    for (std::size_t i = 0; i < kEditableFields; ++i) {
        if ((m_changes.fieldNames >> i & 1u) != 0)
            type.SetField(i, m_fieldNames[i]);
    }
    for (std::size_t i = 0; i < CBaseItem::kFieldCount; ++i) {
        if ((m_changes.masks >> i & 1u) != 0)
            type.SetFieldMasked(i, (m_masks >> i & 1u) != 0);
    }
    if (m_changes.icon)
        type.SetIcon(m_icon);
}

TypeChanges CTypeEditor::Compare(const CTypeItem& type) const {
    TypeChanges changes;
    changes.name = m_name != type.GetName();
    for (std::size_t i = 0; i < kEditableFields; ++i) {
        if (m_fieldNames[i] != type.GetField(i))
            changes.fieldNames |= static_cast<std::uint16_t>(1u << i);
    }
    // Only mask bits 0 to 9 count. Example: working masks 0x0005 against stored 0x0001 give
    // 0x0004, so only field 2's mask is flagged.
    changes.masks = static_cast<std::uint16_t>((m_masks ^ type.GetMasks()) & 0x03FF);
    changes.icon = m_icon != type.GetIcon();
    return changes;
}

void FollowTypeChange(CRecordList& records, const CTypeItem& type, const TypeChanges& changes) {
    const CUID typeID = type.GetID();
    for (CRecord* record : records) {
        // Records of other types and records marked deleted are left alone.
        if (record->GetTypeID() != typeID || record->IsDeleted())
            continue;
        // Records with custom fields keep their own titles, masks and icon; the others have each
        // changed title cleared so the type's name shows, changed masks copied and the icon
        // followed.
        if (!record->HasCustomFields()) {
            for (std::size_t i = 0; i < CBaseItem::kFieldCount; ++i) {
                if ((changes.fieldNames >> i & 1u) != 0)
                    record->SetCustomTitle(i, std::string());
                if ((changes.masks >> i & 1u) != 0)
                    record->SetFieldMasked(i, type.IsFieldMasked(i));
            }
            if (changes.icon)
                record->SetIcon(type.GetIcon());
            record->SetModified(true);
        }
        // Runs for every matching record, customized or not, so the flag reflects the changed
        // type.
        record->UpdateCustomFlag(&type);
    }
}

} // namespace cofferly
