#include "gui/views/CCofferlyDesktopView.h"

#include "core/app/CSession.h"
#include "core/model/CShowColumns.h"
#include "core/platform/TextCodec.h"
#include "core/prefs/CAppPrefMgr.h"
#include "core/prefs/SortKey.h"
#include "core/view/CDetailPaneContent.h"
#include "core/view/CRecordListContent.h"
#include "gui/views/CCofferlyDetailView.h"
#include "gui/views/CIconPainter.h"
#include "gui/views/CRecordListCtrl.h"
#include "gui/views/CRecordListModel.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace cofferly {

namespace {

constexpr int kMinimumListFontPixels = 15;

QString FromCp1252(const std::string& text) {
    return QString::fromStdString(Cp1252ToUtf8(text));
}

// The stored colour is 0x00BBGGRR.
QColor RowColor(std::uint32_t stored) {
    return QColor(static_cast<int>(stored & 0xFF), static_cast<int>((stored >> 8) & 0xFF),
                  static_cast<int>((stored >> 16) & 0xFF));
}

// The system's general font with its character height raised to 15 pixels when it is 14 or
// less, then the user's stored font description read over it.
QFont ListFont(CSession& session, int pixelsPerInch) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (QFontInfo(font).pixelSize() <= kMinimumListFontPixels - 1)
        font.setPixelSize(kMinimumListFontPixels);

    const std::shared_ptr<CAppPrefMgr>& prefs = session.Prefs();
    if (!prefs || session.CurrentUser() == nullptr)
        return font;
    FontDescription description;
    description.height = -QFontInfo(font).pixelSize();
    description.weight = font.weight();
    description.italic = font.italic() ? 1 : 0;
    description.faceName = Utf8ToCp1252(font.family().toStdString());
    std::vector<std::string> installed;
    for (const QString& family : QFontDatabase::families())
        installed.push_back(Utf8ToCp1252(family.toStdString()));
    if (prefs->LoadFont(session.CurrentUser(), description, pixelsPerInch, installed) != 1)
        return font;

    if (description.height != 0)
        font.setPixelSize(std::abs(description.height));
    // Stored weights use the same 100 to 900 scale as Qt's; 0 means the default.
    if (description.weight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::clamp(description.weight, 100, 900)));
    font.setItalic(description.italic != 0);
    font.setUnderline(description.underline != 0);
    font.setStrikeOut(description.strikeOut != 0);
    if (!description.faceName.empty())
        font.setFamily(FromCp1252(description.faceName));
    return font;
}

} // namespace

CCofferlyDesktopView::CCofferlyDesktopView(CSession& session, QWidget* parent)
    : QWidget(parent), m_session(session), m_locale(CaptureLocale()) {
    if (session.Prefs())
        m_state = CMainViewState::FromPreferences(*session.Prefs());
    // Only list mode exists so far; a stored panel or tree view opens the list too.
    m_state.mode = CMainViewState::kList;

    m_groupBox = new QComboBox(this);
    m_groupBox->setObjectName(QStringLiteral("groupBox"));
    m_groupBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_searchBox = new QLineEdit(this);
    m_searchBox->setObjectName(QStringLiteral("searchBox"));
    m_searchBox->setPlaceholderText(QStringLiteral(" Search"));

    m_list = new CRecordListCtrl(session.CustomIcons());
    m_model = m_list->Model();
    QHeaderView* header = m_list->horizontalHeader();
    connect(header, &QHeaderView::sectionClicked, this, &CCofferlyDesktopView::OnHeaderClicked);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) { OnSelectionChanged(selected); });

    m_pane = new CCofferlyDetailView(session.CustomIcons());
    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->addWidget(m_list);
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

    ApplyListFont();
    RefreshAll();
}

CCofferlyDesktopView::~CCofferlyDesktopView() = default;

void CCofferlyDesktopView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The splitter shares out sizes in proportion until it has its own width, so the stored
    // pane width is applied once the view is first laid out.
    if (m_paneWidthApplied)
        return;
    m_paneWidthApplied = true;
    const int total = m_splitter->width() - m_splitter->handleWidth();
    const int pane = std::clamp(m_state.detailPaneWidth, m_pane->minimumWidth(),
                                std::max(m_pane->minimumWidth(), total / 2));
    m_splitter->setSizes({total - pane, pane});
}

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
    };
    for (const auto& button : buttons) {
        QAction* action = m_buttons->addAction(CIconPainter::ViewIcon(button.picture),
                                               QString::fromLatin1(button.tip));
        action->setToolTip(QString::fromLatin1(button.tip));
        connect(action, &QAction::triggered, this, button.slot);
        m_buttons->widgetForAction(action)->setObjectName(QString::fromLatin1(button.objectName));
        *button.action = action;
    }
}

void CCofferlyDesktopView::ApplyListFont() {
    m_list->SetListFont(ListFont(m_session, logicalDpiY()));
    if (m_session.Prefs())
        m_model->SetRowColor(RowColor(m_session.Prefs()->GetRowColor()));
}

void CCofferlyDesktopView::RefreshAll() {
    const CDatabaseObj& database = m_session.Database();
    m_vaultHeld = true;
    m_state.CheckIDs(database.GetTypes(), database.GetGroups());
    FillGroupBox();
    ApplyColumns();
    FillList();
    SelectRecords(std::move(m_selectionBeforeRelease));
    m_selectionBeforeRelease.clear();
    ShowSelection();
}

