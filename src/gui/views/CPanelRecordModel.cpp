/*
 * A single-column list model over a vector of record pointers that the panel fills and clears.
 * Each row shows its record's label and icon on a shared background colour, and each row can be
 * dragged. The drag data carries the record's id as text, which RecordOf turns back into one of
 * the current rows.
 */
#include "gui/views/CPanelRecordModel.h"

#include "core/model/CRecord.h"
#include "core/platform/TextCodec.h"
#include "core/view/CPanelContent.h"

#include <QMimeData>

#include <algorithm>

namespace cofferly {

CPanelRecordModel::CPanelRecordModel(CRecordIcons& icons, QObject* parent)
    : QAbstractListModel(parent), m_icons(icons) {}

void CPanelRecordModel::Fill(std::vector<CRecord*> records) {
    // The reset brackets tell attached views to drop their indexes, which point into the old
    // vector.
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
}

CRecord* CPanelRecordModel::RecordAt(int row) const {
    // Out-of-range rows, including -1 from an invalid index, give nullptr, which data and flags
    // treat as no row.
    return row >= 0 && row < rowCount() ? m_records[static_cast<std::size_t>(row)] : nullptr;
}

int CPanelRecordModel::RowOf(const CRecord* record) const {
    const auto found = std::find(m_records.begin(), m_records.end(), record);
    // Returns -1 when the record is not listed, including for a null record.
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
        // Every row gets the same colour; changing it does not signal the views, so the caller
        // repaints them.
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

Qt::ItemFlags CPanelRecordModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractListModel::flags(index);
    if (RecordAt(index.row()) != nullptr)
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

QStringList CPanelRecordModel::mimeTypes() const {
    return {QString::fromLatin1(kRecordMimeType)};
}

QMimeData* CPanelRecordModel::mimeData(const QModelIndexList& indexes) const {
    // A single-selection view drags one row, so only the first index is used.
    const CRecord* record = indexes.isEmpty() ? nullptr : RecordAt(indexes.front().row());
    if (record == nullptr)
        return nullptr;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kRecordMimeType),
                  QByteArray::fromStdString(record->GetID().ToText()));
    return data;
}

CRecord* CPanelRecordModel::RecordOf(const QMimeData* data) const {
    if (data == nullptr || !data->hasFormat(QString::fromLatin1(kRecordMimeType)))
        return nullptr;
    bool ok = false;
    const CUID id =
        CUID::FromText(data->data(QString::fromLatin1(kRecordMimeType)).toStdString(), &ok);
    // Text that fails to parse, or that names a null id, is refused.
    if (!ok || id.IsNull())
        return nullptr;
    // Only rows now in the model match, so an id from another list, or a record released since the
    // drag began, gives nullptr.
    const auto found = std::find_if(m_records.begin(), m_records.end(),
                                    [&id](const CRecord* record) { return record->GetID() == id; });
    return found == m_records.end() ? nullptr : *found;
}

} // namespace cofferly
