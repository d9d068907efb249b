/*
 * Tests the mapping between icon numbers and cells of the icon picker grid. The 64 standard icons
 * fill an 8 by 8 grid column by column, and custom icons take the cells after them in list order.
 */
#include "core/editors/IconGrid.h"

#include "core/model/CCustomIconRes.h"

#include <gtest/gtest.h>

namespace cofferly {
namespace {

CCustomIconResList CustomIcons(std::initializer_list<std::uint16_t> numbers) {
    CCustomIconResList list;
    for (std::uint16_t number : numbers) {
        auto icon = std::make_unique<CCustomIconRes>();
        // Each entry carries the number passed in, so the tests can list numbers out of order.
        icon->LoadFromBytes("png", number);
        list.Add(std::move(icon));
    }
    return list;
}

TEST(IconGridTest, StandardIconsAreShownColumnByColumn) {
    const CCustomIconResList none;
    struct Case {
        std::uint16_t icon;
        std::size_t cell;
    };
    for (const Case& c :
         {Case{0, 0}, Case{1, 8}, Case{8, 1}, Case{9, 9}, Case{31, 59}, Case{63, 63}}) {
        EXPECT_EQ(GridPositionOfIcon(c.icon, none), c.cell) << c.icon;
        EXPECT_EQ(IconAtGridPosition(c.cell, none), c.icon) << c.cell;
    }
    EXPECT_EQ(IconGridCellCount(none), 64u);
    EXPECT_EQ(IconAtGridPosition(64, none), std::nullopt);
}

TEST(IconGridTest, CustomIconsFollowInListOrderWithTheirOwnNumbers) {
    const CCustomIconResList custom = CustomIcons({70, 65});
    EXPECT_EQ(IconGridCellCount(custom), 66u);
    EXPECT_EQ(IconAtGridPosition(64, custom), 70);
    EXPECT_EQ(IconAtGridPosition(65, custom), 65);
    EXPECT_EQ(IconAtGridPosition(66, custom), std::nullopt);
    // Lookups go by the icon's own number, so 65, listed second, sits in cell 65 and 70 in cell
    // 64; a number not in the list has no cell.
    EXPECT_EQ(GridPositionOfIcon(65, custom), 65u);
    EXPECT_EQ(GridPositionOfIcon(70, custom), 64u);
    EXPECT_EQ(GridPositionOfIcon(99, custom), std::nullopt);
}

} // namespace
} // namespace cofferly
