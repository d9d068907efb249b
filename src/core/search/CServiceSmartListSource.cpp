/*
 * Adapts the connector's vault reader to the smart-list source interface. Each call goes through
 * GetReader(), and a TreeError thrown while the reply is read becomes Status::ServiceError instead
 * of propagating. InstallFactory binds one shared source and a reference to the record list into
 * the smart-types manager's factory, so every manager it builds uses them.
 */
#include "core/search/CServiceSmartListSource.h"

#include "core/search/CSmartTypesMgr.h"
#include "core/service/CDBConnector.h"
#include "core/service/CDBReader.h"
#include "core/service/CReplyTree.h"

namespace cofferly {

CServiceSmartListSource::CServiceSmartListSource(std::shared_ptr<CDBConnector> connector)
    : m_connector(std::move(connector)) {}

ISmartListSource::Status CServiceSmartListSource::GetSmartList(int kind,
                                                               std::vector<CUID>& recordIDs) {
    // A list that fails half-way is not handed out in part.
    std::vector<CUID> received;
    try {
        m_connector->GetReader()->GetSmartList(kind, received);
    } catch (const TreeError&) {
        return Status::ServiceError;
    }
    // Appends rather than replaces, so ids already in recordIDs stay ahead of the server's and are
    // untouched when the fetch throws.
    recordIDs.insert(recordIDs.end(), received.begin(), received.end());
    return Status::Ok;
}

ISmartListSource::Status CServiceSmartListSource::RecordViewed(const CUID& recordID) {
    try {
        m_connector->GetReader()->RecordViewed(kSmartRecentlyViewed, recordID);
    } catch (const TreeError&) {
        return Status::ServiceError;
    }
    return Status::Ok;
}

void CServiceSmartListSource::NotifyServiceError(int code) {
    m_connector->NotifyServiceError(code);
}

void CServiceSmartListSource::InstallFactory(std::shared_ptr<CDBConnector> connector,
                                             const CRecordList& records) {
    auto source = std::make_shared<CServiceSmartListSource>(std::move(connector));
    // The lambda captures records by reference, hence the lifetime rule. It captures source by
    // value, so every manager built shares this one source object.
    CSmartTypesMgr::SetFactory(
        [source, &records] { return std::make_shared<CSmartTypesMgr>(records, source); });
}

} // namespace cofferly
