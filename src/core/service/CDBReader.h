#pragma once

#include "core/model/CUID.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace cofferly {

class CCategoryList;
class CCustomIconResList;
class CDBConnector;
class CRecord;
class CRecordList;
class CTypesList;

// Kinds of the server-kept smart lists.
enum SmartListKind : int {
    kSmartRecentlyAdded = 0,
    kSmartRecentlyModified = 1,
    kSmartRecentlyViewed = 2,
    kSmartMostViewed = 3,
};

// Turns the server's vault replies into the in-memory vault, decoding protected values on the
// way, and fetches attachments, custom icons and the smart lists.
//
// The load operations, GetAttachment, GetSmartList and RecordViewed let the reply tree's error
// (TreeError) out to their caller, which reports the service error; DownloadAttachment and
// LoadCustomIcons report it themselves.
class CDBReader {
public:
    explicit CDBReader(CDBConnector& connector) : m_connector(connector) {}
    CDBReader(const CDBReader&) = delete;
    CDBReader& operator=(const CDBReader&) = delete;

    // On when the vault has a company key; set by the vault loader before every load.
    void SetEncrypted(bool encrypted) { m_encrypted = encrypted; }
    bool IsEncrypted() const { return m_encrypted; }

    // A received vault value as text: Base64 decrypted with the shared encrypter when
    // encrypted, unchanged otherwise. A value that does not decrypt reads as empty.
    std::string DecodeValue(std::string_view received) const;

    // Appends every type with Insert.
    void LoadTypes(CTypesList& types) const;
    // Appends every group with Insert, then gives each its member and sub-group ids.
    void LoadGroups(CCategoryList& groups) const;
    // Appends every record that has a value, its type resolved through types, then applies the
    // per-record customisations.
    void LoadRecords(CRecordList& records, const CTypesList& types) const;

    // The attachment contents of the record as the server sent them (Base64). False when the
    // server has no attachment for it ("auth" other than 1).
    bool GetAttachment(const CUID& recordID, std::string& data) const;
    // Writes the decrypted attachment of the record to path. 1 on success; 0 when the server has
    // none, it does not decrypt or the file cannot be written; 0 after a service error (4444 sent).
    int DownloadAttachment(const CRecord& record, const std::filesystem::path& path) const;
    // Appends the company's custom icons. False after a service error (4444 sent).
    bool LoadCustomIcons(CCustomIconResList& icons) const;

    // Appends the record ids of the smart list of that kind; other kinds do nothing.
    void GetSmartList(int kind, std::vector<CUID>& recordIDs) const;
    // Has the server count a view; only the recently-viewed kind sends anything.
    void RecordViewed(int kind, const CUID& recordID) const;

private:
    CDBConnector& m_connector;
    std::atomic<bool> m_encrypted{false};
};

} // namespace cofferly
