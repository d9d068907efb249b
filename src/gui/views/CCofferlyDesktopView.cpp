/*
 * Shows the vault's records in a group box and search box over a stack of three views (panel, list
 * and tree) beside a detail pane, all filled from the session's database. Filling runs through
 * Refilter, FillMode and the Fill helpers, which collect records with CSearchFilter and hand them
 * to each mode's model; ShowSelection then feeds the pane from GetSelectedRecord. m_vaultHeld
 * gates this work: ReleaseVault waits for the viewed-count worker, keeps the selection as IDs and
 * empties the models. RefreshAll or ShowAfterDeletion must follow before records are shown again.
 * Mode, sort key, group and pane width live in m_state and are saved by SaveViewState.
 */
#include "gui/views/CCofferlyDesktopView.h"

#include "core/app/CSession.h"
#include "core/model/CShowColumns.h"
#include "core/model/CTypeItem.h"
#include "core/model/CUserItem.h"
#include "core/model/Permissions.h"
#include "core/platform/TextCodec.h"
#include "core/prefs/CAppPrefMgr.h"
#include "core/prefs/SortKey.h"
#include "core/search/CSmartTypesMgr.h"
#include "core/view/CDetailPaneContent.h"
#include "core/view/CPanelContent.h"
#include "core/view/CRecordListContent.h"
#include "gui/views/CClipboardKeeper.h"
#include "gui/views/CCofferlyDetailView.h"
#include "gui/views/CCopyCommandSet.h"
#include "gui/views/CIconPainter.h"
#include "gui/views/CPanelViewCtrl.h"
#include "gui/views/CRecordIcons.h"
#include "gui/views/CRecordListCtrl.h"
#include "gui/views/CRecordListModel.h"
#include "gui/views/CRecordTreeModel.h"
#include "gui/views/CViewedWorker.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace cofferly {

namespace {

// The local files of a drag; empty when it carries anything else.
QStringList DroppedFiles(const QMimeData* data) {
    QStringList paths;
    if (data == nullptr || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        // One URL that is not a local file rejects the whole drag, so a drop never mixes files
        // with anything else.
        if (!url.isLocalFile())
            return {};
        paths << url.toLocalFile();
    }
    return paths;
}

constexpr int kMinimumListFontPixels = 15;
// How long after the last move of a column border its width is stored.
constexpr int kColumnStoreDelayMs = 300;

QString FromCp1252(const std::string& text) {
    return QString::fromStdString(Cp1252ToUtf8(text));
}

// The stored colour is 0x00BBGGRR.
QColor RowColor(std::uint32_t stored) {
    // Example: 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
    return QColor(static_cast<int>(stored & 0xFF), static_cast<int>((stored >> 8) & 0xFF),
                  static_cast<int>((stored >> 16) & 0xFF));
}

// The system's general font with its character height raised to 15 pixels when it is 14 or
// less, then the user's stored font description read over it.
QFont StoredListFont(CSession& session, int pixelsPerInch) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // The raise happens before the description is built, so LoadFont starts from a base of at
    // least 15 pixels.
    if (QFontInfo(font).pixelSize() <= kMinimumListFontPixels - 1)
        font.setPixelSize(kMinimumListFontPixels);

    const std::shared_ptr<CAppPrefMgr>& prefs = session.Prefs();
    // Without preferences or a signed-in user, the raised system font is used as it is.
    if (!prefs || session.CurrentUser() == nullptr)
        return font;
    FontDescription description;
    // The height goes in negative and is applied below through std::abs, so a stored height of
    // either sign gives a pixel size.
    description.height = -QFontInfo(font).pixelSize();
    description.weight = font.weight();
    description.italic = font.italic() ? 1 : 0;
    description.faceName = Utf8ToCp1252(font.family().toStdString());
    std::vector<std::string> installed;
    for (const QString& family : QFontDatabase::families())
        installed.push_back(Utf8ToCp1252(family.toStdString()));
    // The description carries the current font as its starting values, along with the names of the
    // installed families; any result other than 1 keeps the raised system font.
    if (prefs->LoadFont(session.CurrentUser(), description, pixelsPerInch, installed) != 1)
        return font;

    // A height of 0 keeps the current pixel size.
    if (description.height != 0)
        font.setPixelSize(std::abs(description.height));
    // Stored weights use the same 100 to 900 scale as Qt's; 0 means the default.
    if (description.weight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::clamp(description.weight, 100, 900)));
    font.setItalic(description.italic != 0);
    font.setUnderline(description.underline != 0);
    font.setStrikeOut(description.strikeOut != 0);
    // An empty face name keeps the system family.
    if (!description.faceName.empty())
        font.setFamily(FromCp1252(description.faceName));
    return font;
}

} // namespace

