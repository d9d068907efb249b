/*
 * Adapts the connector's reader and writer to IVaultBackend. Each load or save runs through
 * Guarded, which maps a call's result of 1 to Ok, any other result to Rejected, and a TreeError to
 * ServiceError. The reader and writer are fetched from the connector once, at construction.
 * SetVaultKey puts the key into the connector's encrypter and switches both reader and writer
 * between encrypted and plain mode.
 */
#include "core/service/CServiceVaultBackend.h"

#include "core/crypto/CDBEncrypter.h"
#include "core/crypto/SecureWipe.h"
#include "core/model/CCategoryItem.h"
#include "core/model/CRecord.h"
#include "core/model/CTypeItem.h"
#include "core/service/CDBConnector.h"
#include "core/service/CReplyTree.h"

namespace cofferly {

namespace {

using Status = IVaultBackend::Status;

// Runs one reader or writer call; its reply error becomes ServiceError.
template <typename Call> Status Guarded(Call&& call) {
    try {
        // Loads always return 1 from their lambdas, so they can only fail through a TreeError;
        // saves pass on the writer's own result.
        return call() == 1 ? Status::Ok : Status::Rejected;
    } catch (const TreeError&) {
        // Only TreeError is caught here; any other exception leaves Guarded unchanged.
        return Status::ServiceError;
    }
}

} // namespace

// Members initialise in declaration order, and m_connector is declared first, so it already holds
// the moved-in connector when GetReader and GetWriter are called on it.
CServiceVaultBackend::CServiceVaultBackend(std::shared_ptr<CDBConnector> connector)
    : m_connector(std::move(connector)), m_reader(m_connector->GetReader()),
      m_writer(m_connector->GetWriter()) {}

std::string CServiceVaultBackend::GetMasterPassword() const {
    // The settings are a local copy; the password and company key in that copy are wiped before
    // returning, while the returned key is a separate copy.
    ConnectionSettings settings = m_connector->GetSettings();
    std::string key = settings.masterPassword;
    SecureWipe(settings.password);
    SecureWipe(settings.masterPassword);
    return key;
}

void CServiceVaultBackend::SetVaultKey(const std::string& key) {
    // An empty key means plain mode; the encrypter is then left with whatever key it already had.
    const bool encrypted = !key.empty();
    if (encrypted)
        m_connector->GetEncrypter()->SetKeyFromText(key);
    m_reader->SetEncrypted(encrypted);
    m_writer->SetEncrypted(encrypted);
}

Status CServiceVaultBackend::LoadTypes(CTypesList& types) {
    return Guarded([&] {
        m_reader->LoadTypes(types);
        return 1;
    });
}

Status CServiceVaultBackend::LoadGroups(CCategoryList& groups) {
    return Guarded([&] {
        m_reader->LoadGroups(groups);
        return 1;
    });
}

Status CServiceVaultBackend::LoadRecords(CRecordList& records, const CTypesList& types) {
    return Guarded([&] {
        m_reader->LoadRecords(records, types);
        return 1;
    });
}

Status CServiceVaultBackend::SaveRecord(Action action, CRecord& record, const CTypesList& types) {
    return Guarded([&] {
        switch (action) {
        case kSaveNew:
            return m_writer->SaveNewRecord(record, types);
        case kSaveEdited:
            return m_writer->SaveEditedRecord(record, types);
        case kDelete:
            return m_writer->DeleteRecord(record);
        }
        // Reached only for an Action outside the three cases; 0 becomes Rejected.
        return 0;
    });
}

Status CServiceVaultBackend::SaveType(Action action, CTypeItem& type) {
    return Guarded([&] {
        switch (action) {
        case kSaveNew:
            return m_writer->SaveNewType(type);
        case kSaveEdited:
            return m_writer->SaveEditedType(type);
        case kDelete:
            return m_writer->DeleteType(type);
        }
        return 0;
    });
}

Status CServiceVaultBackend::SaveGroup(Action action, CCategoryItem& group) {
    return Guarded([&] {
        switch (action) {
        case kSaveNew:
            return m_writer->SaveNewGroup(group);
        case kSaveEdited:
            return m_writer->SaveEditedGroup(group);
        case kDelete:
            return m_writer->DeleteGroup(group);
        }
        return 0;
    });
}

void CServiceVaultBackend::NotifyServiceError(int code) {
    m_connector->NotifyServiceError(code);
}

} // namespace cofferly