void CCofferlyDesktopView::ReleaseVault() {
    m_selectionBeforeRelease.clear();
    for (const QModelIndex& row : m_list->selectionModel()->selectedRows()) {
        if (const CRecord* record = m_model->RecordAt(row.row()))
            m_selectionBeforeRelease.push_back(record->GetID());
    }
    m_vaultHeld = false;
    m_model->Release();
    m_pane->Clear();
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
    m_state.currentGroup = m_groupEntries.Resolve(m_state.currentGroup);
    SelectGroupEntry();
}

void CCofferlyDesktopView::SelectGroupEntry() {
    m_fillingGroupBox = true;
    m_groupBox->setCurrentIndex(std::max(0, m_groupEntries.IndexOf(m_state.currentGroup)));
    m_fillingGroupBox = false;
}

void CCofferlyDesktopView::ApplyColumns() {
    const CTypesList& types = m_session.Database().GetTypes();
    static const CShowColumns kDefaultColumns;
    const CShowColumns& userColumns =
        m_session.Prefs() ? m_session.Prefs()->GetUserColumns() : kDefaultColumns;
    const CShowColumns& columns =
        CRecordListContent::ColumnsFor(m_state.currentType, types, userColumns);
    std::vector<int> ids = CRecordListContent::VisibleColumns(columns);
    QStringList headers;
    for (const int id : ids)
        headers.append(FromCp1252(CRecordListContent::HeaderText(id, m_state.currentType, types)));
    m_model->SetColumns(ids, headers);
    QHeaderView* header = m_list->horizontalHeader();
    for (std::size_t section = 0; section < ids.size(); ++section)
        header->resizeSection(static_cast<int>(section), columns.GetWidth(ids[section]));
}

void CCofferlyDesktopView::FillList() {
    m_model->Fill(m_session.Database(), m_state.currentType, m_state.currentGroup);
    SortList();
}

void CCofferlyDesktopView::SortList() {
    m_model->SortByKey(m_state.sortKey, m_locale);
    const int section = m_model->ColumnOf(sortkey::Column(m_state.sortKey));
    m_list->horizontalHeader()->setSortIndicator(
        section, sortkey::IsAscending(m_state.sortKey) ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void CCofferlyDesktopView::SelectRecords(std::vector<CUID> recordIDs) {
    const auto byBytes = [](const CUID& a, const CUID& b) { return a.Bytes() < b.Bytes(); };
    std::sort(recordIDs.begin(), recordIDs.end(), byBytes);
    // One pass over the rows, selecting runs of neighbouring rows as one range each, so a
    // selection of every row costs no more than the rows themselves.
    QItemSelection wanted;
    const int lastColumn = m_model->columnCount() - 1;
    int current = -1;
    int runStart = -1;
    const int rows = m_model->rowCount();
    for (int row = 0; row <= rows; ++row) {
        const CRecord* record = row < rows ? m_model->RecordAt(row) : nullptr;
        const bool keep =
            record != nullptr && !record->GetID().IsNull() &&
            std::binary_search(recordIDs.begin(), recordIDs.end(), record->GetID(), byBytes);
        if (keep && runStart < 0)
            runStart = row;
        if (!keep && runStart >= 0) {
            wanted.select(m_model->index(runStart, 0), m_model->index(row - 1, lastColumn));
            current = current < 0 ? runStart : current;
            runStart = -1;
        }
    }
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
    selection->setCurrentIndex(m_model->index(current, 0), QItemSelectionModel::NoUpdate);
    m_list->scrollTo(m_model->index(current, 0));
}

void CCofferlyDesktopView::ShowSelection() {
    const CRecord* record = GetSelectedRecord();
    if (record == nullptr || !m_vaultHeld) {
        m_pane->Clear();
        return;
    }
    const CDatabaseObj& database = m_session.Database();
    m_pane->ShowContent(CDetailPaneContent::Build(*record, database.GetTypes(),
                                                  database.GetGroups(), m_state.unmasked));
}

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
    FillList();
    m_pane->Clear();
    emit SelectionChanged();
}

void CCofferlyDesktopView::OnHeaderClicked(int section) {
    const int columnId = m_model->ColumnIdAt(section);
    if (columnId < 0 || !m_vaultHeld)
        return;
    m_state.sortKey = sortkey::AfterHeaderClick(m_state.sortKey, columnId);
    SortList();
}

void CCofferlyDesktopView::OnSelectionChanged(const QItemSelection& selected) {
    CRecord* record = GetSelectedRecord();
    // A row that became selected counts as one view of its record.
    if (record != nullptr && selected.contains(m_model->index(m_model->RowOf(record), 0)))
        m_session.Database().IncrementViewCount(record);
    ShowSelection();
    emit SelectionChanged();
}

void CCofferlyDesktopView::ToggleMask() {
    m_state.unmasked = !m_state.unmasked;
    m_model->SetUnmasked(m_state.unmasked);
    ShowSelection();
}

void CCofferlyDesktopView::ToggleDetails() {
    m_state.showDetailPane = !m_state.showDetailPane;
    m_pane->setVisible(m_state.showDetailPane);
    ShowSelection();
    m_list->setFocus();
}

void CCofferlyDesktopView::SaveViewState() {
    if (!m_session.Prefs())
        return;
    if (m_state.showDetailPane && m_pane->width() > 0 && m_pane->isVisible())
        m_state.detailPaneWidth = m_pane->width();
    m_state.Save(*m_session.Prefs());
}

CRecord* CCofferlyDesktopView::GetSelectedRecord() const {
    if (!m_vaultHeld)
        return nullptr;
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    return rows.size() == 1 ? m_model->RecordAt(rows.front().row()) : nullptr;
}

} // namespace cofferly