CCofferlyDesktopView::CCofferlyDesktopView(CSession& session, QWidget* parent)
    : QWidget(parent), m_session(session), m_locale(CaptureLocale()) {
    setAcceptDrops(true);
    // Without preferences, m_state and m_search keep their defaults.
    if (const std::shared_ptr<CAppPrefMgr>& prefs = session.Prefs()) {
        m_state = CMainViewState::FromPreferences(*prefs);
        m_search = SearchOptionsFromPreferences(
            prefs->GetCaseSensitiveSearch(), prefs->GetWholeWordSearch(), prefs->GetSearchColumn());
    }
    // The stored mode is set aside and the view is built in list mode, because RefreshAll below
    // fills the list. The switch to the stored mode comes after records exist.
    const int storedMode = m_state.mode;
    m_state.mode = CMainViewState::kList;
    m_clipboard = new CClipboardKeeper(this);
    if (session.Prefs())
        m_clipboard->SetTimer(session.Prefs()->GetClearClipboardTimer());
    m_viewed = new CViewedWorker(this);

    m_groupBox = new QComboBox(this);
    m_groupBox->setObjectName(QStringLiteral("groupBox"));
    m_groupBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_searchBox = new QLineEdit(this);
    m_searchBox->setObjectName(QStringLiteral("searchBox"));
    m_searchBox->setPlaceholderText(QStringLiteral(" Search"));

    // The list, panel and tree get no parent here; the stacked widget takes them over when they
    // are inserted.
    m_list = new CRecordListCtrl(session.CustomIcons());
    m_model = m_list->Model();
    QHeaderView* header = m_list->horizontalHeader();
    connect(header, &QHeaderView::sectionClicked, this, &CCofferlyDesktopView::OnHeaderClicked);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) { OnSelectionChanged(selected); });
    header->setMinimumSectionSize(CShowColumns::kMinWidth);
    connect(header, &QHeaderView::sectionResized, this,
            [this](int section, int, int newSize) { OnColumnResized(section, newSize); });
    // The timer is single-shot and each resize restarts it, so dragging a column border stores the
    // widths once, 300 ms after the last move.
    m_columnStore.setSingleShot(true);
    m_columnStore.setInterval(kColumnStoreDelayMs);
    connect(&m_columnStore, &QTimer::timeout, this, &CCofferlyDesktopView::StoreColumnWidths);

    m_icons = std::make_unique<CRecordIcons>(session.CustomIcons());
    m_panel = new CPanelViewCtrl(*m_icons);
    // Choosing a type or a smart row refills only the panel's record list, with no record to
    // select.
    connect(m_panel, &CPanelViewCtrl::TypeChosen, this, [this] { FillPanelRecords(nullptr); });
    connect(m_panel, &CPanelViewCtrl::SmartRowChosen, this, [this] { FillPanelRecords(nullptr); });
    connect(m_panel, &CPanelViewCtrl::RecordSelected, this,
            &CCofferlyDesktopView::OnRecordSelected);
    m_tree = new QTreeView;
    m_tree->setObjectName(QStringLiteral("recordTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setUniformRowHeights(true);
    m_treeModel = new CRecordTreeModel(*m_icons, m_tree);
    m_tree->setModel(m_treeModel);
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &CCofferlyDesktopView::OnRecordSelected);
    m_modes = new QStackedWidget;
    // Each page is inserted at its mode number, so the page index equals the mode, as
    // setCurrentIndex(mode) in SwitchMode expects.
    m_modes->insertWidget(CMainViewState::kPanel, m_panel);
    m_modes->insertWidget(CMainViewState::kList, m_list);
    m_modes->insertWidget(CMainViewState::kTree, m_tree);
    m_modes->setCurrentIndex(CMainViewState::kList);

    m_pane = new CCofferlyDetailView(session.CustomIcons());
    m_copyCommands = new CCopyCommandSet(*this);
    connect(m_pane, &CCofferlyDetailView::MenuRequested, m_copyCommands,
            &CCopyCommandSet::ShowPaneMenu);
    connect(m_pane, &CCofferlyDetailView::EditRequested, this,
            &CCofferlyDesktopView::EditRecordRequested);
    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->addWidget(m_modes);
    m_splitter->addWidget(m_pane);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setChildrenCollapsible(false);
    m_pane->setVisible(m_state.showDetailPane);

    BuildButtonRow();
    auto* topRow = new QHBoxLayout;
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->addWidget(m_groupBox);
    topRow->addWidget(m_searchBox);
    topRow->addWidget(m_buttons);
    topRow->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(topRow);
    layout->addWidget(m_splitter, 1);

    connect(m_groupBox, &QComboBox::currentIndexChanged, this,
            &CCofferlyDesktopView::OnGroupChosen);
    connect(m_searchBox, &QLineEdit::textChanged, this, &CCofferlyDesktopView::Refilter);
    // Each report from the viewed-count worker refreshes the smart-row counts, but only while a
    // vault is held and the panel is showing.
    connect(m_viewed, &CViewedWorker::Reported, this, [this] {
        if (m_vaultHeld && m_state.mode == CMainViewState::kPanel)
            FillSmartRows();
    });

    // RefreshAll sets m_vaultHeld and fills the group box, columns and list, with the list font
    // already applied.
    ConnectRecordControls();
    ApplyListFont();
    RefreshAll();
    // Only a mode other than list needs the switch, which also refills that mode's view.
    const int startMode = CMainViewState::ModeFromStored(storedMode);
    if (startMode != CMainViewState::kList)
        SwitchMode(startMode);
    UpdateModeButtons();
}

// The worker is waited for first, so it no longer touches records. Clearing at exit runs only when
// the preference is exactly 1, and it takes off only the text this client put there.
CCofferlyDesktopView::~CCofferlyDesktopView() {
    m_viewed->Wait();
    // Ending at once (a fatal service notice) skips this, as it skips all closing work.
    if (m_session.Prefs() && m_session.Prefs()->GetClearClipboardOnExit() == 1)
        m_clipboard->ClearIfOurs();
}

// Only drags of local files are accepted; any other drag is left refused.
void CCofferlyDesktopView::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CCofferlyDesktopView::dropEvent(QDropEvent* event) {
    const QStringList paths = DroppedFiles(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    // The import asks questions and runs behind the busy window; the file manager's drag ends
    // first.
    QMetaObject::invokeMethod(
        this, [this, paths] { emit FilesDropped(paths); }, Qt::QueuedConnection);
}

void CCofferlyDesktopView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The splitter shares out sizes in proportion until it has its own width, so the stored
    // pane width is applied once the view is first laid out.
    if (m_paneWidthApplied)
        return;
    m_paneWidthApplied = true;
    // Example: a 900-pixel splitter with a 5-pixel handle gives a total of 895. A stored width of
    // 600 is capped at 447 (half of that), and a width below the pane's minimum is raised to that
    // minimum.
    const int total = m_splitter->width() - m_splitter->handleWidth();
    const int pane = std::clamp(m_state.detailPaneWidth, m_pane->minimumWidth(),
                                std::max(m_pane->minimumWidth(), total / 2));
    // The list side gets the rest, which is 448 in that example.
    m_splitter->setSizes({total - pane, pane});
}

