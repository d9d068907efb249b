/*
 * A two-level tree model. Top-level rows are branches, one per entry of m_branches, each with a
 * type and a label; their children are that branch's records. An index's internal id carries the
 * level: 0 marks a branch row, and n + 1 marks a record in branch n. Fill and Release replace the
 * whole branch list through a model reset. Icons come from the shared CRecordIcons cache, which
 * paints each icon number once for the tree and the panels.
 */
#include "gui/views/CRecordTreeModel.h"

#include "core/model/CRecord.h"
#include "core/model/CTypeItem.h"
#include "core/platform/TextCodec.h"

namespace cofferly {

// The icon cache is held by reference and must outlive the model.
CRecordTreeModel::CRecordTreeModel(CRecordIcons& icons, QObject* parent)
    : QAbstractItemModel(parent), m_icons(icons) {}

void CRecordTreeModel::Fill(std::vector<CPanelContent::Branch> branches) {
    beginResetModel();
    m_branches = std::move(branches);
    endResetModel();
}

void CRecordTreeModel::Release() {
    beginResetModel();
    m_branches.clear();
    endResetModel();
}

CRecord* CRecordTreeModel::RecordAt(const QModelIndex& index) const {
    // Branch rows (internal id 0) hold no record.
    if (!index.isValid() || index.internalId() == 0)
        return nullptr;
    const auto& records = m_branches[index.internalId() - 1].records;
    return records[static_cast<std::size_t>(index.row())];
}

const CTypeItem* CRecordTreeModel::TypeAt(const QModelIndex& index) const {
    if (!index.isValid())
        return nullptr;
    // A branch row's own row is its branch; a record row finds its branch from the internal id.
    // For example, internal id 3 gives branch 2.
    const std::size_t branch =
        index.internalId() == 0 ? static_cast<std::size_t>(index.row()) : index.internalId() - 1;
    return branch < m_branches.size() ? m_branches[branch].type : nullptr;
}

QModelIndex CRecordTreeModel::IndexOf(const CRecord* record) const {
    // Linear search that returns the first position found, or an invalid index when the record is
    // in no branch.
    for (std::size_t branch = 0; branch < m_branches.size(); ++branch) {
        const auto& records = m_branches[branch].records;
        for (std::size_t row = 0; row < records.size(); ++row) {
            if (records[row] == record)
                return createIndex(static_cast<int>(row), 0, quintptr(branch + 1));
        }
    }
    return {};
}

QModelIndex CRecordTreeModel::index(int row, int column, const QModelIndex& parent) const {
    // The tree has a single column.
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < static_cast<int>(m_branches.size()) ? createIndex(row, 0, quintptr(0))
                                                         : QModelIndex();
    // Record rows have no children.
    if (parent.internalId() != 0)
        return {};
    const auto& records = m_branches[static_cast<std::size_t>(parent.row())].records;
    // Children of branch row 1 get internal id 2, which parent() and RecordAt turn back into
    // branch 1.
    return row < static_cast<int>(records.size()) ? createIndex(row, 0, quintptr(parent.row() + 1))
                                                  : QModelIndex();
}

QModelIndex CRecordTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == 0)
        return {};
    // A record's parent is the branch row given by its internal id minus one.
    return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr(0));
}

int CRecordTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return static_cast<int>(m_branches.size());
    if (parent.internalId() != 0)
        return 0;
    return static_cast<int>(m_branches[static_cast<std::size_t>(parent.row())].records.size());
}

int CRecordTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant CRecordTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const CRecord* record = RecordAt(index);
    // The branch is looked up only for branch rows; record rows use the record.
    const CPanelContent::Branch* branch =
        record == nullptr ? &m_branches[static_cast<std::size_t>(index.row())] : nullptr;
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(
            Cp1252ToUtf8(record ? CPanelContent::RecordLabel(*record) : branch->label));
    case Qt::DecorationRole:
        // Records show their own icon number, and branches show their type's icon.
        return m_icons.Icon(record ? record->GetIcon() : branch->type->GetIcon());
    case Qt::BackgroundRole:
        return m_rowColor;
    default:
        return {};
    }
}

} // namespace cofferly
