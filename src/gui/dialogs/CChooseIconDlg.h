#pragma once

#include <QDialog>
#include <QStringList>

#include <cstdint>

class QTableWidget;

namespace cofferly {

class CSession;

// "Choose Icon": the 64 standard icons in an 8 x 8 grid (column by column) and the company's
// custom icons after them; "Add Icon" stores pictures from image files as new custom icons.
class CChooseIconDlg : public QDialog {
    Q_OBJECT
public:
    CChooseIconDlg(CSession& session, std::uint16_t icon, QWidget* parent = nullptr);

    // The icon of the selected cell; the icon given at opening when none is selected.
    std::uint16_t GetIcon() const { return m_icon; }

    // Stores each readable image as a 48 x 48 PNG custom icon, skipping the others, then
    // shows the grid again with the last added icon selected. The number of icons added.
    int AddIconFiles(const QStringList& paths);

private:
    void Fill();
    void Select(std::uint16_t icon);
    void OnAddIcon();
    void OnCellChanged();

    CSession& m_session;
    std::uint16_t m_icon;
    QTableWidget* m_grid;
};

} // namespace cofferly
