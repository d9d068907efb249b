#pragma once

#include <QStyledItemDelegate>

namespace cofferly {

class CCustomIconResList;

// Draws the record list's icon column with the icon painter (custom icons 4 pixels inside the
// cell); every other cell is drawn as usual.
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
    const CCustomIconResList& m_customIcons;
};

} // namespace cofferly