// Four command buttons come from a table of action pointer, picture, tip, object name and member
// slot. Then three mode buttons follow, each stored in m_modeActions at the index of its mode.
void CCofferlyDesktopView::BuildButtonRow() {
    m_buttons = new QToolBar;
    m_buttons->setObjectName(QStringLiteral("viewButtons"));
    m_buttons->setIconSize(QSize(22, 22));
    m_buttons->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const struct {
        QAction** action;
        const char* picture;
        const char* tip;
        const char* objectName;
        void (CCofferlyDesktopView::*slot)();
    } buttons[] = {
        {&m_detailsAction, "buttons/details", "Show / Hide Details", "detailsButton",
         &CCofferlyDesktopView::ToggleDetails},
        {&m_maskAction, "buttons/mask", "Mask", "maskButton", &CCofferlyDesktopView::ToggleMask},
        {&m_reloadAction, "buttons/reload", "Reload Database", "reloadButton",
         &CCofferlyDesktopView::ReloadRequested},
        {&m_newTypeAction, "buttons/newtype", "New Type", "newTypeButton",
         &CCofferlyDesktopView::NewTypeRequested},
    };
    for (const auto& button : buttons) {
        QAction* action = m_buttons->addAction(CIconPainter::ViewIcon(button.picture),
                                               QString::fromLatin1(button.tip));
        action->setToolTip(QString::fromLatin1(button.tip));
        connect(action, &QAction::triggered, this, button.slot);
        m_buttons->widgetForAction(action)->setObjectName(QString::fromLatin1(button.objectName));
        *button.action = action;
    }
    const struct {
        int mode;
        const char* picture;
        const char* tip;
        const char* objectName;
    } modes[] = {
        {CMainViewState::kPanel, "buttons/panel", "Panel View", "panelViewButton"},
        {CMainViewState::kList, "buttons/list", "List View", "listViewButton"},
        {CMainViewState::kTree, "buttons/tree", "Tree View", "treeViewButton"},
    };
    m_buttons->addSeparator();
    for (const auto& button : modes) {
        QAction* action = m_buttons->addAction(CIconPainter::ViewIcon(button.picture),
                                               QString::fromLatin1(button.tip));
        const int mode = button.mode;
        // The mode is copied into the lambda, since button is a loop variable.
        connect(action, &QAction::triggered, this, [this, mode] { SwitchMode(mode); });
        m_buttons->widgetForAction(action)->setObjectName(QString::fromLatin1(button.objectName));
        m_modeActions[mode] = action;
    }
}

// The current mode's button is disabled. The New Type button shows only in panel mode, and only
// for a user allowed to add types.
void CCofferlyDesktopView::UpdateModeButtons() {
    for (int mode = 0; mode < 3; ++mode)
        m_modeActions[mode]->setEnabled(mode != m_state.mode);
    const CUserItem* user = m_session.CurrentUser();
    m_newTypeAction->setVisible(m_state.mode == CMainViewState::kPanel && user != nullptr &&
                                CanDo(*user, PermissionLevel::Type, PermissionBit::Add, nullptr));
}

void CCofferlyDesktopView::ApplyListFont() {
    // The row colour is applied only when preferences exist; the font falls back to the raised
    // system font.
    SetListFont(StoredListFont(m_session, logicalDpiY()));
    if (m_session.Prefs())
        SetRowColor(m_session.Prefs()->GetRowColor());
}

void CCofferlyDesktopView::SetListFont(const QFont& font) {
    m_list->SetListFont(font);
    m_panel->SetListFont(font);
    m_tree->setFont(font);
}

// The tree's font stands for all three views, because SetListFont gives each of them the same
// font.
QFont CCofferlyDesktopView::ListFont() const {
    return m_tree->font();
}

void CCofferlyDesktopView::SetRowColor(std::uint32_t stored) {
    const QColor color = RowColor(stored);
    m_model->SetRowColor(color);
    // The list's viewport is repainted so the new colour shows at once. The tree takes its
    // background from the Base role of its palette, set below.
    m_list->viewport()->update();
    m_panel->SetRowColor(color);
    m_treeModel->SetRowColor(color);
    QPalette palette = m_tree->palette();
    palette.setColor(QPalette::Base, color);
    m_tree->setPalette(palette);
    m_tree->viewport()->update();
}

// m_vaultHeld is set before any filling, because Refilter, FillPanelRecords and ShowSelection do
// nothing without it. CheckIDs runs first, so m_state's type and group are checked against the
// current lists before the group box and columns use them.
void CCofferlyDesktopView::RefreshAll() {
    const CDatabaseObj& database = m_session.Database();
    m_vaultHeld = true;
    m_state.CheckIDs(database.GetTypes(), database.GetGroups());
    FillGroupBox();
    ApplyColumns();
    if (m_state.mode == CMainViewState::kList) {
        FillList();
        // List mode restores every remembered row. Other modes look up only the first remembered
        // ID, since they select a single record.
        SelectRecords(std::move(m_selectionBeforeRelease));
    } else {
        const CRecord* select = nullptr;
        if (!m_selectionBeforeRelease.empty())
            select = database.GetRecords().FindRecordByID(m_selectionBeforeRelease.front());
        FillMode(select);
    }
    // The moved-from vector is emptied, so the next refresh starts with no stale IDs.
    m_selectionBeforeRelease.clear();
    ShowSelection();
}

