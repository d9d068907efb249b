/*
 * Moves attachment contents between records and the server through the connector's reader and
 * writer, using each record's attachment key for the cipher.
 */
#include "core/exchange/CServiceAttachmentStore.h"

#include "core/crypto/AttachmentCipher.h"
#include "core/crypto/Encodings.h"
#include "core/model/CRecord.h"
#include "core/service/CDBConnector.h"
#include "core/service/CDBReader.h"
#include "core/service/CDBWriter.h"
#include "core/service/CReplyTree.h"
#include "core/service/ServiceEndpoints.h"

#include <span>

namespace cofferly {

CServiceAttachmentStore::CServiceAttachmentStore(std::shared_ptr<CDBConnector> connector)
    : m_connector(std::move(connector)) {}

// The stored text is decoded from base64 and decrypted. A false reader reply, a failed decryption
// or a TreeError (after the service notice) gives false and leaves contents untouched.
bool CServiceAttachmentStore::Download(const CRecord& record, std::string& contents) {
    std::string data;
    try {
        if (!m_connector->GetReader()->GetAttachment(record.GetID(), data))
            return false;
    } catch (const TreeError&) {
        m_connector->NotifyServiceError(kStatusServiceError);
        return false;
    }
    const std::vector<unsigned char> encrypted = DecodeAttachmentBase64(data);
    const std::optional<SecureBytes> plain =
        DecryptAttachment(record.GetAttachmentKey(), encrypted);
    if (!plain)
        return false;
    contents.assign(plain->begin(), plain->end());
    return true;
}

bool CServiceAttachmentStore::Upload(const CRecord& record, const std::string& contents) {
    if (contents.empty() || contents.size() > CDBWriter::kMaxAttachmentSize)
        return false;
    const std::vector<unsigned char> encrypted = EncryptAttachment(
        record.GetAttachmentKey(),
        std::span(reinterpret_cast<const unsigned char*>(contents.data()), contents.size()));
    // An empty cipher result counts as failure before anything is sent.
    if (encrypted.empty())
        return false;
    try {
        // The encrypted bytes are sent in the Hex0xLower text form, and only a writer reply of 1
        // counts as saved.
        return m_connector->GetWriter()->SaveAttachment(record, Hex0xLower(encrypted)) == 1;
    } catch (const TreeError&) {
        m_connector->NotifyServiceError(kStatusServiceError);
        return false;
    }
}

} // namespace cofferly
