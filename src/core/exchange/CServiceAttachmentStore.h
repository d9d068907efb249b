#pragma once

#include "core/exchange/ExchangeUi.h"

#include <memory>

namespace cofferly {

class CDBConnector;

// Attachment contents to and from the server through the connector's vault reader and writer,
// decrypted and encrypted with each record's attachment key. An unreadable reply sends the
// service notice (4444) and fails the transfer.
class CServiceAttachmentStore : public IAttachmentStore {
public:
    explicit CServiceAttachmentStore(std::shared_ptr<CDBConnector> connector);

    // The contents keep the cipher's zero padding: their length before padding is not stored.
    bool Download(const CRecord& record, std::string& contents) override;
    // Refuses empty contents and contents larger than the writer's attachment limit.
    bool Upload(const CRecord& record, const std::string& contents) override;

private:
    std::shared_ptr<CDBConnector> m_connector;
};

} // namespace cofferly
