/*
 * Connects the File menu's Import, Export, Backup, Restore and DeDupe commands to the exchange
 * engines. The constructor builds one toolkit UI adapter, one view adapter, one attachment store
 * and one notice sink, then an exporter and an importer over the session's database, and a backup
 * over both engines, which share one temporary folder. A command checks the user's gate, asks for
 * its file, folder or password, and runs the engine behind the busy window. m_running, held
 * through CRunning, keeps a command started from a dialog's nested event loop out while another
 * runs. Imports and restores go through RunImport, which waits for the import worker and then
 * shows what arrived.
 */
#include "gui/app/CExchangeCommands.h"

#include "core/app/CSession.h"
#include "core/exchange/CBackup.h"
#include "core/exchange/CBlowfish.h"
#include "core/exchange/CExportEngine.h"
#include "core/exchange/CExportFolder.h"
#include "core/exchange/CImportEngine.h"
#include "core/exchange/CServiceAttachmentStore.h"
#include "core/exchange/PackExportFolder.h"
#include "core/model/CDatabaseObj.h"
#include "core/model/CRecord.h"
#include "core/model/Permissions.h"
#include "core/resources/StringTable.h"
#include "core/search/CDuplicateDeleter.h"
#include "core/search/CSmartTypesMgr.h"
#include "gui/app/CBasicProgressBar.h"
#include "gui/app/CQtExchangeUi.h"
#include "gui/app/CQtExchangeView.h"
#include "gui/dialogs/CDeDupeDlg.h"
#include "gui/dialogs/CExportImportTipDlg.h"
#include "gui/dialogs/CExportRecordsDlg.h"
#include "gui/dialogs/CFolderChooserDlg.h"
#include "gui/dialogs/CGetExportPasswordDlg.h"
#include "gui/dialogs/CGetFileNameDlg.h"
#include "gui/dialogs/QtText.h"
#include "gui/platform/CQtPrompt.h"
#include "gui/platform/ShellMail.h"
#include "gui/views/CCofferlyDesktopView.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <system_error>