// The viewed-count worker is waited for before anything is released. The selection is kept as
// record IDs, which RefreshAll looks up again.
void CCofferlyDesktopView::ReleaseVault() {
    m_viewed->Wait();
    m_selectionBeforeRelease.clear();
    if (m_state.mode == CMainViewState::kList) {
        for (const QModelIndex& row : m_list->selectionModel()->selectedRows()) {
            if (const CRecord* record = m_model->RecordAt(row.row()))
                m_selectionBeforeRelease.push_back(record->GetID());
        }
    } else if (const CRecord* record = GetSelectedRecord()) {
        m_selectionBeforeRelease.push_back(record->GetID());
    }
    m_vaultHeld = false;
    // A pending column store is dropped together with the vault; StoreColumnWidths also checks
    // m_vaultHeld.
    m_columnStore.stop();
    ReleaseModes();
    m_pane->Clear();
    // m_fillingGroupBox keeps OnGroupChosen out while the box empties, so clearing it does not
    // count as choosing a group.
    m_fillingGroupBox = true;
    m_groupEntries.Clear();
    m_groupBox->clear();
    m_fillingGroupBox = false;
}

void CCofferlyDesktopView::FillGroupBox() {
    const CDatabaseObj& database = m_session.Database();
    m_groupEntries.Fill(database.GetGroups(), database.GetRecords());
    m_fillingGroupBox = true;
    m_groupBox->clear();
    for (const CGroupBoxModel::Entry& entry : m_groupEntries.Entries())
        m_groupBox->addItem(FromCp1252(entry.label));
    m_fillingGroupBox = false;
    // The current group is passed through Resolve against the new entries before it is selected.
    m_state.currentGroup = m_groupEntries.Resolve(m_state.currentGroup);
    SelectGroupEntry();
}

void CCofferlyDesktopView::SelectGroupEntry() {
    m_fillingGroupBox = true;
    // An ID not in the entries gives -1 from IndexOf, so the first entry is selected instead.
    m_groupBox->setCurrentIndex(std::max(0, m_groupEntries.IndexOf(m_state.currentGroup)));
    m_fillingGroupBox = false;
}

// m_applyingColumns keeps the resizes made below from being taken as the user's and stored.
void CCofferlyDesktopView::ApplyColumns() {
    m_applyingColumns = true;
    const CTypesList& types = m_session.Database().GetTypes();
    static const CShowColumns kDefaultColumns;
    const CShowColumns& userColumns =
        m_session.Prefs() ? m_session.Prefs()->GetUserColumns() : kDefaultColumns;
    const CShowColumns& columns =
        CRecordListContent::ColumnsFor(m_state.currentType, types, userColumns);
    // Header section i shows column ids[i]; the header texts and the widths follow that order.
    std::vector<int> ids = CRecordListContent::VisibleColumns(columns);
    QStringList headers;
    for (const int id : ids)
        headers.append(FromCp1252(CRecordListContent::HeaderText(id, m_state.currentType, types)));
    m_model->SetColumns(ids, headers);
    QHeaderView* header = m_list->horizontalHeader();
    for (std::size_t section = 0; section < ids.size(); ++section)
        header->resizeSection(static_cast<int>(section), columns.GetWidth(ids[section]));
    m_applyingColumns = false;
}

// Each resize by the user restarts the single-shot timer. While columns are being applied, or with
// no vault held, nothing is stored.
void CCofferlyDesktopView::OnColumnResized(int, int) {
    if (!m_applyingColumns && m_vaultHeld)
        m_columnStore.start();
}

// When the current type is found, the widths go into that type's own columns in the database.
// Otherwise they go into a copy of the user's columns, which is set and saved only when it differs
// from the stored one.
void CCofferlyDesktopView::StoreColumnWidths() {
    const std::shared_ptr<CAppPrefMgr>& prefs = m_session.Prefs();
    if (!prefs || !m_vaultHeld)
        return;
    CTypesList& types = m_session.Database().GetTypes();
    CTypeItem* type = types.FindType(m_state.currentType);
    CShowColumns stored = prefs->GetUserColumns();
    CShowColumns& columns = type != nullptr ? type->GetColumns() : stored;
    const QHeaderView* header = m_list->horizontalHeader();
    for (int section = 0; section < header->count(); ++section)
        columns.SetWidth(m_model->ColumnIdAt(section), header->sectionSize(section));
    if (type == nullptr && !(columns == prefs->GetUserColumns())) {
        prefs->SetUserColumns(columns);
        prefs->SaveUserColumns(columns);
    }
}

// The search text reaches the filter in Windows-1252, as the core's other text does.
CSearchFilter CCofferlyDesktopView::Filter() const {
    return CSearchFilter(Utf8ToCp1252(m_searchBox->text().toStdString()), m_search);
}

void CCofferlyDesktopView::SetSearchColumns(std::uint32_t columnMask) {
    if (m_search.columnMask == columnMask)
        return;
    m_search.columnMask = columnMask;
    // An empty box shows every record whatever the columns; the selection stays.
    if (!m_searchBox->text().isEmpty())
        Refilter();
}

// List mode collects the passing records of the current type and group, rebuilds the model and
// selects the first row. Other modes rebuild through FillMode with no record to keep.
void CCofferlyDesktopView::Refilter() {
    if (!m_vaultHeld)
        return;
    if (m_state.mode == CMainViewState::kList) {
        std::vector<CRecord*> records;
        Filter().Collect(m_session.Database().GetRecords(), m_state.currentType,
                         m_state.currentGroup, records);
        m_model->Fill(m_session.Database(), std::move(records));
        SortList();
        SelectRecords({});
    } else {
        FillMode(nullptr);
    }
    ShowSelection();
    emit SelectionChanged();
}

