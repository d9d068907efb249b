#pragma once

#include "core/model/IVaultBackend.h"
#include "core/service/CDBReader.h"
#include "core/service/CDBWriter.h"

#include <memory>

namespace cofferly {

class CDBConnector;

// The vault object's way to the server: the connector's company key, its shared encrypter and
// its vault reader and writer. Reply errors end as ServiceError; the vault
// object sends the notice.
class CServiceVaultBackend : public IVaultBackend {
public:
    explicit CServiceVaultBackend(std::shared_ptr<CDBConnector> connector);

    std::string GetMasterPassword() const override;
    void SetVaultKey(const std::string& key) override;

    Status LoadTypes(CTypesList& types) override;
    Status LoadGroups(CCategoryList& groups) override;
    Status LoadRecords(CRecordList& records, const CTypesList& types) override;

    Status SaveRecord(Action action, CRecord& record, const CTypesList& types) override;
    Status SaveType(Action action, CTypeItem& type) override;
    Status SaveGroup(Action action, CCategoryItem& group) override;

    void NotifyServiceError(int code) override;

    // The connector's reader and writer, whose mode the last load set, for attachments, icons and
    // the smart lists.
    CDBReader& GetReader() { return *m_reader; }
    CDBWriter& GetWriter() { return *m_writer; }

private:
    std::shared_ptr<CDBConnector> m_connector;
    std::shared_ptr<CDBReader> m_reader;
    std::shared_ptr<CDBWriter> m_writer;
};

} // namespace cofferly
