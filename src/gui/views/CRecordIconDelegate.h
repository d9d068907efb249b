#pragma once

#include <QStyledItemDelegate>

namespace cofferly {

class CCustomIconResList;

// Draws the record list's cells. The icon column goes through the icon painter (custom icons 4
// pixels inside the cell). A plain one-line text cell is drawn as the style draws it, but with its
// text shaped once: the style works the text's layout out three times per cell (size, elision,
// drawing), which made a repaint of a full list slower than a frame. Every other cell is drawn
// as usual.
class CRecordIconDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kCustomIconInset = 4;

    // The icons must outlive the delegate.
    CRecordIconDelegate(const CCustomIconResList& customIcons, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), m_customIcons(customIcons) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    // False, having drawn nothing, for a cell the short way does not cover.
    bool PaintPlainText(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const;

    const CCustomIconResList& m_customIcons;
};

} // namespace cofferly
