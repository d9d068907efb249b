/*
 * Paints record list cells. A cell whose model data carries CRecordListModel::kIconRole is drawn
 * as the style's item background with the record icon over it. Any other cell is drawn as a single
 * line of text by PaintPlainText, which hands the cells it does not handle back to
 * QStyledItemDelegate::paint. The plain-text path reproduces the style's background, text colour,
 * elision and focus frame.
 */
#include "gui/views/CRecordIconDelegate.h"

#include "gui/views/CIconPainter.h"
#include "gui/views/CRecordListModel.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>

namespace cofferly {

namespace {

QStyle* StyleOf(const QStyleOptionViewItem& option) {
    // Without a widget, the application's style is used.
    return option.widget != nullptr ? option.widget->style() : QApplication::style();
}

// The text colour the style gives an item in this state.
QColor TextColour(const QStyleOptionViewItem& cell) {
    QPalette::ColorGroup group =
        cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    // An enabled item in a window that is not active takes the Inactive colours.
    if (group == QPalette::Normal && !(cell.state & QStyle::State_Active))
        group = QPalette::Inactive;
    return cell.palette.color(group, cell.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                         : QPalette::Text);
}

} // namespace

void CRecordIconDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const QVariant icon = index.data(CRecordListModel::kIconRole);
    // No icon role means this is a text cell.
    if (!icon.isValid()) {
        if (!PaintPlainText(painter, option, index))
            QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell's background and selection first, as for a text cell.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    QStyle* style = StyleOf(option);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, option.widget);
    // The icon is centred over the whole cell; custom icons are shrunk by kCustomIconInset on
    // every side.
    CIconPainter::Paint(*painter, option.rect, static_cast<std::uint16_t>(icon.toUInt()),
                        m_customIcons, kCustomIconInset);
}

bool CRecordIconDelegate::PaintPlainText(QPainter* painter, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // Markers, check boxes, wrapping, right-to-left text and line breaks take the style's way.
    constexpr auto kOtherFeatures = QStyleOptionViewItem::HasCheckIndicator |
                                    QStyleOptionViewItem::HasDecoration |
                                    QStyleOptionViewItem::WrapText;
    // Cells being edited, and any elision other than on the right, are also left to the style.
    if ((cell.features & kOtherFeatures) || cell.direction != Qt::LeftToRight ||
        cell.state & QStyle::State_Editing || cell.textElideMode != Qt::ElideRight ||
        cell.text.contains(QLatin1Char('\n')) || cell.text.contains(QChar::LineSeparator))
        return false;

    QStyle* style = StyleOf(option);
    const QWidget* widget = option.widget;
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, widget);

    // The style's margin on either side of an item's text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = cell.rect.adjusted(margin, 0, -margin, 0);
    painter->save();
    // IntersectClip keeps any clip the caller set while confining the text to the cell.
    painter->setClipRect(cell.rect, Qt::IntersectClip);
    painter->setPen(TextColour(cell));
    QTextOption textOption;
    // ManualWrap keeps the text on one line however long it is.
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(cell.direction);
    textOption.setAlignment(cell.displayAlignment);
    QTextLayout layout(cell.text, cell.font);
    layout.setTextOption(textOption);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // The text is laid out once at the text width to learn whether it fits.
    line.setLineWidth(textRect.width());
    layout.endLayout();
    if (line.naturalTextWidth() <= textRect.width()) {
        qreal top = textRect.top();
        // Vertical alignment is done by hand: in a 24-pixel rectangle, a centred 16-pixel line
        // starts 4 pixels lower, and a bottom-aligned one starts 8 lower.
        if (cell.displayAlignment & Qt::AlignVCenter)
            top += (textRect.height() - line.height()) / 2;
        else if (cell.displayAlignment & Qt::AlignBottom)
            top += textRect.height() - line.height();
        layout.draw(painter, QPointF(textRect.left(), top));
    } else {
        // Text that is too wide is cut to fit, with an ellipsis at the end.
        painter->setFont(cell.font);
        const QString elided =
            QFontMetrics(cell.font).elidedText(cell.text, Qt::ElideRight, textRect.width());
        painter->drawText(textRect, int(cell.displayAlignment) | Qt::TextSingleLine, elided);
    }
    painter->restore();

    // A focused cell gets the style's focus frame over the text.
    if (cell.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Only the QStyleOption base of the cell is copied, since the focus option is a different
        // subclass.
        focus.QStyleOption::operator=(cell);
        focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &cell, widget);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup group =
            cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        // The frame's background is the highlight colour on a selected cell and the window colour
        // otherwise.
        focus.backgroundColor = cell.palette.color(
            group, cell.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    // true tells paint that the cell is drawn and the base class need not run.
    return true;
}

} // namespace cofferly
