#pragma once

#include "core/exchange/ExchangeKind.h"

#include <filesystem>
#include <string>

namespace cofferly {

class CBaseItem;
class CBlowfish;
class CDatabaseObj;
class CExportEngine;
class CImportEngine;
class IExchangeUi;

// Whole-vault copies: backup into a cvx folder, restore from a cvx file or folder, and the
// backup the type and group editors offer before a deletion. The choices (folder, file name,
// password, confirmation) are made by the dialogs before these are called.
class CBackup {
public:
    CBackup(CDatabaseObj& database, IExchangeUi& ui, CExportEngine& exporter,
            CImportEngine& importer);

    // Exports every record with its attachments into the cvx folder; message 7106 on success,
    // 603 on failure. True on success.
    bool Backup(const std::filesystem::path& folder, const CBlowfish* key);

    // Replaces the in-memory vault with the records of the file (classified as any import).
    bool RestoreFromFile(const std::string& path);
    // Likewise with the exchange file inside a cvx folder.
    bool RestoreFromFolder(const std::filesystem::path& folder);

    // The work of a deletion with optional backup (run on a worker thread by the editors):
    // exports the item's records (itemKind 1 type, 2 group) to target when wanted, and deletes
    // the item on the server and in memory only when that export succeeded. Message 603 when
    // the backup fails, 211 when the server refuses the deletion. True when the item was deleted.
    bool BackupBeforeDelete(bool backupWanted, int itemKind, ExchangeKind kind, CBaseItem* item,
                            const std::filesystem::path& target, const CBlowfish* key);

private:
    CDatabaseObj& m_database;
    IExchangeUi& m_ui;
    CExportEngine& m_exporter;
    CImportEngine& m_importer;
};

} // namespace cofferly
