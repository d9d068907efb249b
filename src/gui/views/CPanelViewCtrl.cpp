/*
 * Lays out panel mode as a vertical splitter, with the type list above a collapsible smart list,
 * set beside the record list in a horizontal splitter. The Fill methods rebuild each list with
 * m_filling set, so the selection changes they cause are not reported; only user choices emit
 * TypeChosen, SmartRowChosen and RecordSelected. m_smartRow decides which list supplies the
 * records. A type choice resets it to -1, a smart-row click sets it, and both FillTypes and
 * SelectedType honour it. Dropping a record row on a type row is reported later as
 * RecordDroppedOnType.
 */
#include "gui/views/CPanelViewCtrl.h"

#include "core/model/CTypeItem.h"
#include "core/platform/TextCodec.h"
#include "gui/views/CPanelRecordModel.h"
#include "gui/views/CRecordIcons.h"

#include <QDragMoveEvent>
#include <QHBoxLayout>
#include <QListView>
#include <QListWidget>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace cofferly {

namespace {

// The starting width in pixels of the type lists and of the record list.
constexpr int kListWidth = 200;

QString FromCp1252(const std::string& text) {
    return QString::fromStdString(Cp1252ToUtf8(text));
}

// The type list takes record rows dropped on a type row; anywhere else the drag shows that it
// cannot drop.
class CPanelTypeList : public QListWidget {
public:
    using DropHandler = std::function<bool(int row, const QMimeData* data)>;

    explicit CPanelTypeList(DropHandler onDrop) : m_onDrop(std::move(onDrop)) {
        setAcceptDrops(true);
        setDragDropMode(QAbstractItemView::DropOnly);
        // Drops land on a row, never between rows.
        setDragDropOverwriteMode(true);
        setDropIndicatorShown(true);
    }

protected:
    QStringList mimeTypes() const override {
        return {QString::fromLatin1(CPanelRecordModel::kRecordMimeType)};
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        // The base class decides acceptance first; the event is then refused wherever no row lies
        // under the pointer.
        QListWidget::dragMoveEvent(event);
        if (!indexAt(event->position().toPoint()).isValid())
            event->ignore();
    }
    bool dropMimeData(int index, const QMimeData* data, Qt::DropAction) override {
        // Indexes outside the rows are refused before the handler sees them; a false result from
        // the handler refuses the drop.
        return index >= 0 && index < count() && m_onDrop(index, data);
    }

private:
    DropHandler m_onDrop;
};

} // namespace

CPanelViewCtrl::CPanelViewCtrl(CRecordIcons& icons, QWidget* parent)
    : QWidget(parent), m_icons(icons) {
    setObjectName(QStringLiteral("panelView"));
    m_types = new CPanelTypeList([this](int row, const QMimeData* data) {
        // The drag must name a record in this panel's record list, and the row must have a stored
        // type id.
        CRecord* record = m_recordModel->RecordOf(data);
        if (record == nullptr || row >= static_cast<int>(m_typeIDs.size()))
            return false;
        const CUID type = m_typeIDs[static_cast<std::size_t>(row)];
        // The view may refill the lists; that waits until the drag has ended.
        QMetaObject::invokeMethod(
            this, [this, record, type] { emit RecordDroppedOnType(record, type); },
            Qt::QueuedConnection);
        // Returning true accepts the drop at once, while the signal follows once the drag has
        // ended.
        return true;
    });
    m_types->setObjectName(QStringLiteral("panelTypeList"));
    m_smart = new QListWidget;
    m_smart->setObjectName(QStringLiteral("panelSmartList"));
    m_records = new QListView;
    m_records->setObjectName(QStringLiteral("panelRecordList"));
    // The model is a child of the list view and is destroyed with it.
    m_recordModel = new CPanelRecordModel(icons, m_records);
    m_records->setModel(m_recordModel);
    m_records->setUniformItemSizes(true);
    m_records->setSelectionMode(QAbstractItemView::SingleSelection);
    m_records->setDragEnabled(true);
    m_records->setDragDropMode(QAbstractItemView::DragOnly);
    // The record list only starts drags, and they are moves.
    m_records->setDefaultDropAction(Qt::MoveAction);

    // The smart list's heading collapses the list, giving its room to the types, and expands it
    // again to the height it had.
    auto* smartHeader = new QToolButton;
    smartHeader->setObjectName(QStringLiteral("smartTypesHeader"));
    smartHeader->setText(QStringLiteral("Smart Types"));
    smartHeader->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    smartHeader->setArrowType(Qt::DownArrow);
    smartHeader->setAutoRaise(true);
    smartHeader->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* smartBox = new QWidget;
    auto* smartLayout = new QVBoxLayout(smartBox);
    smartLayout->setContentsMargins(0, 0, 0, 0);
    smartLayout->setSpacing(0);
    smartLayout->addWidget(smartHeader);
    smartLayout->addWidget(m_smart, 1);
    smartLayout->addStretch(0);

    auto* left = new QSplitter(Qt::Vertical);
    left->addWidget(m_types);
    left->addWidget(smartBox);
    connect(smartHeader, &QToolButton::clicked, this, [this, left, smartHeader] {
        // The smart list's visibility tells which way this click goes.
        const bool collapse = m_smart->isVisible();
        const QList<int> sizes = left->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        if (collapse) {
            // Collapsing saves the smart list's height and leaves only the heading's height: sizes
            // 300 and 100 with a 24-pixel heading become 376 and 24, and expanding restores 300
            // and 100.
            m_smartHeight = sizes.value(1);
            left->setSizes(
                {total - smartHeader->sizeHint().height(), smartHeader->sizeHint().height()});
        } else {
            left->setSizes({total - m_smartHeight, m_smartHeight});
        }
        m_smart->setVisible(!collapse);
        smartHeader->setArrowType(collapse ? Qt::RightArrow : Qt::DownArrow);
    });
    // When the splitter grows, the types get three parts of the extra height for each part the
    // smart box gets.
    left->setStretchFactor(0, 3);
    left->setStretchFactor(1, 1);
    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->setObjectName(QStringLiteral("panelSplitter"));
    m_splitter->addWidget(left);
    m_splitter->addWidget(m_records);
    m_splitter->setChildrenCollapsible(false);
    // The type lists keep their width; the records take the room the window gives.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    // These are starting widths set before the window lays out; the stretch factors then give the
    // record list every extra pixel.
    left->resize(kListWidth, left->height());
    m_splitter->setSizes({kListWidth, kListWidth});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    connect(m_types, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 arrives when the list is cleared, and refills are not user choices.
        if (m_filling || row < 0)
            return;
        // Choosing a type ends any smart-row choice, so the records now come from the type.
        m_smartRow = -1;
        m_smart->clearSelection();
        emit TypeChosen();
    });
    connect(m_smart, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (m_filling)
            return;
        m_smartRow = m_smart->row(item);
        // This clears only the selection; the type list's current row stays, which is why
        // SelectedType checks m_smartRow.
        m_types->clearSelection();
        emit SmartRowChosen();
    });
    connect(m_records->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_filling)
            emit RecordSelected();
    });
}

