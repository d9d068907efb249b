#pragma once

#include "gui/views/CRecordIcons.h"

#include <QAbstractListModel>
#include <QColor>

#include <vector>

namespace cofferly {

class CRecord;

// The panel's record list ("Description"): records labelled by the plain value of field 1.
// Holds record pointers only between Fill and Release.
class CPanelRecordModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit CPanelRecordModel(CRecordIcons& icons, QObject* parent = nullptr);

    void Fill(std::vector<CRecord*> records);
    void Release() { Fill({}); }
    void SetRowColor(const QColor& color) { m_rowColor = color; }

    CRecord* RecordAt(int row) const;
    int RowOf(const CRecord* record) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Rows can be dragged onto the panel's type list; the data names the record by its id.
    static constexpr const char* kRecordMimeType = "application/x-cofferly-record";
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    // The record a drag's data names, when it is one of the rows.
    CRecord* RecordOf(const QMimeData* data) const;

private:
    std::vector<CRecord*> m_records;
    CRecordIcons& m_icons;
    QColor m_rowColor = Qt::white;
};

} // namespace cofferly
