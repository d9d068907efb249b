#pragma once

#include "core/exchange/ExchangeKind.h"
#include "core/exchange/ExchangeUi.h"

#include <filesystem>
#include <string>
#include <vector>

namespace cofferly {

class CBaseItem;
class CBlowfish;
class CDatabaseObj;
class CRecord;

// Writes the records of a scope into an exchange file: cvx v3.0 or v4.0 with a type line
// whenever the type changes, or CSV; for v4.0 with attachments also the cvx folder's
// attachment files. Runs on the caller's thread.
class CExportEngine {
public:
    // view gives the records of scopes 1 and 2 and store the attachment contents; either may be
    // null, and then those scopes are empty and no attachment files are written.
    CExportEngine(CDatabaseObj& database, IExchangeUi& ui, IExchangeView* view,
                  IAttachmentStore* store);

    // Where attachments are downloaded before they are encrypted into the folder.
    void SetTempFolder(std::filesystem::path folder) { m_tempFolder = std::move(folder); }

    // The error flag: true when the export failed. For kind 5 target is the cvx folder P/N.cvx
    // (created when missing) and the file is written inside it; otherwise target is the file.
    // filterItem and filterKind are used by scope 3 only. When the file cannot be created,
    // message 602 has been shown; a write error shows nothing here.
    bool ExportRecords(ExchangeKind kind, ExportScope scope, bool withAttachments,
                       const std::filesystem::path& target, const CBlowfish* key,
                       const CBaseItem* filterItem = nullptr, int filterKind = 0);

    // The records of a scope in export order, deleted records left out.
    std::vector<CRecord*> CollectScope(ExportScope scope, const CBaseItem* filterItem,
                                       int filterKind) const;

    // The whole text of the export of records; false for a kind that has no writer.
    // attachments receives the records whose attachment files go with a v4.0 folder.
    bool ComposeExport(ExchangeKind kind, const std::vector<CRecord*>& records,
                       bool withAttachments, const CBlowfish* key, std::string& text,
                       std::vector<const CRecord*>& attachments) const;

    // Creates or truncates the file under exclusive access and writes text in one go. 1 when
    // the file cannot be created or locked, 2 on a write error, 0 on success.
    static int WriteExportFile(const std::filesystem::path& path, const std::string& text);

private:
    CDatabaseObj& m_database;
    IExchangeUi& m_ui;
    IExchangeView* m_view;
    IAttachmentStore* m_store;
    std::filesystem::path m_tempFolder;
};

} // namespace cofferly