void CCofferlyDesktopView::FillMode(const CRecord* select) {
    switch (m_state.mode) {
    case CMainViewState::kPanel:
        FillPanel(select);
        break;
    case CMainViewState::kTree:
        FillTree(select);
        break;
    // In list mode the previous selection is dropped and the first row is selected.
    default:
        FillList();
        SelectRecords({});
        break;
    }
}

// A record to select decides which type is shown; without one, the panel keeps its selected type.
void CCofferlyDesktopView::FillPanel(const CRecord* select) {
    FillPanelOfType(select != nullptr ? select->GetTypeID() : m_panel->SelectedType(), select);
}

void CCofferlyDesktopView::FillPanelOfType(const CUID& type, const CRecord* select) {
    const CDatabaseObj& database = m_session.Database();
    // One pass of the search gives the type rows and the chosen type's records.
    std::vector<CRecord*> passing;
    // The wildcard type collects the passing records of every type in the current group, so
    // TypeRows sees all of them.
    Filter().Collect(database.GetRecords(), CUID::Wildcard(), m_state.currentGroup, passing);
    m_panel->FillTypes(CPanelContent::TypeRows(database.GetTypes(), passing), type);
    FillSmartRows();
    // The same vector is passed on, so FillPanelRecords can pick out the chosen type without
    // searching again.
    FillPanelRecords(select, &passing);
}

// Without a smart-types manager, every row is labelled with a count of 0.
void CCofferlyDesktopView::FillSmartRows() {
    const std::shared_ptr<CSmartTypesMgr> manager = CSmartTypesMgr::Instance();
    std::vector<std::string> labels;
    for (int row = 0; row < CPanelContent::kSmartRowCount; ++row) {
        const int kind = CPanelContent::SmartKindOfRow(row);
        labels.push_back(CPanelContent::SmartRowLabel(row, manager ? manager->GetCount(kind) : 0));
    }
    m_panel->FillSmartRows(labels);
}

// A chosen smart row takes precedence over the selected type. With neither chosen, or with the
// wildcard type selected, the record list is emptied.
void CCofferlyDesktopView::FillPanelRecords(const CRecord* select,
                                            const std::vector<CRecord*>* passing) {
    if (!m_vaultHeld)
        return;
    const CDatabaseObj& database = m_session.Database();
    const CSearchFilter filter = Filter();
    std::vector<CRecord*> records;
    // Smart-row contents come from the manager and are checked only against the search, not
    // against the current group.
    if (const int row = m_panel->ChosenSmartRow(); row >= 0) {
        const std::shared_ptr<CSmartTypesMgr> manager = CSmartTypesMgr::Instance();
        const std::vector<CRecord*> contents =
            manager ? manager->GetContents(CPanelContent::SmartKindOfRow(row))
                    : std::vector<CRecord*>();
        for (CRecord* record : contents) {
            if (filter.Passes(*record))
                records.push_back(record);
        }
    } else if (const CUID type = m_panel->SelectedType(); type != CUID::Wildcard()) {
        // Without a precomputed vector, the database is searched for this type. With one, records
        // are only picked out by type, since the group and the search were applied when the vector
        // was built.
        if (passing == nullptr) {
            filter.Collect(database.GetRecords(), type, m_state.currentGroup, records);
        } else {
            for (CRecord* record : *passing) {
                if (record->GetTypeID() == type)
                    records.push_back(record);
            }
        }
    }
    m_panel->FillRecords(std::move(records), select);
    ShowSelection();
    emit SelectionChanged();
}

void CCofferlyDesktopView::FillTree(const CRecord* select) {
    const CDatabaseObj& database = m_session.Database();
    m_treeModel->Fill(CPanelContent::Branches(database.GetTypes(), database.GetRecords(),
                                              m_state.currentGroup, Filter()));
    QModelIndex index = select != nullptr ? m_treeModel->IndexOf(select) : QModelIndex();
    // The first record rather than its type's item, so the pane shows what the search found.
    if (!index.isValid())
        index = m_treeModel->index(0, 0, m_treeModel->index(0, 0));
    // Signals are blocked so the rebuild does not reach OnRecordSelected and count a view.
    const QSignalBlocker blocker(m_tree->selectionModel());
    m_tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    // Only the selection's type is opened; laying out every child of a large vault would cost
    // more than the rebuild itself.
    if (index.isValid()) {
        m_tree->expand(index.parent());
        m_tree->scrollTo(index);
    }
}

// The data of all three modes is released, and m_icons forgets its icons.
void CCofferlyDesktopView::ReleaseModes() {
    m_model->Release();
    m_panel->Release();
    m_treeModel->Release();
    m_icons->Forget();
}

// Modes outside the panel-to-tree range are ignored. With a vault held, the old data is released,
// the search is cleared and the new mode is filled; without one, only the page, pane and buttons
// change.
void CCofferlyDesktopView::SwitchMode(int mode) {
    if (mode < CMainViewState::kPanel || mode > CMainViewState::kTree)
        return;
    m_state.mode = mode;
    if (m_vaultHeld) {
        ReleaseModes();
        {
            // Signals are blocked so clearing the box does not run Refilter while the old mode is
            // still current.
            const QSignalBlocker blocker(m_searchBox);
            m_searchBox->clear();
        }
        m_modes->setCurrentIndex(mode);
        if (mode == CMainViewState::kList)
            SortList();
        FillMode(nullptr);
    }
    m_modes->setCurrentIndex(mode);
    m_pane->setVisible(m_state.showDetailPane);
    UpdateModeButtons();
    // The mode is stored as the last view right away, not only when SaveViewState runs.
    if (m_session.Prefs())
        m_session.Prefs()->SetLastView(mode);
    m_modes->currentWidget()->setFocus();
    ShowSelection();
    emit SelectionChanged();
}

