/*
 * Carries out the item commands on the main view's records: new, edit, duplicate, delete, field
 * customising, attachments, autofill, and moves between groups and types. The constructor builds
 * the actions, adds them to the window for their shortcuts and ties them to the view's signals,
 * and UpdateActions enables them from the selection. Each command checks the signed-in user
 * against a gate, runs a dialog or a worker, then asks the view to show the result. Where a dialog
 * can outlast a lock, the vault generation is compared before and after, and the command stops if
 * it changed.
 */
#include "gui/app/CRecordCommands.h"

#include "core/app/CSession.h"
#include "core/edit/CRecordEditor.h"
#include "core/edit/RecordAttachments.h"
#include "core/edit/RecordCommands.h"
#include "core/edit/RecordTitles.h"
#include "core/model/CDatabaseObj.h"
#include "core/model/CRecord.h"
#include "core/model/CTypeItem.h"
#include "core/model/CUserItem.h"
#include "core/model/Permissions.h"
#include "core/prefs/SortKey.h"
#include "core/search/CSmartTypesMgr.h"
#include "core/service/CDBConnector.h"
#include "core/view/AutofillRules.h"
#include "core/view/CMainViewState.h"
#include "gui/app/CBasicProgressBar.h"
#include "gui/app/CEditorCommands.h"
#include "gui/app/CRecordPopupMenu.h"
#include "gui/dialogs/CAttachmentDownloadDlg.h"
#include "gui/dialogs/CCustomRecordDlg.h"
#include "gui/dialogs/CDetailViewDlg.h"
#include "gui/platform/CChromiumAutofill.h"
#include "gui/platform/CQtPrompt.h"
#include "gui/views/CCofferlyDesktopView.h"
#include "gui/views/CCofferlyDetailView.h"
#include "gui/views/CRecordListCtrl.h"
#include "gui/views/CRecordPrinter.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QMenu>

#include <algorithm>
#include <optional>

namespace cofferly {

namespace {

void Refuse(std::string_view message) {
    AppPrompt().ShowMessage(std::string(message), MessageIcon::Exclamation);
}

// Tells the smart-type manager that a record changed, when there is a manager; a null record is
// ignored.
void RecordModified(CRecord* record) {
    if (record == nullptr)
        return;
    if (std::shared_ptr<CSmartTypesMgr> manager = CSmartTypesMgr::Instance())
        manager->RecordModified(record);
}

} // namespace

CRecordCommands::CRecordCommands(CSession& session, CCofferlyDesktopView& view,
                                 CEditorCommands& editors, QWidget* window)
    : QObject(window), m_session(session), m_view(view), m_editors(editors), m_window(window),
      m_autofill(new CChromiumAutofill(session, AutofillOptions::FromEnvironment(), this)) {
    setObjectName(QStringLiteral("recordCommands"));
    const auto makeAction = [this](const char* text, const char* objectName,
                                   QList<QKeySequence> keys, void (CRecordCommands::*slot)()) {
        auto* action = new QAction(QString::fromLatin1(text), this);
        action->setObjectName(QString::fromLatin1(objectName));
        action->setShortcuts(keys);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_new = makeAction("&New Item...", "newItemAction", {QKeySequence(Qt::CTRL | Qt::Key_N)},
                       &CRecordCommands::NewRecord);
    m_edit = makeAction("&Edit Item...", "editItemAction",
                        {QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return),
                         QKeySequence(Qt::CTRL | Qt::Key_Enter),
                         QKeySequence(Qt::CTRL | Qt::Key_Return)},
                        &CRecordCommands::EditRecord);
    m_delete = makeAction("&Delete Item...", "deleteItemAction", {QKeySequence(Qt::Key_Delete)},
                          &CRecordCommands::DeleteRecords);
    m_duplicate =
        makeAction("Duplicate &Item...", "duplicateItemAction",
                   {QKeySequence(Qt::CTRL | Qt::Key_D)}, &CRecordCommands::DuplicateRecord);
    m_customize = makeAction("&Customize Fields...", "customizeFieldsAction", {},
                             &CRecordCommands::CustomizeFields);
    m_attachment =
        makeAction("Add Attachment", "attachmentAction", {}, &CRecordCommands::ToggleAttachment);
    m_selectAll = makeAction("Select &All", "selectAllAction", {QKeySequence(Qt::CTRL | Qt::Key_A)},
                             &CRecordCommands::SelectAll);
    m_autofillAction = makeAction("Auto Fill", "autoFillAction", {}, &CRecordCommands::AutoFill);
    // Adding the actions to the window makes their shortcuts work there even when no menu is open;
    // Select All is not put in the Item menu, so this is how it is reached.
    for (QAction* action : {m_new, m_edit, m_delete, m_duplicate, m_customize, m_attachment,
                            m_selectAll, m_autofillAction})
        window->addAction(action);
    for (const auto& [key, pages, name] : {std::tuple{Qt::Key_PageUp, -1, "pageUpAction"},
                                           std::tuple{Qt::Key_PageDown, 1, "pageDownAction"}}) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(QKeySequence(key));
        // The page count is copied into a local because lambdas cannot capture a structured
        // binding before C++20.
        const int step = pages;
        connect(action, &QAction::triggered, this, [this, step] { ScrollPage(step); });
        window->addAction(action);
    }

