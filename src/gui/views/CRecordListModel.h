#pragma once

#include "core/model/CUID.h"
#include "core/platform/LocaleInfo.h"
#include "core/view/CRecordListContent.h"
#include "core/view/CRecordListRows.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QIcon>

#include <cstdint>
#include <optional>
#include <vector>

namespace cofferly {

class CDatabaseObj;
class CRecord;

// The list-mode record list: one row per record of the vault, one column per visible column
// id, every cell worked out when the view asks for it. No object per row.
//
// Threads: the model holds record pointers (and reads the vault's type and group lists) only
// between Fill and Release. The main view calls Release before a worker that changes the
// vault's lists starts (reload, import, delete, backup) and fills the model again only after
// that worker has finished, so the view never paints from lists being replaced.
class CRecordListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The icon number of the record, for the icon column's delegate.
    static constexpr int kIconRole = Qt::UserRole + 1;
    // The column id (0 to 14) of a header section.
    static constexpr int kColumnIdRole = Qt::UserRole + 2;

    explicit CRecordListModel(QObject* parent = nullptr);

    // The records of the vault that match the filters, in list order (a model reset).
    void Fill(const CDatabaseObj& database, const CUID& typeFilter, const CUID& groupFilter);
    // The given records of the vault, in that order (a model reset).
    void Fill(const CDatabaseObj& database, std::vector<CRecord*> records);
    // Forgets every record and the vault (a model reset to no rows).
    void Release();
    // The visible columns, in id order, with their header texts (UTF-8 already).
    void SetColumns(std::vector<int> columnIds, QStringList headers);
    // Sorts the rows by the key; selected rows stay selected.
    void SortByKey(std::uint32_t sortKey, const LocaleInfo& locale);
    void SetUnmasked(bool unmasked);
    void SetRowColor(const QColor& color) { m_rowColor = color; }
    void SetListFont(const QFont& font) { m_font = font; }

    CRecord* RecordAt(int row) const;
    int RowOf(const CRecord* record) const { return m_rows.RowOf(record); }
    int ColumnIdAt(int column) const;
    // The section showing the column id, -1 when it is hidden.
    int ColumnOf(int columnId) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    const CDatabaseObj* m_database = nullptr;
    std::optional<CRecordListContent> m_content;
    CRecordListRows m_rows;
    std::vector<int> m_columnIds;
    QStringList m_headers;
    bool m_unmasked = false;
    QColor m_rowColor = Qt::white;
    QFont m_font;
    QIcon m_noteIcon;
    QIcon m_attachmentIcon;
};

} // namespace cofferly