// Counts one view of the newly selected record. With a smart-types manager, the worker is started
// and the manager counts the view; otherwise the database counts it.
void CCofferlyDesktopView::OnRecordSelected() {
    CRecord* record = GetSelectedRecord();
    ShowSelection();
    emit SelectionChanged();
    if (record == nullptr)
        return;
    // The manager (and the record) are handed over before the worker starts; the record stays
    // valid because ReleaseVault waits for the workers.
    if (std::shared_ptr<CSmartTypesMgr> manager = CSmartTypesMgr::Instance()) {
        m_viewed->Start(manager, record);
        manager->IncrementViewCount(record);
    } else {
        m_session.Database().IncrementViewCount(record);
    }
}

void CCofferlyDesktopView::WaitForViewedWorkers() {
    m_viewed->Wait();
}

void CCofferlyDesktopView::FillList() {
    m_model->Fill(m_session.Database(), m_state.currentType, m_state.currentGroup);
    SortList();
}

void CCofferlyDesktopView::SortList() {
    // The header's sort arrow is moved to the section that shows the key's column, pointing in the
    // key's direction.
    m_model->SortByKey(m_state.sortKey, m_locale);
    const int section = m_model->ColumnOf(sortkey::Column(m_state.sortKey));
    m_list->horizontalHeader()->setSortIndicator(
        section, sortkey::IsAscending(m_state.sortKey) ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void CCofferlyDesktopView::SelectRecords(std::vector<CUID> recordIDs) {
    // The IDs are sorted by their raw bytes, so each row can be tested with std::binary_search.
    const auto byBytes = [](const CUID& a, const CUID& b) { return a.Bytes() < b.Bytes(); };
    std::sort(recordIDs.begin(), recordIDs.end(), byBytes);
    // One pass over the rows, selecting runs of neighbouring rows as one range each, so a
    // selection of every row costs no more than the rows themselves.
    QItemSelection wanted;
    const int lastColumn = m_model->columnCount() - 1;
    int current = -1;
    int runStart = -1;
    const int rows = m_model->rowCount();
    // The loop goes one step past the last row, where there is no record, so that a run reaching
    // the end is closed.
    for (int row = 0; row <= rows; ++row) {
        const CRecord* record = row < rows ? m_model->RecordAt(row) : nullptr;
        // A record with a null ID is never selected.
        const bool keep =
            record != nullptr && !record->GetID().IsNull() &&
            std::binary_search(recordIDs.begin(), recordIDs.end(), record->GetID(), byBytes);
        if (keep && runStart < 0)
            runStart = row;
        if (!keep && runStart >= 0) {
            // Example: with rows 0 to 5 and the records of rows 1, 2 and 4 wanted, this adds the
            // ranges 1 to 2 and 4 to 4 across all columns.
            wanted.select(m_model->index(runStart, 0), m_model->index(row - 1, lastColumn));
            // The current row is the first row of the first run, which is row 1 in that example.
            current = current < 0 ? runStart : current;
            runStart = -1;
        }
    }
    // When nothing matches, the first row is selected instead, which is how an empty ID list
    // selects row 0.
    if (current < 0 && rows > 0) {
        current = 0;
        wanted.select(m_model->index(0, 0), m_model->index(0, lastColumn));
    }
    QItemSelectionModel* selection = m_list->selectionModel();
    if (current < 0) {
        selection->clearSelection();
        return;
    }
    selection->select(wanted, QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the current index without disturbing the selection just made.
    selection->setCurrentIndex(m_model->index(current, 0), QItemSelectionModel::NoUpdate);
    m_list->scrollTo(m_model->index(current, 0));
}

// The pane is emptied when there is no single selected record. In list mode, several selected rows
// count as none.
void CCofferlyDesktopView::ShowSelection() {
    const CRecord* record = GetSelectedRecord();
    if (record == nullptr || !m_vaultHeld) {
        m_pane->Clear();
        return;
    }
    const CDatabaseObj& database = m_session.Database();
    // The pane shows fields masked or unmasked according to the Mask button's state.
    m_pane->ShowContent(CDetailPaneContent::Build(*record, database.GetTypes(),
                                                  database.GetGroups(), m_state.unmasked));
}

// Changes made while filling, and the -1 of an emptied box, are ignored. The edit entry is not a
// group, so the box goes back to the current group and editing is asked for instead.
void CCofferlyDesktopView::OnGroupChosen(int index) {
    if (m_fillingGroupBox || !m_vaultHeld || index < 0)
        return;
    const CUID chosen = m_groupEntries.IdAt(index);
    if (chosen == CUID::EditMarker()) {
        SelectGroupEntry();
        emit EditGroupsRequested();
        return;
    }
    m_state.currentGroup = chosen;
    if (m_state.mode == CMainViewState::kList)
        FillList();
    else
        FillMode(nullptr);
    m_pane->Clear();
    emit SelectionChanged();
}

// A section without a column ID (a negative value) does not sort. AfterHeaderClick gives the next
// key for the clicked column.
void CCofferlyDesktopView::OnHeaderClicked(int section) {
    const int columnId = m_model->ColumnIdAt(section);
    if (columnId < 0 || !m_vaultHeld)
        return;
    m_state.sortKey = sortkey::AfterHeaderClick(m_state.sortKey, columnId);
    SortList();
}

// With several rows selected, GetSelectedRecord gives null, so extending a selection counts no
// view and only refreshes the pane.
void CCofferlyDesktopView::OnSelectionChanged(const QItemSelection& selected) {
    const CRecord* record = GetSelectedRecord();
    // A row that became selected counts as one view of its record.
    if (record != nullptr && selected.contains(m_model->index(m_model->RowOf(record), 0))) {
        OnRecordSelected();
        return;
    }
    ShowSelection();
    emit SelectionChanged();
}

// The list model and the pane both follow m_state.unmasked.
void CCofferlyDesktopView::ToggleMask() {
    m_state.unmasked = !m_state.unmasked;
    m_model->SetUnmasked(m_state.unmasked);
    ShowSelection();
}

// The width of a visible pane is kept before it hides and given back when it shows again. The list
// side takes the rest, never below 0.
void CCofferlyDesktopView::ToggleDetails() {
    if (m_state.showDetailPane && m_pane->isVisible())
        m_state.detailPaneWidth = m_pane->width();
    m_state.showDetailPane = !m_state.showDetailPane;
    m_pane->setVisible(m_state.showDetailPane);
    if (m_state.showDetailPane) {
        const int total = m_splitter->width() - m_splitter->handleWidth();
        m_splitter->setSizes(
            {std::max(0, total - m_state.detailPaneWidth), m_state.detailPaneWidth});
    }
    ShowSelection();
    m_modes->currentWidget()->setFocus();
}

// The width is read only from a visible pane with a width, so a hidden pane keeps the last width
// recorded.
void CCofferlyDesktopView::SaveViewState() {
    if (!m_session.Prefs())
        return;
    if (m_state.showDetailPane && m_pane->width() > 0 && m_pane->isVisible())
        m_state.detailPaneWidth = m_pane->width();
    m_state.Save(*m_session.Prefs());
}

// The wildcard and edit-marker IDs are not real types, so they come back as an empty CUID.
CUID CCofferlyDesktopView::CommandTypeID() const {
    CUID type;
    if (m_state.mode == CMainViewState::kPanel) {
        type = m_panel->SelectedType();
    } else if (m_state.mode == CMainViewState::kTree) {
        if (const CTypeItem* item = m_treeModel->TypeAt(m_tree->selectionModel()->currentIndex()))
            type = item->GetID();
    } else {
        type = m_state.currentType;
    }
    return type == CUID::Wildcard() || type == CUID::EditMarker() ? CUID() : type;
}

// Outside list mode this is the single selected record. In list mode it is every selected row's
// record, in row order rather than the order of clicking.
std::vector<CRecord*> CCofferlyDesktopView::SelectedRecords() const {
    std::vector<CRecord*> records;
    if (!m_vaultHeld)
        return records;
    if (m_state.mode != CMainViewState::kList) {
        if (CRecord* record = GetSelectedRecord())
            records.push_back(record);
        return records;
    }
    QModelIndexList rows = m_list->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& row : rows) {
        if (CRecord* record = m_model->RecordAt(row.row()))
            records.push_back(record);
    }
    return records;
}

// A double-click asks for editing only over a record; in the tree, an item without a record does
// nothing.
void CCofferlyDesktopView::ConnectRecordControls() {
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (m_model->RecordAt(index.row()) != nullptr)
            emit EditRecordRequested();
    });
    connect(m_tree, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (m_treeModel->RecordAt(index) != nullptr)
            emit EditRecordRequested();
    });
    QListView* panelRecords = m_panel->RecordView();
    connect(panelRecords, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) {
                if (index.isValid())
                    emit EditRecordRequested();
            });
    connect(m_panel, &CPanelViewCtrl::RecordDroppedOnType, this,
            &CCofferlyDesktopView::RecordDroppedOnType);

    for (QAbstractItemView* control :
         {static_cast<QAbstractItemView*>(m_list), static_cast<QAbstractItemView*>(m_tree),
          static_cast<QAbstractItemView*>(panelRecords)})
        control->setContextMenuPolicy(Qt::CustomContextMenu);
    // The list offers its menu anywhere, even over empty space, and keeps its existing selection.
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        if (m_vaultHeld)
            emit PopupMenuRequested(m_list->viewport()->mapToGlobal(position));
    });
    // Tree and panel offer the menu only over a record, which becomes the selection first.
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        const QModelIndex index = m_tree->indexAt(position);
        if (!m_vaultHeld || m_treeModel->RecordAt(index) == nullptr)
            return;
        m_tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        emit PopupMenuRequested(m_tree->viewport()->mapToGlobal(position));
    });
    connect(panelRecords, &QWidget::customContextMenuRequested, this,
            [this, panelRecords](const QPoint& position) {
                const QModelIndex index = panelRecords->indexAt(position);
                if (!m_vaultHeld || !index.isValid())
                    return;
                panelRecords->selectionModel()->setCurrentIndex(
                    index, QItemSelectionModel::ClearAndSelect);
                emit PopupMenuRequested(panelRecords->viewport()->mapToGlobal(position));
            });
}