    connect(&m_view, &CCofferlyDesktopView::EditRecordRequested, this,
            &CRecordCommands::EditRecord);
    connect(&m_view, &CCofferlyDesktopView::PopupMenuRequested, this,
            &CRecordCommands::ShowPopupMenu);
    connect(&m_view, &CCofferlyDesktopView::RecordDroppedOnType, this,
            &CRecordCommands::DropRecordOnType);
    connect(m_view.DetailPane(), &CCofferlyDetailView::AttachmentOpenRequested, this,
            &CRecordCommands::OpenAttachment);
    connect(&m_view, &CCofferlyDesktopView::SelectionChanged, this,
            &CRecordCommands::UpdateActions);
    // Sets the first enabled states before any selection signal has arrived.
    UpdateActions();
}

CRecordCommands::~CRecordCommands() = default;

void CRecordCommands::AddToItemMenu(QMenu* menu) {
    // The record actions go before the menu's first existing action, followed by a separator, or
    // at the end when the menu is empty. Their states are refreshed each time the menu opens.
    QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().front();
    menu->insertActions(
        first, {m_new, m_edit, m_delete, m_duplicate, m_customize, m_attachment, m_autofillAction});
    menu->insertSeparator(first);
    connect(menu, &QMenu::aboutToShow, this, &CRecordCommands::UpdateActions);
}

void CRecordCommands::UpdateActions() {
    const CRecord* selected = m_view.GetSelectedRecord();
    const bool listMode = m_view.Mode() == CMainViewState::kList;
    for (QAction* action : {m_edit, m_duplicate, m_customize, m_attachment})
        action->setEnabled(selected != nullptr);
    // In list mode, delete follows the whole multi-row selection; in other modes, only the single
    // selected record.
    m_delete->setEnabled(listMode ? !m_view.SelectedRecords().empty() : selected != nullptr);
    m_attachment->setText(selected != nullptr && selected->HasAttachment()
                              ? QStringLiteral("Delete Attachment")
                              : QStringLiteral("Add Attachment"));
    m_selectAll->setEnabled(listMode);
    m_autofillAction->setEnabled(selected != nullptr && autofill::IsAutofillRecord(*selected));
}

std::vector<CRecord*> CRecordCommands::Selection() const {
    return m_view.SelectedRecords();
}

bool CRecordCommands::MayEdit(const CRecord& record) const {
    const CUserItem* user = m_session.CurrentUser();
    // With no signed-in user, editing is refused without a message; a closed gate shows its
    // message.
    if (user == nullptr)
        return false;
    GateContext context;
    context.group = GroupOf(record.GetGroupID());
    const GateResult gate = CheckGate(Gate::EditRecord, *user, context);
    if (!gate.allowed)
        Refuse(gate.message);
    return gate.allowed;
}

const CCategoryItem* CRecordCommands::GroupOf(const CUID& groupID) const {
    // A null group ID is not looked up and gives a null group.
    return groupID.IsNull() ? nullptr : m_session.Database().GetGroups().FindGroup(groupID);
}

