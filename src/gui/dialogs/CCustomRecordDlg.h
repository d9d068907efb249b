#pragma once

#include "core/model/CBaseItem.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <string>

class QCheckBox;
class QLineEdit;

namespace cofferly {

// "Customize Record": a record's own field titles and masks. Each title is shown without one
// trailing ":"; "Reset" puts back the type's titles and masks. OK refuses titles with tags or
// scripts (the message goes through the application's prompt) and keeps the dialog open.
class CCustomRecordDlg : public QDialog {
    Q_OBJECT
public:
    using TitleArray = std::array<std::string, CBaseItem::kFieldCount>;

    CCustomRecordDlg(TitleArray titles, std::uint16_t masks, TitleArray typeTitles,
                     std::uint16_t typeMasks, QWidget* parent = nullptr);

    // After OK: the titles as given where the user left them alone, the edited text elsewhere.
    const TitleArray& Titles() const { return m_titles; }
    std::uint16_t Masks() const { return m_masks; }

private:
    void Show(const TitleArray& titles, std::uint16_t masks);
    void OnReset();
    void OnOk();

    TitleArray m_titles;
    std::uint16_t m_masks;
    TitleArray m_typeTitles;
    std::uint16_t m_typeMasks;
    std::array<QLineEdit*, CBaseItem::kFieldCount> m_edits{};
    std::array<QCheckBox*, CBaseItem::kFieldCount> m_maskBoxes{};
};

} // namespace cofferly
