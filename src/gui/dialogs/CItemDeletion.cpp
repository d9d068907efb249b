/*
 * Asks how to delete a type or group and then carries the deletion out. Confirm asks the user its
 * questions and stores the answers in members: whether to back up, which export format, the target
 * path and the key. Run reads those members, builds export and import engines around a CBackup,
 * and calls BackupBeforeDelete inside the busy window. Confirm must therefore come before Run.
 * Without Confirm, m_backup stays false and m_key stays null.
 */
#include "gui/dialogs/CItemDeletion.h"

#include "core/app/CSession.h"
#include "core/editors/CItemsEditor.h"
#include "core/exchange/CBackup.h"
#include "core/exchange/CBlowfish.h"
#include "core/exchange/CExportEngine.h"
#include "core/exchange/CExportFolder.h"
#include "core/exchange/CImportEngine.h"
#include "core/exchange/CServiceAttachmentStore.h"
#include "core/exchange/ExchangeUi.h"
#include "core/resources/StringTable.h"
#include "gui/app/CBasicProgressBar.h"
#include "gui/dialogs/CFolderChooserDlg.h"
#include "gui/dialogs/CGetExportPasswordDlg.h"
#include "gui/dialogs/CGetFileNameDlg.h"
#include "gui/platform/CQtPrompt.h"

#include <QFileDialog>

namespace cofferly {

namespace {

constexpr unsigned kExportFileTitle = 402;
constexpr const char* kChooseLocation = "Choose the location...";

// The busy window is already up around the whole deletion, so the engines' progress calls have
// nothing left to do; their messages go to the prompt, which carries them to the window thread.
class CDeletionUi : public IExchangeUi {
public:
    // Messages from the engines are still shown to the user.
    void ShowMessage(const std::string& text, MessageIcon icon) override {
        AppPrompt().ShowMessage(text, icon);
    }
    // Returns false and leaves the string untouched, so the engines never receive an import
    // password.
    bool AskImportPassword(std::string&) override { return false; }
    void StartProgress() override {}
    void ShowProgress() override {}
    void FinishProgress() override {}
};

// A deletion's backup exports by group or type only and imports nothing.
class CNoView : public IExchangeView {
public:
    // Returns a default CUID and empty lists, so anything the engines ask of the view yields
    // nothing.
    CUID GetCurrentGroupID() const override { return {}; }
    void AddImportedRecords(const std::vector<CRecord*>&) override {}
    void ClearRecordList() override {}
    std::vector<CRecord*> GetScopeRecords(ExportScope) override { return {}; }
};

} // namespace

// Stores references only, so the session, the item and the parent must outlive this object.
CItemDeletion::CItemDeletion(CSession& session, int kind, CBaseItem& item, QWidget* parent)
    : m_session(session), m_kind(kind), m_item(item), m_parent(parent) {}

// Defined here, where CBlowfish.h is included, so that the unique_ptr<CBlowfish> member is
// destroyed with a complete type.
CItemDeletion::~CItemDeletion() = default;

bool CItemDeletion::Confirm() {
    const bool group = m_kind == kKindGroup;
    const std::string confirm(group ? kConfirmDeleteGroupQuestion : kConfirmDeleteTypeQuestion);
    // An item with no records gets only the plain yes/no question. An item with records also gets
    // the backup choice.
    const ItemContents contents = FindItemContents(m_session.Database(), m_kind, m_item.GetID());
    if (contents.records == 0)
        return AppPrompt().AskYesNo(confirm, MessageIcon::Question);
    const PromptAnswer answer = AppPrompt().AskYesNoBackup(
        std::string(group ? kDeleteGroupWithRecordsQuestion : kDeleteTypeWithRecordsQuestion),
        MessageIcon::Exclamation, std::string(kDeleteConfirmationCaption));
    switch (answer) {
    case PromptAnswer::No:
        return false;
    case PromptAnswer::Yes:
        // Yes still passes through the plain confirmation, so it takes two answers to delete
        // without a backup.
        return AppPrompt().AskYesNo(confirm, MessageIcon::Question);
    case PromptAnswer::Cancel:
        break;
    }
    // Only a Cancel answer of the three-way prompt reaches this point, and it selects the backup
    // path.
    m_backup = true;
    return ChooseBackupTarget(contents.anyAttachment);
}

bool CItemDeletion::ChooseBackupTarget(bool anyAttachment) {
    // With attachments, the V4 format asks for a folder and then a file name. Without attachments,
    // V3 uses a save dialog that forces the .cvx suffix.
    m_exportKind = anyAttachment ? ExchangeKind::CvxV4 : ExchangeKind::CvxV3;
    if (anyAttachment) {
        CFolderChooserDlg folder(kChooseLocation, m_parent);
        if (folder.exec() != QDialog::Accepted)
            return false;
        CGetFileNameDlg name(folder.GetFolder(), m_parent);
        if (name.exec() != QDialog::Accepted)
            return false;
        m_target = name.GetPath();
    } else {
        QFileDialog save(m_parent, QString::fromStdString(LoadString(kExportFileTitle)));
        save.setObjectName("exportFileDialog");
        save.setOption(QFileDialog::DontUseNativeDialog);
        save.setAcceptMode(QFileDialog::AcceptSave);
        save.setNameFilter("cvx Files (*.cvx)");
        save.setDefaultSuffix("cvx");
        // The selectedFiles check guards front() against an accepted dialog with no file.
        if (save.exec() != QDialog::Accepted || save.selectedFiles().isEmpty())
            return false;
        m_target = save.selectedFiles().front().toStdString();
    }
    CGetExportPasswordDlg password(m_parent);
    if (password.exec() != QDialog::Accepted)
        return false;
    // Ownership of the key moves into m_key and stays there until Run passes it on as a raw
    // pointer.
    m_key = password.TakeKey();
    return true;
}

bool CItemDeletion::Run() {
    CDatabaseObj& database = m_session.Database();
    CDeletionUi ui;
    CNoView view;
    CServiceAttachmentStore store(m_session.Connector());
    CExportEngine exporter(database, ui, &view, &store);
    std::filesystem::path temp = CExportFolder::DefaultTempFolder();
    // The temp folder is set only when a default exists and can be prepared. Otherwise
    // SetTempFolder is never called.
    if (!temp.empty() && CExportFolder::PrepareTempFolder(temp))
        exporter.SetTempFolder(temp);
    CImportEngine importer(database, ui, view, nullptr, nullptr);
    CBackup backup(database, ui, exporter, importer);
    bool deleted = false;
    // The lambda writes deleted through its reference capture. The value returned is whatever
    // deleted holds once CBasicProgressBar::Run returns.
    CBasicProgressBar::Run(
        BusyMode::DeleteRecords,
        [&] {
            // When no backup was chosen, m_backup is false and m_key.get() is null.
            deleted = backup.BackupBeforeDelete(m_backup, m_kind, m_exportKind, &m_item, m_target,
                                                m_key.get());
        },
        m_parent);
    return deleted;
}

} // namespace cofferly