int CRecordCommands::RunEditor(const std::function<void(CDetailViewDlg&)>& open) {
    const std::shared_ptr<CDBWriter> writer = m_session.Connector()->GetWriter();
    std::optional<CWriterRecordAttachments> attachments;
    RecordEditorServices services;
    // Without a writer, the editor gets no attachment service. The optional is declared before the
    // dialog, so the attachment object it points to outlives the dialog.
    if (writer) {
        attachments.emplace(*writer);
        services.attachments = &*attachments;
    }
    services.today = m_today;
    // Stores the new record in m_lastAdded and adds it to the view, so NewRecord and
    // DuplicateRecord can find it after the dialog closes.
    services.recordAdded = [this](CRecord& record) {
        m_lastAdded = &record;
        m_view.AddRecordToView(record, true);
    };
    services.recordUpdated = [this](CRecord& record) { m_view.UpdateRecordInView(record); };
    DetailViewHooks hooks;
    // The editor's delete asks first, then deletes the view's current selection by the same path
    // as the Delete command.
    hooks.deleteRecord = [this] {
        return AppPrompt().AskYesNo(std::string(kDeleteRecordsQuestion), MessageIcon::Question) &&
               DeleteSelectedRecords();
    };
    hooks.editTypes = [this] { m_editors.EditTypes(); };
    hooks.editGroups = [this] { m_editors.EditGroups(); };
    hooks.autofill = [this](const CRecord& record) { m_autofill->AutoFill(record); };
    hooks.print = [this](const CRecord& record) {
        CRecordPrinter::PrintRecord(m_view, record, m_window);
    };
    // Reset before the dialog, so a dialog that adds nothing leaves it null.
    m_lastAdded = nullptr;
    const std::uint64_t generation = m_session.VaultGeneration();
    CDetailViewDlg dialog(m_session, std::move(services), std::move(hooks), m_window);
    open(dialog);
    const int result = dialog.exec();
    // The enabled states are refreshed after every editor, whatever its result.
    UpdateActions();
    // A lock closed the editor and reloaded the vault: the records the command held are gone
    // and the reload showed everything again.
    return m_session.VaultGeneration() == generation ? result : kEditorOutlived;
}

void CRecordCommands::NewRecord() {
    const CUserItem* user = m_session.CurrentUser();
    if (user == nullptr || m_deleting)
        return;
    const CUID groupID = m_view.GetCurrentGroupID();
    GateContext context;
    context.group = GroupOf(groupID);
    const GateResult gate = CheckGate(Gate::NewRecord, *user, context);
    if (!gate.allowed) {
        Refuse(gate.message);
        return;
    }
    // The wildcard and edit-marker group IDs give an empty preset group; any other current group
    // is preset.
    const CUID presetGroup =
        groupID == CUID::Wildcard() || groupID == CUID::EditMarker() ? CUID() : groupID;
    const CUID presetType = m_view.CommandTypeID();
    if (RunEditor([&](CDetailViewDlg& dialog) { dialog.OpenNew(presetType, presetGroup); }) !=
        QDialog::Accepted)
        return;
    // The record added through the recordAdded callback. Outside list mode, the records are
    // rebuilt around it before the search is cleared with it.
    CRecord* added = m_lastAdded;
    if (m_view.Mode() != CMainViewState::kList)
        m_view.RebuildRecords(added);
    m_view.ClearSearch(added);
    m_view.ShowSelection();
}

void CRecordCommands::EditRecord() {
    if (m_view.Mode() == CMainViewState::kList)
        m_view.SetSortKey(m_view.GetSortKey());
    CRecord* record = m_view.GetSelectedRecord();
    // While a delete runs, editing is blocked, as are new, duplicate and delete.
    if (record == nullptr || m_deleting || !MayEdit(*record))
        return;
    if (RunEditor([record](CDetailViewDlg& dialog) { dialog.OpenExisting(*record); }) !=
        QDialog::Accepted)
        return;
    // List mode needs no refill: the editor's update showed the row again.
    if (m_view.Mode() != CMainViewState::kList)
        m_view.RebuildRecords(record);
    m_view.ShowSelection();
}

void CRecordCommands::DuplicateRecord() {
    const CUserItem* user = m_session.CurrentUser();
    CRecord* record = m_view.GetSelectedRecord();
    if (user == nullptr || record == nullptr || m_deleting)
        return;
    GateContext context;
    context.group = GroupOf(record->GetGroupID());
    const GateResult gate = CheckGate(Gate::DuplicateRecord, *user, context);
    if (!gate.allowed) {
        Refuse(gate.message);
        return;
    }
    // Unlike new and edit, only an outlived editor stops here; a rejected duplicate still goes on
    // to the re-sort or rebuild below.
    if (RunEditor([record](CDetailViewDlg& dialog) { dialog.OpenDuplicate(*record); }) ==
        kEditorOutlived)
        return;
    if (m_view.Mode() == CMainViewState::kList) {
        m_view.SetSortKey(sortkey::kFieldOneAscending);
        m_view.ShowSelection();
    } else {
        m_view.RebuildRecords(m_lastAdded);
    }
}

