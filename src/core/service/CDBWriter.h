#pragma once

#include "core/model/CUID.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace cofferly {

class CCategoryItem;
class CDBConnector;
class CRecord;
class CTypeItem;
class CTypesList;

// Sends every change of the vault to the server, encoding protected values, and takes the ids
// the server assigns to new items.
//
// Results: 1 when the server did the work ("auth" 1), 0 when it refused. The item saves and
// deletes, SaveAttachment, CopyAttachmentRequest and RemoveAttachmentRequest let the reply
// tree's error (TreeError: no reply, not JSON, a member missing) out to their caller, which
// reports the service error; UploadAttachment, RemoveAttachment, CopyAttachment and
// SaveCustomIcon report it themselves.
class CDBWriter {
public:
    // The callers refuse larger attachments before uploading; the writer never reads more.
    static constexpr std::uintmax_t kMaxAttachmentSize = 1048576;

    explicit CDBWriter(CDBConnector& connector) : m_connector(connector) {}
    CDBWriter(const CDBWriter&) = delete;
    CDBWriter& operator=(const CDBWriter&) = delete;

    // On when the vault has a company key; set by the vault loader with the reader's flag.
    void SetEncrypted(bool encrypted) { m_encrypted = encrypted; }
    bool IsEncrypted() const { return m_encrypted; }

    // A vault value as sent: "0x" and the lower-case hex of its encryption with the shared
    // encrypter when encrypted ("0x" alone for an empty value), the text itself otherwise.
    std::string EncodeValue(std::string_view text) const;

    // A new type takes the id the server assigned.
    int SaveNewType(CTypeItem& type) const;
    int SaveEditedType(const CTypeItem& type) const;
    int DeleteType(const CTypeItem& type) const;
    // types resolves the field titles a customised record sends for its untitled fields. A new
    // record takes the id the server assigned.
    int SaveNewRecord(CRecord& record, const CTypesList& types) const;
    int SaveEditedRecord(const CRecord& record, const CTypesList& types) const;
    int DeleteRecord(const CRecord& record) const;
    // A new group takes the id the server assigned.
    int SaveNewGroup(CCategoryItem& group) const;
    int SaveEditedGroup(const CCategoryItem& group) const;
    int DeleteGroup(const CCategoryItem& group) const;

    // encoded holds the encrypted contents as "0x" and lower-case hex.
    int SaveAttachment(const CRecord& record, const std::string& encoded) const;
    int CopyAttachmentRequest(const CUID& sourceRecordID, const CUID& targetRecordID) const;
    int RemoveAttachmentRequest(const std::string& recordIDText) const;
    // Custom icons are never encrypted. On success iconNumber receives the server's number; 0,
    // iconNumber unchanged, when the server refuses or after a service error (4444 sent).
    int SaveCustomIcon(std::string_view pictureBytes, std::uint16_t& iconNumber) const;

    // Encrypts the file with keyText and stores it as the record's attachment, whose name and
    // key then name the file and keyText. 0, the record unchanged, when the file cannot be read,
    // is empty or larger than kMaxAttachmentSize, when encryption fails, when the server refuses,
    // and after a service error (4444 sent).
    int UploadAttachment(CRecord& record, const std::filesystem::path& path,
                         const std::string& keyText) const;
    // Removes the record's attachment on the server, then clears its name and key. 0, the record
    // unchanged, when the server refuses or after a service error (4444 sent).
    int RemoveAttachment(CRecord& record) const;
    // Copies the source record's attachment to the target record on the server. 0 when the
    // server refuses or after a service error (4444 sent).
    int CopyAttachment(const CUID& sourceRecordID, const CUID& targetRecordID) const;

private:
    CDBConnector& m_connector;
    std::atomic<bool> m_encrypted{false};
};

} // namespace cofferly
