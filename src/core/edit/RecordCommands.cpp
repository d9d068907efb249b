/*
 * Carries out the main view's record commands outside the editor: delete, move to a group, change
 * type, customize titles and masks, add or remove an attachment, and build the group and type menu
 * lists. Commands that store through the database's Save restore the values they changed when Save
 * returns zero, then report kOperationFailedMessage. Commands over several records stop at the
 * first failure. RecordCommandResult counts the records done and points at the last one changed,
 * so records stored before the failure stay stored.
 */
#include "core/edit/RecordCommands.h"

#include "core/edit/CRecordEditor.h"
#include "core/edit/RecordTitles.h"
#include "core/edit/TagScriptCheck.h"
#include "core/model/CDatabaseObj.h"
#include "core/model/CRecord.h"

#include <algorithm>
#include <array>
#include <string>

namespace cofferly {

namespace {

// A record whose group id is null skips the lookup and yields null.
const CCategoryItem* GroupOf(const CDatabaseObj& database, const CRecord& record) {
    const CUID id = record.GetGroupID();
    return id.IsNull() ? nullptr : database.GetGroups().FindGroup(id);
}

// Keeps done and lastChanged as counted so far, so the caller still learns how many records were
// stored before the failure.
RecordCommandResult Failure(RecordCommandResult result) {
    result.ok = false;
    result.message = kOperationFailedMessage;
    return result;
}

// Save returns zero on failure; any nonzero value counts as stored.
bool SaveEdited(CDatabaseObj& database, CRecord& record) {
    return database.Save(IVaultBackend::kSaveEdited, kKindRecord, &record) != 0;
}

} // namespace

// Collects each selected record's group in selection order (null for a record without one) and
// lets the DeleteSelected gate judge them all at once.
GateResult CheckDeleteSelected(const CUserItem& user, const CDatabaseObj& database,
                               std::span<CRecord* const> records) {
    std::vector<const CCategoryItem*> groups;
    groups.reserve(records.size());
    for (const CRecord* record : records)
        groups.push_back(GroupOf(database, *record));
    GateContext context;
    context.groups = groups;
    return CheckGate(Gate::DeleteSelected, user, context);
}

RecordCommandResult DeleteRecords(CDatabaseObj& database, std::span<CRecord* const> records,
                                  const std::function<void(const CRecord&)>& recordDeleted) {
    RecordCommandResult result;
    // One server delete per record; the first refusal stops the loop, leaving earlier records
    // deleted and later ones untouched.
    for (CRecord* record : records) {
        if (database.Save(IVaultBackend::kDelete, kKindRecord, record) == 0)
            return Failure(result);
        // The record is marked deleted in memory only after the server accepted the delete, and
        // only then is the view told.
        database.GetRecords().MarkDeleted(record);
        if (recordDeleted)
            recordDeleted(*record);
        ++result.done;
        result.lastChanged = record;
    }
    return result;
}

RecordCommandResult MoveRecordsToGroup(CDatabaseObj& database, std::span<CRecord* const> records,
                                       const CUID& groupID) {
    RecordCommandResult result;
    for (CRecord* record : records) {
        const CUID previous = record->GetGroupID();
        // Records already in the target group are skipped and not counted, so done can be smaller
        // than the selection.
        if (previous == groupID)
            continue;
        record->SetGroupID(groupID);
        if (!SaveEdited(database, *record)) {
            // A refused save puts the old group back so the record in memory matches what is
            // stored.
            record->SetGroupID(previous);
            return Failure(result);
        }
        ++result.done;
        result.lastChanged = record;
    }
    return result;
}

RecordCommandResult ChangeRecordsType(CDatabaseObj& database, std::span<CRecord* const> records,
                                      const CUID& typeID) {
    RecordCommandResult result;
    // A null type id skips the lookup, and SetType then receives null.
    const CTypeItem* type = typeID.IsNull() ? nullptr : database.GetTypes().FindType(typeID);
    for (CRecord* record : records) {
        if (record->GetTypeID() == typeID)
            continue;
        // SetType replaces the icon, the masks and the record's own titles; a refused change
        // must give all of them back, not just the type's defaults.
        const CUID previousType = record->GetTypeID();
        const std::uint16_t previousIcon = record->GetIcon();
        const std::uint16_t previousMasks = record->GetMasks();
        const bool previousCustom = record->HasCustomFields();
        const bool previousModified = record->IsModified();
        std::array<std::string, CBaseItem::kFieldCount> previousTitles;
        for (std::size_t i = 0; i < previousTitles.size(); ++i)
            previousTitles[i] = record->GetCustomTitle(i);

        // The custom flag is recomputed against the new type and the record marked modified before
        // the save.
        record->SetType(type);
        record->UpdateCustomFlag(type);
        record->SetModified(true);
        if (!SaveEdited(database, *record)) {
            // SetTypeID rather than SetType, so the restored icon, masks and titles are not
            // overwritten again by the old type's defaults.
            record->SetTypeID(previousType);
            record->SetIcon(previousIcon);
            record->SetMasks(previousMasks);
            for (std::size_t i = 0; i < previousTitles.size(); ++i)
                record->SetCustomTitle(i, std::move(previousTitles[i]));
            record->SetHasCustomFields(previousCustom);
            record->SetModified(previousModified);
            return Failure(result);
        }
        ++result.done;
        result.lastChanged = record;
    }
    return result;
}

std::vector<RecordMenuEntry> GroupMenuEntries(const CUserItem& user, const CDatabaseObj& database,
                                              const CUID& currentGroupID) {
    std::vector<RecordMenuEntry> entries;
    // Lists every group not marked deleted, with its id, its name, whether it is the current group
    // and whether the user may add records to it.
    for (const CCategoryItem* group : database.GetGroups()) {
        if (group->IsDeleted())
            continue;
        entries.push_back({group->GetID(), group->GetName(), group->GetID() == currentGroupID,
                           CanDo(user, PermissionLevel::Record, PermissionBit::Add, group)});
    }
    return entries;
}

std::vector<RecordMenuEntry> TypeMenuEntries(const CDatabaseObj& database,
                                             const CUID& currentTypeID) {
    std::vector<RecordMenuEntry> entries;
    for (const CTypeItem* type : database.GetTypes()) {
        if (type->IsDeleted())
            continue;
        // Types carry no permission check, so the last flag is always true.
        entries.push_back({type->GetID(), type->GetName(), type->GetID() == currentTypeID, true});
    }
    return entries;
}

RecordCommandResult CustomizeRecord(CDatabaseObj& database, CRecord& record,
                                    const std::array<std::string, CBaseItem::kFieldCount>& titles,
                                    std::uint16_t masks) {
    RecordCommandResult result;
    // A single title holding a tag or script refuses the whole change before the record is
    // touched.
    if (std::any_of(titles.begin(), titles.end(), ContainsTagOrScript)) {
        result.ok = false;
        result.message = kTagsAndScriptsMessage;
        return result;
    }
    const CTypeItem* type = database.GetTypes().FindType(record.GetTypeID());
    std::array<std::string, CBaseItem::kFieldCount> previousTitles;
    for (std::size_t i = 0; i < previousTitles.size(); ++i)
        previousTitles[i] = record.GetCustomTitle(i);
    const std::uint16_t previousMasks = record.GetMasks();
    const bool previousCustom = record.HasCustomFields();
    // A change of masks alone is enough to cause a save.
    bool changed = masks != record.GetMasks();
    for (std::size_t i = 0; i < titles.size(); ++i) {
        // A title equal to the field's resolved title is not stored and does not count as a
        // change.
        if (titles[i] == ResolvedFieldTitle(record, type, i))
            continue;
        StoreFieldTitle(record, type, i, titles[i]);
        changed = true;
    }
    // With nothing different, the result is returned untouched and nothing is saved.
    if (!changed)
        return result;
    record.SetMasks(masks);
    record.UpdateCustomFlag(type);
    if (!SaveEdited(database, record)) {
        // The previous titles were read before any StoreFieldTitle call, so restoring them undoes
        // every stored title.
        for (std::size_t i = 0; i < previousTitles.size(); ++i)
            record.SetCustomTitle(i, std::move(previousTitles[i]));
        record.SetMasks(previousMasks);
        record.SetHasCustomFields(previousCustom);
        return Failure(result);
    }
    result.done = 1;
    result.lastChanged = &record;
    return result;
}

RecordCommandResult AddAttachmentToRecord(CRecord& record, const std::filesystem::path& path,
                                          IRecordAttachments& attachments,
                                          const AttachmentKeyFunction& makeKey,
                                          const TodayFunction& today) {
    RecordCommandResult result;
    // A refused file returns its message, which is empty when the file could not be sized.
    const AttachmentChoice choice = ChooseAttachmentFile(path);
    if (!choice.accepted) {
        result.ok = false;
        result.message = choice.message;
        return result;
    }
    // Each upload gets a fresh key, from the injected maker when one is set.
    const std::string key = makeKey ? makeKey() : MakeAttachmentKey();
    // The transfer leaves the record as it was on failure, so there is nothing to undo.
    if (!attachments.Upload(record, choice.path, key))
        return Failure(result);
    // Stamps the last field (index 9, field 10) with today's long date and marks the record
    // modified; the record itself is not saved through the database here.
    record.SetField(CBaseItem::kFieldCount - 1, TodayLongDate(today));
    record.SetModified(true);
    result.done = 1;
    result.lastChanged = &record;
    return result;
}

RecordCommandResult RemoveAttachmentFromRecord(CRecord& record, IRecordAttachments& attachments,
                                               const TodayFunction& today) {
    RecordCommandResult result;
    if (!attachments.Remove(record))
        return Failure(result);
    // The same stamp as adding, applied only after the server removed the attachment.
    record.SetField(CBaseItem::kFieldCount - 1, TodayLongDate(today));
    record.SetModified(true);
    result.done = 1;
    result.lastChanged = &record;
    return result;
}

} // namespace cofferly