namespace cofferly {

namespace {

namespace fs = std::filesystem;

// Ids in the string table, read through LoadString.
constexpr unsigned kExportFileTitle = 402;
constexpr unsigned kImportFileTitle = 403;
constexpr unsigned kCvxSaveFilter = 404;
constexpr unsigned kCvxOpenFilter = 405;
constexpr unsigned kRestoreTitle = 7108;
// Filters in the pipe-separated form that QtFilters turns into the toolkit's filters.
constexpr const char* kCsvSaveFilter = "CSV Files (*.csv)|*.csv||";
constexpr const char* kCsvOpenFilter =
    "CSV Files (*.csv)|*.csv|Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";
// Positions in kCsvOpenFilter's list: 0 is "CSV Files", 1 is "Text Files".
constexpr int kCsvFilter = 0;
constexpr int kTextFilter = 1;
constexpr const char* kChooseLocation = "Choose the location...";
constexpr const char* kMailQuestion = "Do you also want to email this File?";
constexpr const char* kMailSubject = "Exported File";

// "Name (*.a)|*.a|Other|*.b;*.c||" as the toolkit's filters; a name without its patterns in
// brackets gets them appended.
QStringList QtFilters(const std::string& filter) {
    // Parts go in name/pattern pairs. For kCsvOpenFilter this gives "CSV Files (*.csv)", "Text
    // Files (*.txt)" and "All Files (*.*)". "Other|*.b;*.c" would become "Other (*.b *.c)",
    // because ';' becomes a space.
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList filters;
    // The trailing "||" yields an empty name, which ends the loop; an odd last part without a
    // pattern is also dropped.
    for (int i = 0; i + 1 < parts.size() && !parts[i].isEmpty(); i += 2) {
        const QString patterns = QString(parts[i + 1]).replace(';', ' ');
        filters << (parts[i].contains('(') ? parts[i] : parts[i] + " (" + patterns + ")");
    }
    return filters;
}

std::string FillIn(const std::string& pattern, const std::string& text) {
    std::string result = pattern;
    // Only the first "%s" is replaced; a pattern without one comes back unchanged.
    if (const std::size_t at = result.find("%s"); at != std::string::npos)
        result.replace(at, 2, text);
    return result;
}

// The file system's bytes of a path the toolkit gives.
std::string LocalPath(const QString& path) {
    // encodeName gives the locale's 8-bit encoding of the path, the form the engines open with.
    return QFile::encodeName(path).toStdString();
}

QString StripQuotes(QString path) {
    path = path.trimmed();
    // One pair of surrounding quotes goes: "\"a b.cvx\"" becomes a b.cvx. A lone quote stays.
    if (path.size() >= 2 && path.startsWith('"') && path.endsWith('"'))
        path = path.mid(1, path.size() - 2);
    return path;
}

// Every imported record goes into the smart lists; a restore first drops them whole, since the
// records they point at are destroyed.
class CSmartImportNotices : public IImportNotices {
public:
    void RecordAdded(CRecord* record) override {
        // When no smart types manager exists, nothing is recorded.
        if (const std::shared_ptr<CSmartTypesMgr> manager = CSmartTypesMgr::Instance())
            manager->RecordAdded(record);
    }
    // Release drops the whole manager, so it holds no pointer to a destroyed record.
    void AllRecordsRemoved() override { CSmartTypesMgr::Release(); }
};

// The deletion worker of "&DeDupe" behind the busy window the command keeps up; the view is
// refreshed by the command once the worker has ended.
class CDedupeView : public IDedupeDeletionView {
public:
    // Empty: the command shows the busy window itself and refreshes the view after the worker has
    // ended.
    void ShowProgress() override {}
    void HideProgress() override {}
    void ShowMessage(std::string_view text) override {
        AppPrompt().ShowMessage(std::string(text), MessageIcon::Exclamation);
    }
    void RefreshView() override {}
};

// Marks a command as running, so that another one started from its dialogs' event loops (a
// drop, a second start) waits for the next turn instead of reaching into the same engines.
class CRunning {
public:
    // m_entered is true only when no command was running. A nested CRunning finds the flag set,
    // leaves it set and does not clear it on destruction, so only the outermost one resets it.
    explicit CRunning(bool& running) : m_running(running), m_entered(!running) { m_running = true; }
    ~CRunning() {
        if (m_entered)
            m_running = false;
    }
    CRunning(const CRunning&) = delete;
    CRunning& operator=(const CRunning&) = delete;
    bool Entered() const { return m_entered; }

private:
    bool& m_running;
    bool m_entered;
};

} // namespace

CExchangeCommands::CExchangeCommands(CSession& session, CCofferlyDesktopView& view,
                                     fs::path tempFolder, QWidget* window)
    : QObject(window), m_session(session), m_view(view), m_tempFolder(std::move(tempFolder)),
      m_window(window), m_ui(std::make_unique<CQtExchangeUi>(window)),
      m_exchangeView(std::make_unique<CQtExchangeView>(view, session)),
      m_store(std::make_unique<CServiceAttachmentStore>(session.Connector())),
      m_notices(std::make_unique<CSmartImportNotices>()) {
    // The engines keep references to the database and to the adapters made above.
    CDatabaseObj& database = session.Database();
    m_exporter =
        std::make_unique<CExportEngine>(database, *m_ui, m_exchangeView.get(), m_store.get());
    m_importer = std::make_unique<CImportEngine>(database, *m_ui, *m_exchangeView, m_store.get(),
                                                 m_notices.get());
    m_backup = std::make_unique<CBackup>(database, *m_ui, *m_exporter, *m_importer);
    // Without a folder from the application, the exporter's default is prepared. If that fails,
    // the engines are given no folder.
    if (m_tempFolder.empty()) {
        m_tempFolder = CExportFolder::DefaultTempFolder();
        if (!m_tempFolder.empty() && !CExportFolder::PrepareTempFolder(m_tempFolder))
            m_tempFolder.clear();
    }
    if (!m_tempFolder.empty()) {
        m_exporter->SetTempFolder(m_tempFolder);
        m_importer->SetTempFolder(m_tempFolder);
    }
}

// The import worker is joined before the views and engines it reports to go.
CExchangeCommands::~CExchangeCommands() {
    // The backup refers to both engines, so it goes first; the importer follows, ending its worker
    // while the views and store still exist.
    m_backup.reset();
    m_importer.reset();
}

void CExchangeCommands::AddMenus(QMenu* fileMenu) {
    // Every menu and action is inserted in front of the File menu's first existing entry; with an
    // empty menu, a null before appends.
    QAction* before = fileMenu->actions().isEmpty() ? nullptr : fileMenu->actions().front();
    // Creates an action in menu with its text and object name, and connects its trigger to handler
    // on this object.
    const auto add = [this](QMenu* menu, const char* text, const char* name, auto handler) {
        QAction* action = menu->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };

    auto* import = new QMenu("&Import", fileMenu);
    import->setObjectName("importMenu");
    add(import, "&Cofferly cvx file", "importCvxAction", [this] { ImportCvx(); });
    add(import, "&CSV", "importCsvAction", [this] { ImportCsv(); });
    add(import, "cvx&5 folder (attachments)", "importFolderAction", [this] { ImportCvxFolder(); });
    import->addSeparator();
    struct Foreign {
        const char* text;
        const char* name;
        ExchangeKind kind;
        const char* tip;
    };
    for (const Foreign& foreign : {
             Foreign{"C&ryptInfo", "importCryptInfoAction", ExchangeKind::CryptInfo,
                     "Import a file that was created with Cryptinfo's export feature."},
             Foreign{"&TopSecret", "importTopSecretAction", ExchangeKind::TopSecret,
                     "Import a file that was created with TopSecret's export feature."},
             Foreign{"&MobileSafe", "importMobileSafeAction", ExchangeKind::MobileSafe,
                     "Import a file that was created with MobileSafe's export feature."},
             Foreign{"&Yaps", "importYapsAction", ExchangeKind::Yaps,
                     "Import a file that was created with Yap's export feature."},
             Foreign{"&eWallet", "importEWalletAction", ExchangeKind::EWallet,
                     "Import a file that was created with eWallet's export feature."},
         }) {
        // The kind is copied into the lambda because foreign refers to an element of a temporary
        // list that is gone once the loop ends.
        const ExchangeKind kind = foreign.kind;
        add(import, foreign.text, foreign.name, [this, kind] {
            ImportForeign(kind);
        })->setStatusTip(foreign.tip);
    }
    fileMenu->insertMenu(before, import);

    auto* exportMenu = new QMenu("&Export", fileMenu);
    exportMenu->setObjectName("exportMenu");
    add(exportMenu, "Cofferly cvx ", "exportCvxAction", [this] { ExportCvx(); });
    add(exportMenu, "CSV", "exportCsvAction", [this] { ExportCsv(); });
    fileMenu->insertMenu(before, exportMenu);
    fileMenu->insertSeparator(before);

    QAction* backup = fileMenu->addAction("&Backup...");
    QAction* restoreFile = fileMenu->addAction("&Restore from cvx File...");
    QAction* restoreFolder = fileMenu->addAction("Restore from cvx F&older...");
    QAction* dedupe = fileMenu->addAction("&DeDupe");
    backup->setObjectName("backupAction");
    restoreFile->setObjectName("restoreFileAction");
    restoreFolder->setObjectName("restoreFolderAction");
    dedupe->setObjectName("dedupeAction");
    // addAction appends at the end. Removing and inserting each action before `before`, in turn,
    // places the four in this order after the Export menu.
    for (QAction* action : {backup, restoreFile, restoreFolder, dedupe}) {
        fileMenu->removeAction(action);
        fileMenu->insertAction(before, action);
    }
    fileMenu->insertSeparator(before);
    connect(backup, &QAction::triggered, this, &CExchangeCommands::Backup);
    connect(restoreFile, &QAction::triggered, this, &CExchangeCommands::RestoreFromFile);
    connect(restoreFolder, &QAction::triggered, this, &CExchangeCommands::RestoreFromFolder);
    connect(dedupe, &QAction::triggered, this, &CExchangeCommands::DeDupe);
}

CCategoryItem* CExchangeCommands::CurrentGroup() const {
    return m_session.Database().GetGroups().FindGroup(m_view.GetCurrentGroupID());
}

// Always false, so `allowed || Refuse(message)` shows the message only on refusal and then yields
// false.
bool CExchangeCommands::Refuse(std::string_view message) const {
    AppPrompt().ShowMessage(std::string(message), MessageIcon::Exclamation);
    return false;
}

bool CExchangeCommands::Permitted(Gate gate) const {
    const CUserItem* user = m_session.CurrentUser();
    // A running command or a missing user refuses without a message.
    if (m_running || user == nullptr)
        return false;
    const GateResult result = CheckGate(gate, *user);
    return result.allowed || Refuse(result.message);
}

bool CExchangeCommands::GroupSelected() const {
    // The wildcard id means no single group is chosen; imports and restores need one.
    return m_view.GetCurrentGroupID() != CUID::Wildcard() || Refuse(GateMessage::ImportNoGroup);
}

bool CExchangeCommands::ImportAllowed() const {
    const CUserItem* user = m_session.CurrentUser();
    if (user == nullptr)
        return false;
    GateContext context;
    context.group = CurrentGroup();
    // The gate gets both the group found and whether a real group is selected, because the group
    // lookup can find nothing.
    context.groupSelected = m_view.GetCurrentGroupID() != CUID::Wildcard();
    const GateResult gate = CheckGate(Gate::ImportRecords, *user, context);
    return gate.allowed || Refuse(gate.message);
}

void CExchangeCommands::RunImport(const std::function<void()>& start) {
    // A call made while another command runs returns without calling start.
    const CRunning running(m_running);
    if (!running.Entered())
        return;
    start();
    // Any password prompt the engine opened during start is ended before waiting.
    m_ui->EndPasswordPrompt();
    // An import continues on a worker only after the view adapter has released the vault. Without
    // that release, start has already done all the work there is, and nothing is waited for or
    // shown.
    if (!m_exchangeView->VaultReleased())
        return;
    CBasicProgressBar::Run(
        BusyMode::Import, [this] { m_importer->WaitIdle(); }, m_window);
    m_exchangeView->ShowImported(m_exchangeView->TakeImported());
}

void CExchangeCommands::ImportFileOfKind(ExchangeKind kind, const std::string& filter,
                                         int selectedFilter) {
    // m_running is tested first, so a refused nested call shows no gate message.
    if (m_running || !ImportAllowed())
        return;
    const fs::path file = ChooseOpenFile(QString::fromStdString(LoadString(kImportFileTitle)),
                                         filter, selectedFilter, {});
    // An empty path means the dialog was cancelled.
    if (file.empty())
        return;
    RunImport([&] { m_importer->ImportFile(kind, file.string(), false); });
}

void CExchangeCommands::ImportCvx() {
    ImportFileOfKind(ExchangeKind::Detect, LoadString(kCvxOpenFilter), 0);
}

void CExchangeCommands::ImportCsv() {
    ImportFileOfKind(ExchangeKind::Csv, kCsvOpenFilter, kCsvFilter);
}

void CExchangeCommands::ImportForeign(ExchangeKind kind) {
    // TopSecret opens with the CSV filter selected; the other foreign kinds open with the text
    // filter.
    ImportFileOfKind(kind, kCsvOpenFilter,
                     kind == ExchangeKind::TopSecret ? kCsvFilter : kTextFilter);
}

void CExchangeCommands::ImportCvxFolder() {
    // Pass returns false when the user backs out of the tip, which cancels the import.
    if (m_running || !ImportAllowed() ||
        !CExportImportTipDlg::Pass(ExchangeTip::Import, m_session.Prefs().get(), m_window))
        return;
    CFolderChooserDlg chooser(QString::fromStdString(LoadString(exchange_msg::kFolderChooserTitle)),
                              m_window);
    if (chooser.exec() != QDialog::Accepted)
        return;
    const fs::path folder = chooser.GetFolder();
    RunImport([&] { m_importer->ImportCvxFolder(folder); });
}

void CExchangeCommands::ImportFiles(const QStringList& paths) {
    // Dropped files use their own gate, and they also need a single group selected.
    if (!Permitted(Gate::ImportDroppedFiles))
        return;
    if (!GroupSelected())
        return;
    // One RunImport per path, so each file's import has ended before the next starts.
    for (const QString& path : paths)
        RunImport([&] { m_importer->ImportDroppedFiles({LocalPath(path)}); });
}

void CExchangeCommands::OpenFile(const QString& path) {
    if (m_running || !GroupSelected())
        return;
    // A path handed over on a command line may arrive quoted.
    const QString file = StripQuotes(path);
    const std::string question =
        FillIn(LoadString(exchange_msg::kAskImportFile), FromQt(QFileInfo(file).fileName()));
    // The user confirms with the file's name alone before anything is imported.
    if (!AppPrompt().AskYesNo(question, MessageIcon::None))
        return;
    RunImport([&] { m_importer->ImportFile(ExchangeKind::Detect, LocalPath(file), false); });
}

bool CExchangeCommands::AnyAttachment(ExportScope scope) const {
    // The records in the export scope; true when any of them has an attachment name. The export
    // dialog uses this to decide about attachments.
    const std::vector<CRecord*> records = m_exporter->CollectScope(scope, nullptr, 0);
    return std::any_of(records.begin(), records.end(),
                       [](const CRecord* record) { return !record->GetAttachmentName().empty(); });
}

void CExchangeCommands::ExportCvx() {
    Export(ExchangeKind::CvxV4);
}

void CExchangeCommands::ExportCsv() {
    Export(ExchangeKind::Csv);
}

void CExchangeCommands::Export(ExchangeKind kind) {
    const CUserItem* user = m_session.CurrentUser();
    // Export checks m_running and the user itself because its gate needs the current group.
    if (m_running || user == nullptr)
        return;
    GateContext context;
    context.group = CurrentGroup();
    const GateResult gate = CheckGate(Gate::ExportRecords, *user, context);
    if (!gate.allowed) {
        Refuse(gate.message);
        return;
    }
    // CSV skips the export tip and the password, and gets no key.
    const bool csv = kind == ExchangeKind::Csv;
    if (!csv && !CExportImportTipDlg::Pass(ExchangeTip::Export, m_session.Prefs().get(), m_window))
        return;
    // The dialog is given the negation of gate.onlyAsPersonalGroup, and the attachment test for
    // the scope the user picks.
    CExportRecordsDlg choices(
        kind, !gate.onlyAsPersonalGroup, [this](ExportScope scope) { return AnyAttachment(scope); },
        m_window);
    if (choices.exec() != QDialog::Accepted)
        return;
    const ExportScope scope = choices.Scope();
    // A cvx export without attachments becomes a V3 single file instead of a V4 folder.
    if (kind == ExchangeKind::CvxV4 && !choices.WithAttachments())
        kind = ExchangeKind::CvxV3;

    fs::path target;
    if (kind == ExchangeKind::CvxV4) {
        // V4 writes to a folder named in two dialogs; V3 and CSV write to a single file.
        if (!ChooseCvxFolder(target))
            return;
    } else {
        target = ChooseSaveFile(csv ? kCsvSaveFilter : LoadString(kCvxSaveFilter));
        if (target.empty())
            return;
    }
    std::unique_ptr<CBlowfish> key;
    if (!csv) {
        CGetExportPasswordDlg password(m_window);
        if (password.exec() != QDialog::Accepted)
            return;
        // Only cvx exports get a key; for CSV, key stays null and ExportRecords receives null.
        key = password.TakeKey();
    }

    // Held from here through the busy window, so no other command enters while the export runs.
    const CRunning running(m_running);
    bool failed = true;
    CBasicProgressBar::Run(
        BusyMode::Export,
        [&] {
            // ExportRecords returns true on failure; its result goes straight into failed.
            failed = m_exporter->ExportRecords(kind, scope, kind == ExchangeKind::CvxV4, target,
                                               key.get());
        },
        m_window);
    // The key is destroyed as soon as the export has ended, before any message is shown.
    key.reset();
    if (failed) {
        AppPrompt().ShowMessage(LoadString(exchange_msg::kCannotWriteExport),
                                MessageIcon::Exclamation);
        return;
    }
    AppPrompt().ShowMessage(LoadString(exchange_msg::kExportDone), MessageIcon::Information);
    // Mail is offered only after a successful export.
    if (AppPrompt().AskYesNo(kMailQuestion, MessageIcon::Question))
        MailExport(kind, target);
}

void CExchangeCommands::MailExport(ExchangeKind kind, const fs::path& target) const {
    fs::path attachment = target;
    if (kind == ExchangeKind::CvxV4) {
        // A V4 export is a folder, so it is packed into one archive to attach; an empty result
        // sends no mail.
        attachment = PackExportFolder(target);
        if (attachment.empty())
            return;
        // The mail program reads the archive after xdg-email has returned, so it waits in the
        // private temporary folder, which goes when the program ends.
        if (!m_tempFolder.empty()) {
            const fs::path kept = m_tempFolder / attachment.filename();
            std::error_code error;
            // Copy then remove: if the copy fails, the archive stays where it is and is attached
            // from there.
            fs::copy_file(attachment, kept, fs::copy_options::overwrite_existing, error);
            if (!error) {
                fs::remove(attachment, error);
                attachment = kept;
            }
        }
    }
    ShellMail(kMailSubject, attachment);
}

bool CExchangeCommands::ChooseCvxFolder(fs::path& target) const {
    // First the folder, then a name inside it; cancelling either dialog leaves target unchanged
    // and returns false.
    CFolderChooserDlg chooser(kChooseLocation, m_window);
    if (chooser.exec() != QDialog::Accepted)
        return false;
    CGetFileNameDlg name(chooser.GetFolder(), m_window);
    if (name.exec() != QDialog::Accepted)
        return false;
    target = name.GetPath();
    return true;
}

fs::path CExchangeCommands::ChooseSaveFile(const std::string& filter) const {
    QFileDialog save(m_window, QString::fromStdString(LoadString(kExportFileTitle)));
    save.setObjectName("exportFileDialog");
    save.setOption(QFileDialog::DontUseNativeDialog);
    save.setAcceptMode(QFileDialog::AcceptSave);
    const QStringList filters = QtFilters(filter);
    save.setNameFilters(filters);
    if (!filters.isEmpty()) {
        // "CSV Files (*.csv)" gives the suffix "csv".
        const QString first = filters.front();
        // The first "*." of the first filter is found, and the text after it up to a space, ')' or
        // ';' becomes the suffix added to a bare name.
        const int star = first.indexOf("*.");
        if (star >= 0)
            save.setDefaultSuffix(first.mid(star + 2).section(QRegularExpression("[ );]"), 0, 0));
    }
    // Cancelling or choosing nothing gives an empty path, which callers treat as cancel.
    if (save.exec() != QDialog::Accepted || save.selectedFiles().isEmpty())
        return {};
    return LocalPath(save.selectedFiles().front());
}

fs::path CExchangeCommands::ChooseOpenFile(const QString& title, const std::string& filter,
                                           int selectedFilter, const QString& folder) const {
    QFileDialog open(m_window, title, folder);
    open.setObjectName("importFileDialog");
    open.setOption(QFileDialog::DontUseNativeDialog);
    open.setAcceptMode(QFileDialog::AcceptOpen);
    open.setFileMode(QFileDialog::ExistingFile);
    const QStringList filters = QtFilters(filter);
    open.setNameFilters(filters);
    // An index outside the filter list leaves the toolkit's default selection.
    if (selectedFilter >= 0 && selectedFilter < filters.size())
        open.selectNameFilter(filters[selectedFilter]);
    if (open.exec() != QDialog::Accepted || open.selectedFiles().isEmpty())
        return {};
    // Only the first chosen file is used; the dialog allows a single existing file.
    return LocalPath(open.selectedFiles().front());
}

void CExchangeCommands::Backup() {
    // Backup needs the backup gate, the tip, a target folder and a password, in that order;
    // declining any of them stops it.
    if (!Permitted(Gate::Backup))
        return;
    if (!CExportImportTipDlg::Pass(ExchangeTip::Backup, m_session.Prefs().get(), m_window))
        return;
    fs::path target;
    if (!ChooseCvxFolder(target))
        return;
    CGetExportPasswordDlg password(m_window);
    if (password.exec() != QDialog::Accepted)
        return;
    std::unique_ptr<CBlowfish> key = password.TakeKey();
    const CRunning running(m_running);
    CBasicProgressBar::Run(
        BusyMode::Export, [&] { m_backup->Backup(target, key.get()); }, m_window);
}

void CExchangeCommands::RestoreFromFile() {
    if (!Permitted(Gate::Restore))
        return;
    if (!GroupSelected())
        return;
    // The restore dialog opens in the user's documents folder.
    const fs::path file = ChooseOpenFile(
        QString::fromStdString(LoadString(kRestoreTitle)), LoadString(kCvxOpenFilter), 0,
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // Nothing is restored without a file and the user's confirmation.
    if (file.empty() ||
        !AppPrompt().AskYesNo(LoadString(exchange_msg::kConfirmRestore), MessageIcon::Question))
        return;
    // Restores go through RunImport, so the import worker's end is waited for and the arrivals
    // shown, as for an import.
    RunImport([&] { m_backup->RestoreFromFile(file.string()); });
}

void CExchangeCommands::RestoreFromFolder() {
    if (!Permitted(Gate::Restore))
        return;
    if (!GroupSelected() ||
        !CExportImportTipDlg::Pass(ExchangeTip::Restore, m_session.Prefs().get(), m_window))
        return;
    CFolderChooserDlg chooser(QString::fromStdString(LoadString(exchange_msg::kFolderChooserTitle)),
                              m_window);
    if (chooser.exec() != QDialog::Accepted ||
        !AppPrompt().AskYesNo(LoadString(exchange_msg::kConfirmRestore), MessageIcon::Question))
        return;
    const fs::path folder = chooser.GetFolder();
    RunImport([&] { m_backup->RestoreFromFolder(folder); });
}

void CExchangeCommands::DeDupe() {
    const CUserItem* user = m_session.CurrentUser();
    if (m_running || user == nullptr)
        return;
    CDatabaseObj& database = m_session.Database();
    // PlanDedupe checks the permission, counts the records and finds the duplicates before any
    // dialog opens.
    const DedupePlan plan = PlanDedupe(*user, database.GetRecords());
    switch (plan.outcome) {
    case DedupePlan::Outcome::NoPermission:
        Refuse(plan.message);
        return;
    case DedupePlan::Outcome::TooFewRecords:
        // Too few records to compare ends the command without a message.
        return;
    case DedupePlan::Outcome::NoDuplicates:
        AppPrompt().ShowMessage(plan.message, MessageIcon::None, std::string(kNoDuplicatesCaption));
        return;
    case DedupePlan::Outcome::Found:
        break;
    }
    CDeDupeDlg dialog(plan.message, plan.duplicates, m_window);
    // A lock while the dialog is open reloads the vault and frees the duplicates found.
    const std::uint64_t generation = m_session.VaultGeneration();
    // A cancelled dialog, or a vault generation that changed while the dialog was open, stops
    // before deleting. The duplicates found may no longer exist.
    if (dialog.exec() != QDialog::Accepted || m_session.VaultGeneration() != generation)
        return;
    const CRunning running(m_running);
    // The view drops its record pointers before the worker deletes records.
    m_view.ReleaseVault();
    CDedupeView progress;
    // The deleter removes the records through the database and tells the smart types of each
    // deletion.
    CDuplicateDeleter deleter(CDuplicateDeleter::DeleteThrough(database),
                              CDuplicateDeleter::NotifySmartTypes(), progress);
    CBasicProgressBar::Run(
        BusyMode::DeleteRecords, [&] { deleter.Run(plan.duplicates); }, m_window);
    // Refreshed only after Run has returned, that is, once the deletion worker has ended.
    m_view.RefreshAll();
}

} // namespace cofferly
