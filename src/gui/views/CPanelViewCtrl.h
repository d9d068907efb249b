#pragma once

#include "core/model/CUID.h"
#include "core/view/CPanelContent.h"

#include <QWidget>

#include <string>
#include <vector>

class QListView;
class QListWidget;
class QSplitter;

namespace cofferly {

class CPanelRecordModel;
class CRecord;
class CRecordIcons;

// Panel mode's three lists: the types with their counts, the smart rows below them and the
// records of the chosen type or smart row beside them, with splitters between. The main view
// decides what goes in; the control only shows it and reports choices.
class CPanelViewCtrl : public QWidget {
    Q_OBJECT
public:
    CPanelViewCtrl(CRecordIcons& icons, QWidget* parent = nullptr);

    // Selects the row of selectType, else the first row; nothing is reported.
    void FillTypes(const std::vector<CPanelContent::TypeRow>& rows, const CUID& selectType);
    // The labels of the three smart rows; a chosen smart row stays chosen.
    void FillSmartRows(const std::vector<std::string>& labels);
    // Selects and focuses the record's row when it is there, else the first row.
    void FillRecords(std::vector<CRecord*> records, const CRecord* select);
    void Release();
    void SetRowColor(const QColor& color);
    void SetListFont(const QFont& font);

    // The selected type row's type; the wildcard when none is.
    CUID SelectedType() const;
    // The chosen smart row, -1 while a type row is the source of the records.
    int ChosenSmartRow() const { return m_smartRow; }
    CRecord* SelectedRecord() const;
    QListView* RecordView() const { return m_records; }
    QListWidget* TypeList() const { return m_types; }

signals:
    void TypeChosen();
    void SmartRowChosen();
    void RecordSelected();
    // A record row was dropped on the row of type (reported once the drag has ended).
    void RecordDroppedOnType(CRecord* record, const CUID& type);

private:
    void SelectRecordRow(int row);

    QSplitter* m_splitter = nullptr;
    QListWidget* m_types = nullptr;
    QListWidget* m_smart = nullptr;
    QListView* m_records = nullptr;
    CPanelRecordModel* m_recordModel = nullptr;
    CRecordIcons& m_icons;
    std::vector<CUID> m_typeIDs;
    int m_smartRow = -1;
    // The smart list's height before its heading collapsed it.
    int m_smartHeight = 0;
    bool m_filling = false;
};

} // namespace cofferly