// When the list shows the record's type, the model is rebuilt from its current rows plus the new
// one, so the search and group are not applied again.
void CCofferlyDesktopView::AddRecordToView(CRecord& record, bool select) {
    if (m_vaultHeld && m_state.mode == CMainViewState::kList &&
        (m_state.currentType == CUID::Wildcard() || m_state.currentType == record.GetTypeID())) {
        std::vector<CRecord*> rows;
        rows.reserve(static_cast<std::size_t>(m_model->rowCount()) + 1);
        std::vector<CUID> selected;
        for (int row = 0; row < m_model->rowCount(); ++row)
            rows.push_back(m_model->RecordAt(row));
        // The selected IDs are kept, so the old selection comes back when the new record is not to
        // be selected.
        for (const QModelIndex& row : m_list->selectionModel()->selectedRows())
            selected.push_back(m_model->RecordAt(row.row())->GetID());
        rows.push_back(&record);
        m_model->Fill(m_session.Database(), std::move(rows));
        SortList();
        if (select) {
            SelectRecords({record.GetID()});
            m_list->setFocus();
        } else {
            SelectRecords(std::move(selected));
        }
    }
    // The group box is refilled because its entries are built from the records.
    if (m_vaultHeld)
        FillGroupBox();
    // The smart-types manager learns of the record whether or not a vault is held.
    if (std::shared_ptr<CSmartTypesMgr> manager = CSmartTypesMgr::Instance())
        manager->RecordAdded(&record);
}

