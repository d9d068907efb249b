#include "gui/views/CPanelRecordModel.h"

#include "core/model/CRecord.h"
#include "core/platform/TextCodec.h"
#include "core/view/CPanelContent.h"

#include <algorithm>

namespace cofferly {

CPanelRecordModel::CPanelRecordModel(CRecordIcons& icons, QObject* parent)
    : QAbstractListModel(parent), m_icons(icons) {}

void CPanelRecordModel::Fill(std::vector<CRecord*> records) {
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
}

CRecord* CPanelRecordModel::RecordAt(int row) const {
    return row >= 0 && row < rowCount() ? m_records[static_cast<std::size_t>(row)] : nullptr;
}

int CPanelRecordModel::RowOf(const CRecord* record) const {
    const auto found = std::find(m_records.begin(), m_records.end(), record);
    return found == m_records.end() ? -1 : static_cast<int>(found - m_records.begin());
}

int CPanelRecordModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_records.size());
}

QVariant CPanelRecordModel::data(const QModelIndex& index, int role) const {
    const CRecord* record = RecordAt(index.row());
    if (record == nullptr)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(Cp1252ToUtf8(CPanelContent::RecordLabel(*record)));
    case Qt::DecorationRole:
        return m_icons.Icon(record->GetIcon());
    case Qt::BackgroundRole:
        return m_rowColor;
    default:
        return {};
    }
}

QVariant CPanelRecordModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section == 0)
        return QStringLiteral("Description");
    return {};
}

} // namespace cofferly
