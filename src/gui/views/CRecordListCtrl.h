#pragma once

#include <QTableView>

namespace cofferly {

class CCustomIconResList;
class CRecordListModel;

// The list-mode record list: a table over its own record list model, one row per record,
// several rows selectable, no row header, clickable column headers that show the sort column,
// the icon column drawn by the icon painter.
class CRecordListCtrl : public QTableView {
    Q_OBJECT
public:
    // The icons must outlive the list.
    explicit CRecordListCtrl(const CCustomIconResList& customIcons, QWidget* parent = nullptr);

    CRecordListModel* Model() const { return m_model; }
    // The list's font; rows are as high as the font needs.
    void SetListFont(const QFont& font);

private:
    CRecordListModel* m_model;
};

} // namespace cofferly
