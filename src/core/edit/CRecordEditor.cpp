/*
 * Keeps an editable copy of one record's field values, titles, note, icon, masks, type, group and
 * attachment, and writes it back on OK. OpenExisting, OpenNew or OpenDuplicate must run first;
 * each resets the copy and fills it through LoadFromRecord. Ok and Duplicate check that a live
 * group and type are chosen and that a permission gate allows the action, then call Save. Save
 * refuses tags and scripts and drops an empty new record. It then settles the attachment, copies
 * the changes in, stamps the last field, stores the record and hands a new record to the
 * database's list.
 */
#include "core/edit/CRecordEditor.h"

#include "core/crypto/SecureWipe.h"
#include "core/edit/RecordTitles.h"
#include "core/edit/TagScriptCheck.h"
#include "core/model/CDatabaseObj.h"
#include "core/model/CRecord.h"

#include <algorithm>

namespace cofferly {

namespace {

// A function-local static, so out-of-range getters can return a reference that outlives the call.
const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

} // namespace

CRecordEditor::CRecordEditor(CDatabaseObj& database, const CUserItem& user,
                             RecordEditorServices services)
    : m_database(database), m_user(user), m_services(std::move(services)) {}

// Field values and the note may hold secrets; titles are not wiped.
CRecordEditor::~CRecordEditor() {
    for (std::string& value : m_values)
        SecureWipe(value);
    SecureWipe(m_note);
}

// Edits the caller's record in place and owns nothing. m_values is emptied first so that
// LoadFromRecord fills every field from the record.
void CRecordEditor::OpenExisting(CRecord& record) {
    m_owned.reset();
    m_record = &record;
    m_isNew = false;
    m_values = {};
    m_typeID = record.GetTypeID();
    m_groupID = record.GetGroupID();
    m_attachmentName = record.GetAttachmentName();
    m_attachmentSource.clear();
    m_sourceRecordID = record.GetID();
    LoadFromRecord(record);
}

// The presets go into the first and fourth fields before LoadFromRecord, which fills only empty
// fields, so the presets are kept.
void CRecordEditor::OpenNew(const CUID& presetType, const CUID& presetGroup, std::string field1,
                            std::string field4) {
    m_owned = std::make_unique<CRecord>();
    m_owned->SetType(FindType(presetType));
    m_owned->SetGroupID(presetGroup);
    m_record = m_owned.get();
    m_isNew = true;
    m_values = {};
    m_values[0] = std::move(field1);
    m_values[3] = std::move(field4);
    m_typeID = m_owned->GetTypeID();
    m_groupID = presetGroup;
    m_attachmentName.clear();
    m_attachmentSource.clear();
    m_sourceRecordID = CUID();
    LoadFromRecord(*m_owned);
}

void CRecordEditor::OpenDuplicate(const CRecord& source) {
    m_owned = std::make_unique<CRecord>();
    // CopyFrom takes the source's in-memory key too; the copy is a record of its own.
    const CUID key = m_owned->GetKey();
    m_owned->CopyFrom(source);
    m_owned->SetKey(key);
    m_owned->SetModified(false);
    m_owned->SetDeleted(false);
    m_record = m_owned.get();
    m_isNew = true;
    m_values = {};
    m_typeID = source.GetTypeID();
    m_groupID = source.GetGroupID();
    m_attachmentName = source.GetAttachmentName();
    m_attachmentSource.clear();
    // Set to the source's id so that TransferAttachment can copy the source's stored attachment to
    // the new record on the server.
    m_sourceRecordID = source.GetID();
    LoadFromRecord(*m_owned);
    // Appended after loading, so a first field "Bank" becomes "Bank Copy".
    m_values[0] += " Copy";
}

bool CRecordEditor::CanAutofill() const {
    return m_typeID == CUID::FromText(kWebLoginTypeID);
}

// An index at or past kFieldCount gives the shared empty string; SetValue and SetTitle ignore such
// an index.
const std::string& CRecordEditor::GetValue(std::size_t index) const {
    return index < kFieldCount ? m_values[index] : EmptyText();
}

void CRecordEditor::SetValue(std::size_t index, std::string value) {
    if (index < kFieldCount)
        m_values[index] = std::move(value);
}

const std::string& CRecordEditor::GetTitle(std::size_t index) const {
    return index < kFieldCount ? m_titles[index] : EmptyText();
}

void CRecordEditor::SetTitle(std::size_t index, std::string title) {
    if (index < kFieldCount)
        m_titles[index] = std::move(title);
}

// Adds a colon unless the title is empty or already ends in one: "PIN" gives "PIN:", and "PIN:"
// stays as it is.
std::string CRecordEditor::GetLabel(std::size_t index) const {
    const std::string& title = GetTitle(index);
    if (title.empty() || title.back() == ':')
        return title;
    return title + ':';
}

// The index + 1 test excludes the last field, which holds the stamp that Save writes.
bool CRecordEditor::ShowsDatePicker(std::size_t index) const {
    return index + 1 < kFieldCount && TitleNamesDate(m_titles[index]);
}

// A longer note is cut to its first kMaxNoteLength bytes.
void CRecordEditor::SetNote(std::string note) {
    if (note.size() > kMaxNoteLength)
        note.resize(kMaxNoteLength);
    m_note = std::move(note);
}

// A new type replaces the titles, masks and icon with the type's own, which discards edited
// titles; field values are kept. An unknown id leaves a null type, default field names, no masks
// and the default icon.
void CRecordEditor::ChooseType(const CUID& typeID) {
    if (typeID == m_typeID)
        return;
    const CTypeItem* type = FindType(typeID);
    m_typeID = type != nullptr ? type->GetID() : CUID();
    m_titles = GetTypeTitles();
    m_masks = GetTypeMasks();
    m_icon = type != nullptr ? type->GetIcon() : CBaseItem::kDefaultIcon;
}

std::array<std::string, CRecordEditor::kFieldCount> CRecordEditor::GetTypeTitles() const {
    const CTypeItem* type = FindType(m_typeID);
    std::array<std::string, kFieldCount> titles;
    for (std::size_t i = 0; i < kFieldCount; ++i)
        titles[i] = type != nullptr ? type->GetFieldName(i) : DefaultFieldName(i);
    return titles;
}

std::uint16_t CRecordEditor::GetTypeMasks() const {
    const CTypeItem* type = FindType(m_typeID);
    return type != nullptr ? type->GetMasks() : 0;
}

// Only an accepted choice replaces the source path and the name; a refused one leaves the current
// attachment as it was.
AttachmentChoice CRecordEditor::ChooseAttachment(const std::filesystem::path& path) {
    AttachmentChoice choice = ChooseAttachmentFile(path);
    if (choice.accepted) {
        m_attachmentSource = choice.path;
        m_attachmentName = choice.name;
    }
    return choice;
}

// Save then sees the name differ from the record's and removes the stored attachment.
void CRecordEditor::RemoveAttachment() {
    m_attachmentName.clear();
    m_attachmentSource.clear();
}

// The EditorOk gate is told whether the record is new, and runs only after group and type have
// been checked.
EditorOutcome CRecordEditor::Ok() {
    if (!GroupAndTypeChosen())
        return {EditorResult::Refused, kSelectGroupAndTypeMessage, {}};
    GateContext context;
    context.group = FindGroup(m_groupID);
    context.isNewRecord = m_isNew;
    const GateResult gate = CheckGate(Gate::EditorOk, m_user, context);
    if (!gate.allowed)
        return {EditorResult::Refused, gate.message, {}};
    return Save();
}

// Saves the current record, then starts an unsaved copy of it unless the save was refused or
// failed. A Discarded save leaves m_record null, so the copy then starts from the chosen type and
// group alone.
EditorOutcome CRecordEditor::Duplicate() {
    if (!GroupAndTypeChosen())
        return {EditorResult::Refused, kSelectGroupAndTypeMessage, {}};
    GateContext context;
    context.group = FindGroup(m_groupID);
    const GateResult gate = CheckGate(Gate::DuplicateRecord, m_user, context);
    if (!gate.allowed)
        return {EditorResult::Refused, gate.message, {}};
    const EditorOutcome saved = Save();
    if (saved.result == EditorResult::Refused || saved.result == EditorResult::Failed)
        return saved;

    auto copy = std::make_unique<CRecord>();
    if (m_record != nullptr) {
        // The copy keeps the attachment's name and key so that the stored attachment, copied
        // on the server under the copy's id, can still be decrypted.
        const CUID key = copy->GetKey();
        copy->CopyFrom(*m_record);
        copy->SetKey(key);
        copy->SetModified(false);
        m_sourceRecordID = m_record->GetID();
        m_attachmentName = m_record->GetAttachmentName();
    } else {
        copy->SetType(FindType(m_typeID));
        copy->SetGroupID(m_groupID);
    }
    m_owned = std::move(copy);
    m_record = m_owned.get();
    m_isNew = true;
    // The suffix goes only into the editor's values; the copy's record gets it at the next Save.
    m_values[0] += " Copy";
    return saved;
}

// With no record, the gate sees a null group.
GateResult CRecordEditor::CheckDelete() const {
    GateContext context;
    context.group = m_record != nullptr ? FindGroup(m_record->GetGroupID()) : nullptr;
    return CheckGate(Gate::DeleteRecord, m_user, context);
}

EditorOutcome CRecordEditor::Save() {
    if (m_record == nullptr)
        return {EditorResult::Discarded, {}, {}};
    // Everything is checked before anything is copied, so a refusal leaves the record as it
    // was instead of half-changed in memory and unsaved.
    const bool refused = std::any_of(m_values.begin(), m_values.end(), ContainsTagOrScript) ||
                         std::any_of(m_titles.begin(), m_titles.end(), ContainsTagOrScript) ||
                         ContainsTagOrScript(m_note);
    if (refused)
        return {EditorResult::Refused, kTagsAndScriptsMessage, {}};

    // Field 10 is the stamp, not the user's: a new record whose other fields are empty is
    // not stored even when a note or an icon was set.
    if (m_isNew && std::all_of(m_values.begin(), m_values.end() - 1,
                               [](const std::string& value) { return value.empty(); })) {
        // Freeing the owned record ends the edit; with m_record null, later Save calls also return
        // Discarded.
        m_owned.reset();
        m_record = nullptr;
        return {EditorResult::Discarded, {}, {}};
    }

    CRecord& record = *m_record;
    const std::string previousName = record.GetAttachmentName();
    const std::string previousKey = record.GetAttachmentKey();
    bool attachmentChanged = false;
    // The name differs when an attachment was chosen, changed or removed. Only a removal reaches
    // the server here; an upload waits until the record itself is stored.
    if (m_attachmentName != record.GetAttachmentName()) {
        if (m_attachmentName.empty()) {
            // A record not yet on the server has no stored attachment to remove.
            if (!m_isNew &&
                (m_services.attachments == nullptr || !m_services.attachments->Remove(record)))
                return {EditorResult::Failed, kOperationFailedMessage, {}};
            record.SetAttachmentKey({});
        }
        record.SetAttachmentName(m_attachmentName);
        attachmentChanged = true;
    }
    // After the removal, which may fail: a failed removal leaves the record untouched.
    const bool changed = CopyIntoRecord(record);

    // The stamp goes into both the editor's values and the record, so a later CopyIntoRecord sees
    // no difference in that field.
    if (changed) {
        record.SetModified(true);
        m_values[kFieldCount - 1] = TodayLongDate(m_services.today);
        record.SetField(kFieldCount - 1, m_values[kFieldCount - 1]);
        record.UpdateCustomFlag(FindType(record.GetTypeID()));
    }

    EditorOutcome outcome;
    if (m_isNew) {
        // An id that is already set is kept; only a null id is replaced.
        if (record.GetID().IsNull())
            record.SetID(CUID::Generate());
        // The record stays with the editor on failure, so OK can be tried again or Cancel
        // discards it.
        if (m_database.Save(IVaultBackend::kSaveNew, kKindRecord, &record) == 0)
            return {EditorResult::Failed, kOperationFailedMessage, {}};
        // Ownership passes to the record list; the reference named record stays valid because only
        // the pointer moves.
        m_database.GetRecords().Add(std::move(m_owned));
        m_isNew = false;
        // The record stays saved. Its attachment name and key are cleared in memory, and the
        // outcome carries the message.
        if (!record.GetAttachmentName().empty() && !TransferAttachment(record)) {
            record.SetAttachmentName({});
            record.SetAttachmentKey({});
            m_attachmentName.clear();
            outcome.attachmentMessage = kOperationFailedMessage;
        }
        if (m_services.recordAdded)
            m_services.recordAdded(record);
    } else {
        // An existing record with no changes is not sent to the server.
        if (changed && m_database.Save(IVaultBackend::kSaveEdited, kKindRecord, &record) == 0)
            return {EditorResult::Failed, kOperationFailedMessage, {}};
        // An upload runs only when a new file was chosen. On failure, the earlier name and key are
        // put back in memory.
        if (attachmentChanged && !m_attachmentName.empty() && !m_attachmentSource.empty() &&
            !TransferAttachment(record)) {
            record.SetAttachmentName(previousName);
            record.SetAttachmentKey(previousKey);
            m_attachmentName = previousName;
            outcome.attachmentMessage = kOperationFailedMessage;
        }
        if (m_services.recordUpdated)
            m_services.recordUpdated(record);
    }
    return outcome;
}

// A null id returns null without a lookup.
const CTypeItem* CRecordEditor::FindType(const CUID& id) const {
    return id.IsNull() ? nullptr : m_database.GetTypes().FindType(id);
}

const CCategoryItem* CRecordEditor::FindGroup(const CUID& id) const {
    return id.IsNull() ? nullptr : m_database.GetGroups().FindGroup(id);
}

// Only empty values are filled, so the presets from OpenNew survive; titles, note, icon and masks
// always come from the record.
void CRecordEditor::LoadFromRecord(const CRecord& record) {
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (m_values[i].empty())
            m_values[i] = record.GetField(i);
        m_titles[i] = ResolvedFieldTitle(record, FindType(record.GetTypeID()), i);
    }
    m_note = record.GetNote();
    m_icon = record.GetIcon();
    m_masks = record.GetMasks();
}

