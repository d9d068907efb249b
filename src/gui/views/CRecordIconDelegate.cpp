#include "gui/views/CRecordIconDelegate.h"

#include "gui/views/CIconPainter.h"
#include "gui/views/CRecordListModel.h"

#include <QApplication>
#include <QPainter>

namespace cofferly {

void CRecordIconDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const QVariant icon = index.data(CRecordListModel::kIconRole);
    if (!icon.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell's background and selection first, as for a text cell.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, widget);
    CIconPainter::Paint(*painter, option.rect, static_cast<std::uint16_t>(icon.toUInt()),
                        m_customIcons, kCustomIconInset);
}

} // namespace cofferly
