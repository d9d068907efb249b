/*
 * A table model that computes each cell on request from the rows in m_rows and the cell rules in
 * m_content. Fill builds both from the vault's type and group lists and the records; Release drops
 * them; SetColumns picks which column ids show. Every change goes through a model reset, except
 * sorting, which moves persistent indexes, and unmasking, which reports all cells changed. Until
 * the first Fill, and after Release, data answers nothing.
 */
#include "gui/views/CRecordListModel.h"

#include "core/model/CDatabaseObj.h"
#include "core/platform/TextCodec.h"
#include "gui/views/CIconPainter.h"

namespace cofferly {

CRecordListModel::CRecordListModel(QObject* parent)
    : QAbstractTableModel(parent), m_noteIcon(CIconPainter::ViewIcon("markers/note")),
      m_attachmentIcon(CIconPainter::ViewIcon("markers/attachment")) {}

void CRecordListModel::Fill(const CDatabaseObj& database, const CUID& typeFilter,
                            const CUID& groupFilter) {
    beginResetModel();
    m_database = &database;
    // emplace replaces any content from an earlier Fill.
    m_content.emplace(database.GetTypes(), database.GetGroups());
    m_rows.Fill(database.GetRecords(), typeFilter, groupFilter);
    endResetModel();
}

void CRecordListModel::Fill(const CDatabaseObj& database, std::vector<CRecord*> records) {
    beginResetModel();
    m_database = &database;
    m_content.emplace(database.GetTypes(), database.GetGroups());
    m_rows.Fill(std::move(records));
    endResetModel();
}

void CRecordListModel::Release() {
    beginResetModel();
    // Rows, content and the vault pointer are cleared between the reset signals, so attached views
    // have dropped their indexes before these pointers go.
    m_rows.Release();
    m_content.reset();
    m_database = nullptr;
    endResetModel();
}

void CRecordListModel::SetColumns(std::vector<int> columnIds, QStringList headers) {
    beginResetModel();
    m_columnIds = std::move(columnIds);
    m_headers = std::move(headers);
    endResetModel();
}

void CRecordListModel::SortByKey(std::uint32_t sortKey, const LocaleInfo& locale) {
    if (m_database == nullptr)
        return;
    // The signal comes before the sort so that views can record their persistent indexes
    // (selection, current cell) against the old order.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const std::vector<std::size_t> newRowOf =
        m_rows.Sort(sortKey, locale, m_database->GetTypes(), m_database->GetGroups());
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        // newRowOf is indexed by old row and gives the new row. For example, if the record at row
        // 3 sorts first, an index at (3, 2) becomes (0, 2).
        after.append(createIndex(static_cast<int>(newRowOf[static_cast<std::size_t>(index.row())]),
                                 index.column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CRecordListModel::SetUnmasked(bool unmasked) {
    if (m_unmasked == unmasked)
        return;
    m_unmasked = unmasked;
    // Skipped on an empty model, where index(0, 0) and the last index would be invalid. Only the
    // display role is reported, since masking changes text alone.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

CRecord* CRecordListModel::RecordAt(int row) const {
    // Negative rows give nullptr here; other rows are passed to m_rows.At.
    return row < 0 ? nullptr : m_rows.At(static_cast<std::size_t>(row));
}

int CRecordListModel::ColumnIdAt(int column) const {
    if (column < 0 || static_cast<std::size_t>(column) >= m_columnIds.size())
        return -1;
    return m_columnIds[static_cast<std::size_t>(column)];
}

int CRecordListModel::ColumnOf(int columnId) const {
    for (std::size_t i = 0; i < m_columnIds.size(); ++i) {
        if (m_columnIds[i] == columnId)
            return static_cast<int>(i);
    }
    return -1;
}

int CRecordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.Count());
}

int CRecordListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columnIds.size());
}

QVariant CRecordListModel::data(const QModelIndex& index, int role) const {
    const CRecord* record = RecordAt(index.row());
    const int columnId = ColumnIdAt(index.column());
    // No data is returned for an unknown row or column, or when no content has been filled since
    // construction or Release.
    if (record == nullptr || columnId < 0 || !m_content)
        return {};
    using Kind = CRecordListContent::CellKind;
    const Kind kind = CRecordListContent::KindOf(columnId);
    switch (role) {
    case Qt::DisplayRole:
        // Only text columns have display text; icon and marker columns draw through other roles.
        if (kind != Kind::Text)
            return {};
        return QString::fromStdString(
            Cp1252ToUtf8(m_content->CellText(*record, columnId, m_unmasked)));
    case Qt::DecorationRole:
        // A marker column shows the note or attachment icon only for records that have that
        // marker.
        if (!CRecordListContent::HasMarker(*record, columnId))
            return {};
        return kind == Kind::NoteMarker ? m_noteIcon : m_attachmentIcon;
    case kIconRole:
        return kind == Kind::Icon ? QVariant(record->GetIcon()) : QVariant();
    case Qt::BackgroundRole:
        // Background and font are the same for every cell of the list.
        return m_rowColor;
    case Qt::FontRole:
        return m_font;
    default:
        return {};
    }
}

QVariant CRecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and sections beyond the header texts have no data.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_headers.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_headers[section];
    if (role == kColumnIdRole)
        return ColumnIdAt(section);
    return {};
}

} // namespace cofferly