void CRecordCommands::CustomizeFields() {
    CRecord* record = m_view.GetSelectedRecord();
    if (record == nullptr || !MayEdit(*record))
        return;
    const CTypeItem* type = m_session.Database().GetTypes().FindType(record->GetTypeID());
    // A blank record resolves to the titles the type alone gives, which the dialog receives as
    // typeTitles.
    const CRecord typeOnly;
    CCustomRecordDlg::TitleArray titles;
    CCustomRecordDlg::TitleArray typeTitles;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        titles[i] = ResolvedFieldTitle(*record, type, i);
        typeTitles[i] = ResolvedFieldTitle(typeOnly, type, i);
    }
    // A missing type gives titles resolved from a null type and type masks of 0.
    CCustomRecordDlg dialog(std::move(titles), record->GetMasks(), std::move(typeTitles),
                            type != nullptr ? type->GetMasks() : 0, m_window);
    const std::uint64_t generation = m_session.VaultGeneration();
    // A rejected dialog, or a lock while it was open, leaves the record unchanged.
    if (dialog.exec() != QDialog::Accepted || m_session.VaultGeneration() != generation)
        return;
    const RecordCommandResult result =
        CustomizeRecord(m_session.Database(), *record, dialog.Titles(), dialog.Masks());
    if (!result.ok) {
        Refuse(result.message);
        return;
    }
    RecordModified(result.lastChanged);
    m_view.ShowSelection();
    m_view.RecordList()->viewport()->update();
}

void CRecordCommands::DeleteRecords() {
    const CUserItem* user = m_session.CurrentUser();
    // The selection is read here for the gate; DeleteSelectedRecords reads it again after the
    // question.
    const std::vector<CRecord*> records = Selection();
    if (user == nullptr || records.empty() || m_deleting)
        return;
    const CDatabaseObj& database = m_session.Database();
    GateResult gate;
    // List mode checks the whole selection against the database; other modes check only the first
    // record's group.
    if (m_view.Mode() == CMainViewState::kList) {
        gate = CheckDeleteSelected(*user, database, records);
    } else {
        GateContext context;
        context.group = GroupOf(records.front()->GetGroupID());
        gate = CheckGate(Gate::DeleteRecord, *user, context);
    }
    if (!gate.allowed) {
        Refuse(gate.message);
        return;
    }
    const std::uint64_t generation = m_session.VaultGeneration();
    // The question is a modal dialog that a lock can end; if the generation changed meanwhile,
    // nothing is deleted.
    if (!AppPrompt().AskYesNo(std::string(kDeleteRecordsQuestion), MessageIcon::Question) ||
        m_session.VaultGeneration() != generation)
        return;
    DeleteSelectedRecords();
}

bool CRecordCommands::DeleteSelectedRecords() {
    // The editor's delete hook also calls this, and it reads the selection afresh rather than
    // taking one as an argument.
    std::vector<CRecord*> records = Selection();
    if (records.empty() || m_deleting)
        return false;
    // The rows go from the last up.
    std::reverse(records.begin(), records.end());
    // The flag blocks the other record commands, and the view is prepared for deletion before the
    // worker starts.
    m_deleting = true;
    m_view.ReleaseForDeletion();
    CDatabaseObj& database = m_session.Database();
    RecordCommandResult result;
    CBasicProgressBar::Run(
        BusyMode::DeleteRecords,
        [&database, &records, &result] {
            // The callback tells the smart-type manager of each deleted record.
            result = cofferly::DeleteRecords(database, records, [](const CRecord& record) {
                if (std::shared_ptr<CSmartTypesMgr> manager = CSmartTypesMgr::Instance())
                    manager->RecordDeleted(&record);
            });
        },
        m_window);
    // Also after a refusal: the records deleted before it are gone from the server, and rows
    // left for them would offer records that no longer exist.
    m_view.ShowAfterDeletion();
    m_deleting = false;
    if (!result.ok)
        Refuse(result.message);
    return result.ok;
}