// In list mode the row is scrolled into view and repainted in place. The model is not refilled, so
// the rows keep their order.
void CCofferlyDesktopView::UpdateRecordInView(CRecord& record) {
    if (m_vaultHeld && m_state.mode == CMainViewState::kList) {
        if (const int row = m_model->RowOf(&record); row >= 0)
            m_list->scrollTo(m_model->index(row, 0));
        m_list->viewport()->update();
    }
    if (m_vaultHeld) {
        ShowSelection();
        FillGroupBox();
    }
    if (std::shared_ptr<CSmartTypesMgr> manager = CSmartTypesMgr::Instance())
        manager->RecordModified(&record);
}

// The given record is added to the list's current selection; in the other modes it becomes the one
// record selected.
void CCofferlyDesktopView::RebuildRecords(const CRecord* select) {
    if (!m_vaultHeld)
        return;
    FillGroupBox();
    if (m_state.mode == CMainViewState::kList) {
        std::vector<CUID> selected;
        for (const QModelIndex& row : m_list->selectionModel()->selectedRows())
            selected.push_back(m_model->RecordAt(row.row())->GetID());
        if (select != nullptr)
            selected.push_back(select->GetID());
        FillList();
        SelectRecords(std::move(selected));
    } else {
        FillMode(select);
    }
    ShowSelection();
}

// Nothing happens when the box is already empty. Otherwise the box is cleared without running
// Refilter, and the records are rebuilt once through RebuildRecords.
void CCofferlyDesktopView::ClearSearch(const CRecord* select) {
    if (m_searchBox->text().isEmpty())
        return;
    {
        const QSignalBlocker blocker(m_searchBox);
        m_searchBox->clear();
    }
    RebuildRecords(select);
}

void CCofferlyDesktopView::SetSortKey(std::uint32_t sortKey) {
    m_state.sortKey = sortKey;
    if (m_vaultHeld)
        SortList();
}

void CCofferlyDesktopView::SelectAllRows() {
    if (!m_vaultHeld || m_state.mode != CMainViewState::kList)
        return;
    m_list->selectAll();
    ShowSelection();
    emit SelectionChanged();
}

// The view of the current mode is scrolled by whole pages of its scroll bar; a negative count
// scrolls up.
void CCofferlyDesktopView::ScrollRecordList(int pages) {
    QAbstractItemView* records = m_list;
    if (m_state.mode == CMainViewState::kTree)
        records = m_tree;
    else if (m_state.mode == CMainViewState::kPanel)
        records = m_panel->RecordView();
    if (!m_vaultHeld || records->model()->rowCount() == 0)
        return;
    QScrollBar* bar = records->verticalScrollBar();
    bar->setValue(bar->value() + pages * bar->pageStep());
}

// The list's row pointers and the panel's type are captured before ReleaseVault empties the
// models, so ShowAfterDeletion can restore where the user was.
void CCofferlyDesktopView::ReleaseForDeletion() {
    m_rowsBeforeDeletion.clear();
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_rowsBeforeDeletion.push_back(m_model->RecordAt(row));
    m_panelTypeBeforeDeletion = m_panel->SelectedType();
    ReleaseVault();
}

// Takes the vault back without RefreshAll. List mode rebuilds from the remembered rows minus the
// deleted ones, panel mode shows the remembered type, and the tree is refilled.
void CCofferlyDesktopView::ShowAfterDeletion() {
    m_vaultHeld = true;
    m_selectionBeforeRelease.clear();
    FillGroupBox();
    switch (m_state.mode) {
    case CMainViewState::kList: {
        // The deleted records stay in the vault, marked; the other rows keep their places.
        int firstGone = -1;
        std::vector<CRecord*> rows;
        for (CRecord* record : m_rowsBeforeDeletion) {
            if (!record->IsDeleted())
                rows.push_back(record);
            else if (firstGone < 0)
                firstGone = static_cast<int>(rows.size());
        }
        m_model->Fill(m_session.Database(), std::move(rows));
        SortList();
        // Example: rows A, B, C and D with B and C deleted give firstGone 1 and the rows A and D,
        // so row 1 is selected after sorting. With nothing deleted, firstGone stays -1 and row 0
        // is selected.
        const int row = std::min(std::max(firstGone, 0), m_model->rowCount() - 1);
        if (const CRecord* next = m_model->RecordAt(row))
            SelectRecords({next->GetID()});
        break;
    }
    case CMainViewState::kPanel:
        FillPanelOfType(m_panelTypeBeforeDeletion, nullptr);
        break;
    default:
        FillTree(nullptr);
        break;
    }
    m_rowsBeforeDeletion.clear();
    ShowSelection();
    emit SelectionChanged();
}

// List mode gives a record only when exactly one row is selected.
CRecord* CCofferlyDesktopView::GetSelectedRecord() const {
    if (!m_vaultHeld)
        return nullptr;
    if (m_state.mode == CMainViewState::kPanel)
        return m_panel->SelectedRecord();
    if (m_state.mode == CMainViewState::kTree)
        return m_treeModel->RecordAt(m_tree->selectionModel()->currentIndex());
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    return rows.size() == 1 ? m_model->RecordAt(rows.front().row()) : nullptr;
}

} // namespace cofferly
