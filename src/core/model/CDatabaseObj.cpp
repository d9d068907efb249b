/*
 * Runs the vault's load, save, in-memory delete and import paths against an IVaultBackend. Load
 * empties the lists, holds the named mutex for the rest of the call, refreshes the master key,
 * then fills types, groups and records in that order. Save checks the item against the requested
 * kind and action before calling the backend's matching method, and turns a service error into a
 * notice plus failure. The in-memory deletes only mark items and report newly deleted records
 * through the handler. AddImportedRecord goes through Save, so nothing joins a list before the
 * server has accepted it.
 */
#include "core/model/CDatabaseObj.h"

#include "core/crypto/SecureWipe.h"

namespace cofferly {

namespace {

// Imported icon values meaning the record takes its type's icon instead.
constexpr std::uint16_t kIconTakenFromType1 = 0;
constexpr std::uint16_t kIconTakenFromType2 = 255;

// Releases the vault mutex however the load ends.
class MutexRelease {
public:
    explicit MutexRelease(CNamedMutex& mutex) : m_mutex(mutex) {}
    MutexRelease(const MutexRelease&) = delete;
    MutexRelease& operator=(const MutexRelease&) = delete;
    // Constructed only after Lock succeeded, so this unlock pairs with a held lock on every return
    // path.
    ~MutexRelease() { m_mutex.Unlock(); }

private:
    CNamedMutex& m_mutex;
};

} // namespace

CDatabaseObj::CDatabaseObj() : CDatabaseObj(kMutexName, kMutexTimeout) {}

CDatabaseObj::CDatabaseObj(std::string mutexName, std::chrono::milliseconds mutexTimeout)
    : m_mutex(std::move(mutexName)), m_mutexTimeout(mutexTimeout) {}

CDatabaseObj::~CDatabaseObj() {
    WipeMasterKey();
}

void CDatabaseObj::WipeMasterKey() {
    SecureWipe(m_masterKey);
}

void CDatabaseObj::SetMasterKey(std::string key) {
    WipeMasterKey();
    // The old key is wiped first so its bytes do not outlive the change; the parameter's copy is
    // wiped after being copied.
    m_masterKey.assign(key);
    SecureWipe(key);
}

int CDatabaseObj::Clear() {
    m_records.RemoveAll();
    m_types.RemoveAll();
    m_groups.RemoveAll();
    return 0;
}

int CDatabaseObj::Load() {
    // Cleared before the mutex is tried, so a timeout or a missing backend leaves all three lists
    // empty.
    Clear();
    // The local shared copy keeps the backend alive for the whole load even if SetBackend replaces
    // it meanwhile.
    const std::shared_ptr<IVaultBackend> backend = m_backend;
    if (!backend)
        return kLoadNoBackend;
    if (!m_mutex.Lock(m_mutexTimeout))
        return kLoadMutexTimeout;
    MutexRelease release(m_mutex);

    // The key is read and passed back to the backend before any list loads.
    SetMasterKey(backend->GetMasterPassword());
    backend->SetVaultKey(m_masterKey);

    const int result = LoadLists(*backend);
    if (result == kServiceError)
        backend->NotifyServiceError(kServiceError);
    return result;
}

int CDatabaseObj::LoadLists(IVaultBackend& backend) {
    // Types load before records because LoadRecords is given the type list; the first failing step
    // stops the rest.
    if (backend.LoadTypes(m_types) != IVaultBackend::Status::Ok)
        return kServiceError;
    if (backend.LoadGroups(m_groups) != IVaultBackend::Status::Ok)
        return kServiceError;
    const IVaultBackend::Status status = backend.LoadRecords(m_records, m_types);
    // A record without any field value is not kept, whoever filled the list.
    m_records.RemoveEmptyRecords();
    // Pruning runs even after a failed records step, which still yields kServiceError.
    return status == IVaultBackend::Status::Ok ? kLoadOk : kServiceError;
}

int CDatabaseObj::Save(int action, int kind, CBaseItem* item) {
    const std::shared_ptr<IVaultBackend> backend = m_backend;
    // The kind check guards the static_casts below: a record passed with kind 1 is refused rather
    // than misread as a type.
    if (item == nullptr || !backend || item->GetKind() != kind)
        return 0;
    // Only values from kSaveNew to kDelete map onto IVaultBackend::Action.
    if (action < IVaultBackend::kSaveNew || action > IVaultBackend::kDelete)
        return 0;
    const auto saveAction = static_cast<IVaultBackend::Action>(action);
    IVaultBackend::Status status = IVaultBackend::Status::Rejected;
    switch (kind) {
    case kKindRecord:
        status = backend->SaveRecord(saveAction, static_cast<CRecord&>(*item), m_types);
        break;
    case kKindType:
        status = backend->SaveType(saveAction, static_cast<CTypeItem&>(*item));
        break;
    case kKindGroup:
        status = backend->SaveGroup(saveAction, static_cast<CCategoryItem&>(*item));
        break;
    // An item whose kind matches the request but is none of the three is refused.
    default:
        return 0;
    }
    // The service error is reported to the backend here and then counts as a plain failure.
    if (status == IVaultBackend::Status::ServiceError) {
        backend->NotifyServiceError(kServiceError);
        return 0;
    }
    return status == IVaultBackend::Status::Ok ? 1 : 0;
}

void CDatabaseObj::DeleteTypeInMemory(CTypeItem* type) {
    if (type == nullptr)
        return;
    const CUID typeID = type->GetID();
    // The id is copied first; records are marked before the type, so the handler sees them while
    // the type is still live.
    DeleteRecordsInMemory([&](const CRecord& record) { return record.GetTypeID() == typeID; });
    m_types.MarkDeleted(type);
}

void CDatabaseObj::DeleteGroupInMemory(CCategoryItem* group) {
    if (group == nullptr)
        return;
    const CUID groupID = group->GetID();
    DeleteRecordsInMemory([&](const CRecord& record) { return record.GetGroupID() == groupID; });
    m_groups.MarkDeleted(group);
}

void CDatabaseObj::DeleteRecordsInMemory(const std::function<bool(const CRecord&)>& matches) {
    for (CRecord* record : m_records) {
        if (!matches(*record))
            continue;
        // Records already marked deleted are marked again but not reported a second time.
        const bool wasLive = !record->IsDeleted();
        m_records.MarkDeleted(record);
        if (wasLive && m_recordDeleted)
            m_recordDeleted(*record);
    }
}

CRecord* CDatabaseObj::AddImportedRecord(std::vector<std::string> values, std::uint16_t masks,
                                         const std::vector<std::string>& customTitles,
                                         const CUID& groupID, std::uint16_t icon,
                                         std::uint16_t typeIcon, std::uint16_t typeMasks,
                                         const std::vector<std::string>& fieldNames) {
    // The first value is the type name; an empty list or empty name gives a record with the null
    // type id.
    const std::string typeName = values.empty() ? std::string() : values.front();
    CTypeItem* type = nullptr;
    if (!typeName.empty()) {
        // An existing type of that name is reused; a new one is saved to the server before it is
        // inserted, and a failed save returns null with nothing added.
        type = static_cast<CTypeItem*>(m_types.FindByName(typeName));
        if (type == nullptr) {
            auto newType = CTypesList::CreateItem();
            newType->SetName(typeName);
            if (fieldNames.empty())
                newType->SetDefaultFieldNames();
            else
                newType->SetFieldNames(fieldNames);
            if (typeIcon != 0)
                newType->SetIcon(typeIcon);
            if (typeMasks != 0)
                newType->SetMasks(typeMasks);
            newType->SetID(CUID::Generate());
            if (Save(IVaultBackend::kSaveNew, kKindType, newType.get()) == 0)
                return nullptr;
            type = static_cast<CTypeItem*>(m_types.Insert(std::move(newType)));
        }
        // Icon 0 or 255 means the type's icon, e.g. 255 with a type icon of 7 gives 7; any other
        // value is kept.
        if (icon == kIconTakenFromType1 || icon == kIconTakenFromType2)
            icon = type->GetIcon();
    }

    auto record = CRecordList::CreateItem();
    record->SetID(CUID::Generate());
    record->SetTypeID(type != nullptr ? type->GetID() : CUID());
    record->SetGroupID(groupID);
    record->SetMasks(masks);
    for (std::size_t i = 0; i < CBaseItem::kFieldCount && i < customTitles.size(); ++i)
        record->SetCustomTitle(i, customTitles[i]);
    record->SetIcon(icon);

    // Drops the type name so index 0 is the first field value.
    if (!values.empty())
        values.erase(values.begin());
    std::string note;
    // Values past the field count become note parts: with ten fields, parts "a", "" and "b" at
    // indices 10 to 12 give the note "a\r\nb".
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i < CBaseItem::kFieldCount) {
            record->SetField(i, std::move(values[i]));
            continue;
        }
        if (values[i].empty())
            continue;
        note += values[i];
        if (i + 1 < values.size())
            note += "\r\n";
    }
    record->SetNote(std::move(note));
    record->SetModified(true);
    // Computed after icon, masks and titles are set, since it compares them with the type.
    record->UpdateCustomFlag(type);

    // The record joins the list only after the server accepted it.
    if (Save(IVaultBackend::kSaveNew, kKindRecord, record.get()) == 0)
        return nullptr;
    return static_cast<CRecord*>(m_records.Add(std::move(record)));
}

// Changes only the in-memory count; nothing is saved here.
void CDatabaseObj::IncrementViewCount(CRecord* record) {
    if (record != nullptr)
        record->SetViewCount(record->GetViewCount() + 1);
}

} // namespace cofferly