// A deleted type or group counts as not chosen.
bool CRecordEditor::GroupAndTypeChosen() const {
    const CTypeItem* type = FindType(m_typeID);
    const CCategoryItem* group = FindGroup(m_groupID);
    return type != nullptr && !type->IsDeleted() && group != nullptr && !group->IsDeleted();
}

// Sets only the parts that differ from the record and reports whether any did; the attachment name
// is left to Save.
bool CRecordEditor::CopyIntoRecord(CRecord& record) {
    bool changed = false;
    if (m_typeID != record.GetTypeID()) {
        record.SetTypeID(m_typeID);
        changed = true;
    }
    if (m_groupID != record.GetGroupID()) {
        record.SetGroupID(m_groupID);
        changed = true;
    }
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        if (m_values[i] != record.GetField(i)) {
            record.SetField(i, m_values[i]);
            changed = true;
        }
    }
    const CTypeItem* type = FindType(m_typeID);
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        // A title equal to what the record already shows is skipped, so default names are not
        // written into the record.
        if (m_titles[i] == ResolvedFieldTitle(record, type, i))
            continue;
        StoreFieldTitle(record, type, i, m_titles[i]);
        changed = true;
    }
    if (m_masks != record.GetMasks()) {
        record.SetMasks(m_masks);
        changed = true;
    }
    if (m_icon != record.GetIcon()) {
        record.SetIcon(m_icon);
        changed = true;
    }
    if (m_note != record.GetNote()) {
        record.SetNote(m_note);
        changed = true;
    }
    return changed;
}

// A chosen file is uploaded under a fresh key, made by the injected maker when one is set.
// Otherwise, when a source record exists, as for a duplicate, its stored attachment is copied on
// the server to this record's id. With neither, the result is false.
bool CRecordEditor::TransferAttachment(CRecord& record) {
    if (m_services.attachments == nullptr)
        return false;
    if (!m_attachmentSource.empty()) {
        const std::string key =
            m_services.makeAttachmentKey ? m_services.makeAttachmentKey() : MakeAttachmentKey();
        return m_services.attachments->Upload(record, m_attachmentSource, key);
    }
    return !m_sourceRecordID.IsNull() &&
           m_services.attachments->Copy(m_sourceRecordID, record.GetID());
}

} // namespace cofferly
