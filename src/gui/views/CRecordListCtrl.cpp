/*
 * Sets up the list-mode record table. It owns its record list model and the icon delegate, both
 * parented to the view so Qt deletes them with it. The font setter keeps the view, the model's
 * font role and the fixed row height in step.
 */
#include "gui/views/CRecordListCtrl.h"

#include "core/model/CShowColumns.h"
#include "gui/views/CRecordIconDelegate.h"
#include "gui/views/CRecordListModel.h"

#include <QHeaderView>

namespace cofferly {

namespace {

constexpr int kRowPadding = 6;

} // namespace

CRecordListCtrl::CRecordListCtrl(const CCustomIconResList& customIcons, QWidget* parent)
    : QTableView(parent), m_model(new CRecordListModel(this)) {
    setObjectName(QStringLiteral("recordList"));
    setModel(m_model);
    // The delegate keeps a reference to the custom icons, so they must outlive this view.
    setItemDelegate(new CRecordIconDelegate(customIcons, this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setShowGrid(false);
    setWordWrap(false);
    verticalHeader()->hide();
    // Fixed row heights keep a list of 100,000 rows from measuring every row.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setHighlightSections(false);
    header->setMinimumSectionSize(CShowColumns::kMinWidth);
    header->setStretchLastSection(false);
}

void CRecordListCtrl::SetListFont(const QFont& font) {
    setFont(font);
    m_model->SetListFont(font);
    // Rows are fixed-height, so the height is set here. For example, a font 15 pixels high gives
    // rows of 21 pixels. The model gets the same font so that its FontRole answer matches the
    // view.
    verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + kRowPadding);
}

} // namespace cofferly
