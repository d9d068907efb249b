/*
 * Maps between icon numbers and the cells of the "Choose Icon" grid: the standard icons fill the
 * first 64 cells in transposed order, and each custom icon follows at its list index.
 */
#include "core/editors/IconGrid.h"

#include "core/model/CCustomIconRes.h"

namespace cofferly {

namespace {

// Row and column swap places, so the mapping is its own inverse.
std::size_t Transpose(std::size_t cell) {
    // Cell 10 is row 1, column 2 and becomes 2 * 8 + 1 = 17, and cell 17 maps back to 10.
    return (cell % kIconGridColumns) * kIconGridColumns + cell / kIconGridColumns;
}

} // namespace

std::size_t IconGridCellCount(const CCustomIconResList& customIcons) {
    return kStandardIconCount + customIcons.GetCount();
}

std::optional<std::uint16_t> IconAtGridPosition(std::size_t position,
                                                const CCustomIconResList& customIcons) {
    if (position < kStandardIconCount)
        return static_cast<std::uint16_t>(Transpose(position));
    const CCustomIconRes* icon = customIcons.GetAt(position - kStandardIconCount);
    // A position past the last custom icon, or a custom icon that is not loaded, gives no number.
    if (icon == nullptr || !icon->IsLoaded())
        return std::nullopt;
    return icon->GetIconNumber();
}

std::optional<std::size_t> GridPositionOfIcon(std::uint16_t icon,
                                              const CCustomIconResList& customIcons) {
    if (icon < kStandardIconCount)
        return Transpose(icon);
    const int index = customIcons.IndexOfIcon(icon);
    if (index < 0)
        return std::nullopt;
    return kStandardIconCount + static_cast<std::size_t>(index);
}

} // namespace cofferly
