/*
 * Runs backup, restore and backup-before-delete through the export and import engines, and reports
 * results through the exchange UI. A backup is always a cvx v4.0 export of all records with
 * attachments. A restore lets the importer detect the file kind.
 */
#include "core/exchange/CBackup.h"

#include "core/exchange/CExportEngine.h"
#include "core/exchange/CExportFolder.h"
#include "core/exchange/CImportEngine.h"
#include "core/model/CDatabaseObj.h"
#include "core/resources/StringTable.h"

namespace cofferly {

CBackup::CBackup(CDatabaseObj& database, IExchangeUi& ui, CExportEngine& exporter,
                 CImportEngine& importer)
    : m_database(database), m_ui(ui), m_exporter(exporter), m_importer(importer) {}

bool CBackup::Backup(const std::filesystem::path& folder, const CBlowfish* key) {
    // ExportRecords returns its error flag, so true here means the backup failed.
    const bool failed =
        m_exporter.ExportRecords(ExchangeKind::CvxV4, ExportScope::AllRecords, true, folder, key);
    if (failed) {
        m_ui.ShowMessage(LoadString(exchange_msg::kCannotWriteExport), MessageIcon::Exclamation);
        return false;
    }
    m_ui.ShowMessage(LoadString(exchange_msg::kBackupDone), MessageIcon::Information);
    return true;
}

bool CBackup::RestoreFromFile(const std::string& path) {
    return m_importer.ImportFile(ExchangeKind::Detect, path, true);
}

bool CBackup::RestoreFromFolder(const std::filesystem::path& folder) {
    // For a folder ".../Vault.cvx", the file read is ".../Vault.cvx/Vault.cvx".
    return m_importer.ImportFile(ExchangeKind::Detect,
                                 CExportFolder::ExchangeFileOf(folder).string(), true);
}

bool CBackup::BackupBeforeDelete(bool backupWanted, int itemKind, ExchangeKind kind,
                                 CBaseItem* item, const std::filesystem::path& target,
                                 const CBlowfish* key) {
    // Other kinds and a null item return before any progress is shown.
    if (item == nullptr || (itemKind != kKindType && itemKind != kKindGroup))
        return false;
    m_ui.StartProgress();
    m_ui.ShowProgress();
    bool deleted = false;
    if (backupWanted && m_exporter.ExportRecords(kind, ExportScope::GroupOrType, true, target, key,
                                                 item, itemKind)) {
        m_ui.ShowMessage(LoadString(exchange_msg::kCannotWriteExport), MessageIcon::Exclamation);
    } else if (m_database.Save(IVaultBackend::kDelete, itemKind, item) == 0) {
        m_ui.ShowMessage(LoadString(exchange_msg::kOperationFailed), MessageIcon::Exclamation);
    } else {
        // The casts rely on itemKind matching the item's class. Memory is changed only after the
        // server has deleted the item.
        if (itemKind == kKindType)
            m_database.DeleteTypeInMemory(static_cast<CTypeItem*>(item));
        else
            m_database.DeleteGroupInMemory(static_cast<CCategoryItem*>(item));
        deleted = true;
    }
    // Every path reaches this line once progress has started, so the progress display is always
    // closed.
    m_ui.FinishProgress();
    return deleted;
}

} // namespace cofferly
