#pragma once

#include "core/search/ISmartListSource.h"

#include <memory>

namespace cofferly {

class CDBConnector;
class CRecordList;

// The smart lists as the server keeps them, fetched and counted through the connector's vault
// reader. An unreadable reply is the service error; the notice goes through the connector.
class CServiceSmartListSource : public ISmartListSource {
public:
    explicit CServiceSmartListSource(std::shared_ptr<CDBConnector> connector);

    Status GetSmartList(int kind, std::vector<CUID>& recordIDs) override;
    Status RecordViewed(const CUID& recordID) override;
    void NotifyServiceError(int code) override;

    // Makes the process-wide smart-types manager work on records and this connector's server
    // lists. records must outlive every manager built (release the manager before clearing it).
    static void InstallFactory(std::shared_ptr<CDBConnector> connector, const CRecordList& records);

private:
    std::shared_ptr<CDBConnector> m_connector;
};

} // namespace cofferly