void CPanelViewCtrl::FillTypes(const std::vector<CPanelContent::TypeRow>& rows,
                               const CUID& selectType) {
    m_filling = true;
    m_types->clear();
    m_typeIDs.clear();
    // The first row is the fallback; a row whose id matches selectType replaces it, and among
    // several matches the last one wins.
    int select = rows.empty() ? -1 : 0;
    for (const CPanelContent::TypeRow& row : rows) {
        if (row.type->GetID() == selectType)
            select = static_cast<int>(m_typeIDs.size());
        auto* item = new QListWidgetItem(m_icons.Icon(row.type->GetIcon()), FromCp1252(row.label));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDropEnabled);
        m_types->addItem(item);
        m_typeIDs.push_back(row.type->GetID());
    }
    // While a smart row is chosen, no type row is made current, which keeps the smart row as the
    // source.
    if (m_smartRow < 0)
        m_types->setCurrentRow(select);
    m_filling = false;
}

void CPanelViewCtrl::FillSmartRows(const std::vector<std::string>& labels) {
    m_filling = true;
    m_smart->clear();
    for (const std::string& label : labels)
        m_smart->addItem(FromCp1252(label));
    // The chosen smart row is selected again after the labels are replaced.
    if (m_smartRow >= 0)
        m_smart->setCurrentRow(m_smartRow);
    m_filling = false;
}

void CPanelViewCtrl::FillRecords(std::vector<CRecord*> records, const CRecord* select) {
    m_filling = true;
    m_recordModel->Fill(std::move(records));
    const int row = m_recordModel->RowOf(select);
    // The flag is cleared here because SelectRecordRow sets and clears it itself.
    m_filling = false;
    // A record that is missing from the list, or a null select, selects row 0; an empty list
    // selects nothing.
    SelectRecordRow(row >= 0 ? row : 0);
}

void CPanelViewCtrl::SelectRecordRow(int row) {
    m_filling = true;
    // Row 0 in an empty model fails this test, leaving nothing selected.
    if (row < m_recordModel->rowCount()) {
        const QModelIndex index = m_recordModel->index(row);
        // ClearAndSelect makes this row current and the only selected row.
        m_records->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        m_records->scrollTo(index);
    }
    m_filling = false;
}

void CPanelViewCtrl::Release() {
    m_filling = true;
    // The record pointers are dropped first, so none stays in the model once the panel is
    // released.
    m_recordModel->Release();
    m_types->clear();
    m_typeIDs.clear();
    m_smart->clear();
    m_filling = false;
}

void CPanelViewCtrl::SetRowColor(const QColor& color) {
    m_recordModel->SetRowColor(color);
    for (QListWidget* list : {m_types, m_smart}) {
        QPalette palette = list->palette();
        // The list widgets take the colour through their palettes' Base role, and the record list
        // takes it through the model's background role.
        palette.setColor(QPalette::Base, color);
        list->setPalette(palette);
    }
    // The model emits no change for the new colour, so the record list is repainted here.
    m_records->viewport()->update();
}

void CPanelViewCtrl::SetListFont(const QFont& font) {
    for (QWidget* list : {static_cast<QWidget*>(m_types), static_cast<QWidget*>(m_smart),
                          static_cast<QWidget*>(m_records)})
        list->setFont(font);
}

CUID CPanelViewCtrl::SelectedType() const {
    const int row = m_types->currentRow();
    // With a smart row chosen, no type filters the records, so the wildcard comes back even if a
    // type row is still current.
    if (m_smartRow >= 0 || row < 0 || row >= static_cast<int>(m_typeIDs.size()))
        return CUID::Wildcard();
    return m_typeIDs[static_cast<std::size_t>(row)];
}

CRecord* CPanelViewCtrl::SelectedRecord() const {
    const QModelIndexList rows = m_records->selectionModel()->selectedRows();
    // Anything other than exactly one selected row gives nullptr.
    return rows.size() == 1 ? m_recordModel->RecordAt(rows.front().row()) : nullptr;
}

} // namespace cofferly
