#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace cofferly {

class CCustomIconResList;

// "Choose Icon" shows the 64 standard icons in an 8 x 8 grid, column by column, and the custom
// icons after them in the order of the custom icon list.
inline constexpr std::size_t kIconGridColumns = 8;
inline constexpr std::size_t kStandardIconCount = 64;

// Cells that hold an icon: the standard ones and one per custom icon.
std::size_t IconGridCellCount(const CCustomIconResList& customIcons);

// The icon number shown at a cell: the transposed position for the standard cells, the custom
// icon's own number after them; none past the last custom icon.
std::optional<std::uint16_t> IconAtGridPosition(std::size_t position,
                                                const CCustomIconResList& customIcons);

// The cell that shows an icon number; none for a custom number the list does not hold.
std::optional<std::size_t> GridPositionOfIcon(std::uint16_t icon,
                                              const CCustomIconResList& customIcons);

} // namespace cofferly
