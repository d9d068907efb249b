#pragma once

#include <cstdint>

namespace cofferly {

// The record list's sort key as stored in SORTINFO: the sort column's id in the low 16 bits,
// the direction in the high 16 bits (1 ascending, 0 descending).
namespace sortkey {

// Field 1 ascending: the key after the Duplicate command and after an import added records.
inline constexpr std::uint32_t kFieldOneAscending = 0x00010003;

inline constexpr int Column(std::uint32_t key) {
    return static_cast<int>(key & 0xFFFF);
}

inline constexpr bool IsAscending(std::uint32_t key) {
    return (key >> 16) == 1;
}

inline constexpr std::uint32_t Make(int column, bool ascending) {
    return (static_cast<std::uint32_t>(column) & 0xFFFF) | (ascending ? 0x10000u : 0u);
}

// A click on a column header: the current sort column flips its direction, any other column
// starts ascending.
inline constexpr std::uint32_t AfterHeaderClick(std::uint32_t key, int clickedColumn) {
    if (clickedColumn == Column(key)) {
        return Make(clickedColumn, !IsAscending(key));
    }
    return Make(clickedColumn, true);
}

} // namespace sortkey

} // namespace cofferly