void CRecordCommands::ToggleAttachment() {
    CRecord* record = m_view.GetSelectedRecord();
    if (record == nullptr || !MayEdit(*record))
        return;
    const std::shared_ptr<CDBWriter> writer = m_session.Connector()->GetWriter();
    // Without a writer, the attachment change cannot be sent and the command does nothing.
    if (!writer)
        return;
    CWriterRecordAttachments attachments(*writer);
    // A lock while the question or the file dialog is open frees the record.
    const std::uint64_t generation = m_session.VaultGeneration();
    RecordCommandResult result;
    // HasAttachment decides the direction: an existing attachment is removed after a question;
    // otherwise a file is picked and added.
    if (record->HasAttachment()) {
        if (!AppPrompt().AskYesNo(std::string(kDeleteAttachmentQuestion),
                                  MessageIcon::Exclamation) ||
            m_session.VaultGeneration() != generation)
            return;
        result = RemoveAttachmentFromRecord(*record, attachments, m_today);
    } else {
        QFileDialog files(m_window, QStringLiteral("Open"));
        files.setObjectName(QStringLiteral("attachmentFileDialog"));
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.setFileMode(QFileDialog::ExistingFile);
        files.setNameFilter(QStringLiteral("All Files (*.*)"));
        // An accepted dialog with no file chosen ends like a cancel.
        if (files.exec() != QDialog::Accepted || files.selectedFiles().isEmpty() ||
            m_session.VaultGeneration() != generation)
            return;
        // encodeName gives the file name in the local file-system encoding for the std::filesystem
        // path.
        const QByteArray path = QFile::encodeName(files.selectedFiles().front());
        result = AddAttachmentToRecord(*record, std::filesystem::path(path.toStdString()),
                                       attachments, {}, m_today);
    }
    if (!result.ok) {
        // A failure with an empty message ends silently.
        if (!result.message.empty())
            Refuse(result.message);
        return;
    }
    m_view.ShowSelection();
    m_view.RecordList()->viewport()->update();
    // Refreshes the menu text, which now offers the opposite attachment action.
    UpdateActions();
}

void CRecordCommands::OpenAttachment() {
    const CRecord* record = m_view.GetSelectedRecord();
    if (record == nullptr || !record->HasAttachment())
        return;
    // The download dialog gets the temporary folder set through SetTempFolder.
    CAttachmentDownloadDlg dialog(m_session, *record, m_tempFolder, m_window);
    dialog.exec();
}

void CRecordCommands::AutoFill() {
    if (const CRecord* record = m_view.GetSelectedRecord();
        record != nullptr && autofill::IsAutofillRecord(*record))
        m_autofill->AutoFill(*record);
}

void CRecordCommands::PrintSelected() {
    CRecordPrinter::PrintSelectedRecord(m_view, m_window);
}

void CRecordCommands::SelectAll() {
    m_view.SelectAllRows();
}

void CRecordCommands::ScrollPage(int pages) {
    m_view.ScrollRecordList(pages);
}

void CRecordCommands::MoveToGroup(const CUID& groupID) {
    const std::vector<CRecord*> records = Selection();
    if (records.empty())
        return;
    // A partial result is still shown: the message comes first, then ShowMoved gets whichever
    // record changed last.
    const RecordCommandResult result = MoveRecordsToGroup(m_session.Database(), records, groupID);
    if (!result.ok)
        Refuse(result.message);
    ShowMoved(result.lastChanged, false);
}

void CRecordCommands::ChangeToType(const CUID& typeID) {
    const std::vector<CRecord*> records = Selection();
    if (records.empty())
        return;
    const RecordCommandResult result = ChangeRecordsType(m_session.Database(), records, typeID);
    if (!result.ok)
        Refuse(result.message);
    ShowMoved(result.lastChanged, true);
}

void CRecordCommands::ShowMoved(CRecord* lastChanged, bool typeChange) {
    // Records already in the target sent nothing, and nothing needs showing again.
    if (lastChanged == nullptr)
        return;
    RecordModified(lastChanged);
    // In list mode, a type change only repaints and the rows stay. A group move, or any change
    // outside list mode, rebuilds the records, which outside list mode are rebuilt around the last
    // changed record.
    if (m_view.Mode() == CMainViewState::kList && typeChange) {
        m_view.RecordList()->viewport()->update();
        m_view.ShowSelection();
        return;
    }
    m_view.RebuildRecords(m_view.Mode() == CMainViewState::kList ? nullptr : lastChanged);
}

void CRecordCommands::DropRecordOnType(CRecord* record, const CUID& typeID) {
    // Only panel mode accepts a drop on a type, and a drop on the record's own type is ignored.
    if (record == nullptr || m_view.Mode() != CMainViewState::kPanel ||
        record->GetTypeID() == typeID || !MayEdit(*record))
        return;
    CRecord* const records[] = {record};
    const RecordCommandResult result = ChangeRecordsType(m_session.Database(), records, typeID);
    if (!result.ok) {
        Refuse(result.message);
        return;
    }
    RecordModified(record);
    m_view.RebuildRecords(record);
}

std::unique_ptr<CRecordPopupMenu> CRecordCommands::BuildPopupMenu() {
    return std::make_unique<CRecordPopupMenu>(*this, m_session, m_view, m_window);
}

void CRecordCommands::ShowPopupMenu(const QPoint& globalPosition) {
    // The menu lives while exec runs and is destroyed when exec returns after the user chooses or
    // dismisses it.
    const std::unique_ptr<CRecordPopupMenu> menu = BuildPopupMenu();
    menu->exec(globalPosition);
}

} // namespace cofferly
