#pragma once

#include "core/exchange/ExchangeKind.h"
#include "core/exchange/ExchangeUi.h"
#include "core/model/Permissions.h"

#include <QObject>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <memory>

class QMenu;
class QWidget;

namespace cofferly {

class CBackup;
class CCategoryItem;
class CCofferlyDesktopView;
class CExportEngine;
class CImportEngine;
class CQtExchangeUi;
class CQtExchangeView;
class CServiceAttachmentStore;
class CSession;
class IImportNotices;

// The File menu's import, export, backup, restore and DeDupe commands, dropped files and the
// file a later start hands over. Each command checks its gate, walks its dialogs and runs the
// engine; imports, exports, backups and deletions run on a worker behind the busy window, which
// reaches the window thread only through blocking queued calls. While an import worker runs the
// view holds nothing of the vault.
class CExchangeCommands : public QObject {
    Q_OBJECT
public:
    // tempFolder is the application's private temporary folder: attachments pass through it and
    // the zip of a mailed cvx folder stays there until the program ends. window owns this object
    // and the dialogs.
    CExchangeCommands(CSession& session, CCofferlyDesktopView& view,
                      std::filesystem::path tempFolder, QWidget* window);
    ~CExchangeCommands() override;

    // Puts the "Import" and "Export" sub-menus, backup, the two restores and "&DeDupe" in front
    // of the File menu's first entry.
    void AddMenus(QMenu* fileMenu);

    // Files dropped on the main view: csv, txt and cvx files imported one after another, any
    // other file refused with its message.
    void ImportFiles(const QStringList& paths);
    // The file a later start handed over: asks "Do you want to import the file %s?" first.
    void OpenFile(const QString& path);

    void ImportCvx();                      // 32808
    void ImportCsv();                      // 32789
    void ImportForeign(ExchangeKind kind); // 32790 to 32794
    void ImportCvxFolder();                // 32920
    void ExportCvx();                      // 32800 and "Export and E-Mail" 32923
    void ExportCsv();                      // 32801
    void Backup();                         // 32850
    void RestoreFromFile();                // 32937
    void RestoreFromFolder();              // 32936
    void DeDupe();                         // 32908

private:
    CCategoryItem* CurrentGroup() const;
    bool Refuse(std::string_view message) const;
    bool ImportAllowed() const;
    // Nothing starts while another command runs or without a signed-in user; a closed gate
    // shows its refusal.
    bool Permitted(Gate gate) const;
    bool GroupSelected() const;
    void ImportFileOfKind(ExchangeKind kind, const std::string& filter, int selectedFilter);
    // Runs what starts an import (dialogs and password on this thread) and, when a worker took
    // the vault, waits for it behind the busy window and shows the imported records.
    void RunImport(const std::function<void()>& start);
    void Export(ExchangeKind kind);
    bool AnyAttachment(ExportScope scope) const;
    // Folder chooser and file name: the cvx folder P/N.cvx.
    bool ChooseCvxFolder(std::filesystem::path& target) const;
    std::filesystem::path ChooseSaveFile(const std::string& filter) const;
    std::filesystem::path ChooseOpenFile(const QString& title, const std::string& filter,
                                         int selectedFilter, const QString& folder) const;
    void MailExport(ExchangeKind kind, const std::filesystem::path& target) const;

    CSession& m_session;
    CCofferlyDesktopView& m_view;
    std::filesystem::path m_tempFolder;
    QWidget* m_window;
    std::unique_ptr<CQtExchangeUi> m_ui;
    std::unique_ptr<CQtExchangeView> m_exchangeView;
    std::unique_ptr<CServiceAttachmentStore> m_store;
    std::unique_ptr<IImportNotices> m_notices;
    std::unique_ptr<CExportEngine> m_exporter;
    std::unique_ptr<CImportEngine> m_importer;
    std::unique_ptr<CBackup> m_backup;
    bool m_running = false;
};

} // namespace cofferly
