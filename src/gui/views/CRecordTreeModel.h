#pragma once

#include "core/view/CPanelContent.h"
#include "gui/views/CRecordIcons.h"

#include <QAbstractItemModel>
#include <QColor>

#include <vector>

namespace cofferly {

class CRecord;
class CTypeItem;

// Tree mode: one top item per type with its records as children. Labels are worked out when
// the view asks for them. Holds record pointers only between Fill and Release, like the list.
class CRecordTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit CRecordTreeModel(CRecordIcons& icons, QObject* parent = nullptr);

    void Fill(std::vector<CPanelContent::Branch> branches);
    void Release();
    void SetRowColor(const QColor& color) { m_rowColor = color; }

    // The record of a child item; none for a top item.
    CRecord* RecordAt(const QModelIndex& index) const;
    QModelIndex IndexOf(const CRecord* record) const;
    // The type of a top item, or of a child's top item; null when the index is none.
    const CTypeItem* TypeAt(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    // A top item's internal id is 0; a child's is its branch's row plus one.
    std::vector<CPanelContent::Branch> m_branches;
    CRecordIcons& m_icons;
    QColor m_rowColor = Qt::white;
};

} // namespace cofferly
