#include "core/prefs/SortKey.h"

#include <gtest/gtest.h>

namespace cofferly {
namespace {

TEST(SortKeyTest, HeaderClicksFlipTheSortColumnAndStartOthersAscending) {
    EXPECT_EQ(sortkey::Column(0x00010003), 3);
    EXPECT_TRUE(sortkey::IsAscending(0x00010003));
    EXPECT_FALSE(sortkey::IsAscending(0x00000003));
    EXPECT_FALSE(sortkey::IsAscending(0x00020003));

    std::uint32_t key = sortkey::kFieldOneAscending;
    key = sortkey::AfterHeaderClick(key, 3);
    EXPECT_EQ(key, 0x00000003u);
    key = sortkey::AfterHeaderClick(key, 3);
    EXPECT_EQ(key, 0x00010003u);

    // Another column always starts ascending, whatever the current direction.
    EXPECT_EQ(sortkey::AfterHeaderClick(0x00000003, 12), 0x0001000Cu);
    EXPECT_EQ(sortkey::AfterHeaderClick(0x00010003, 12), 0x0001000Cu);
    // The built-in default (column 0, descending) flips to ascending.
    EXPECT_EQ(sortkey::AfterHeaderClick(0, 0), 0x00010000u);
}

} // namespace
} // namespace cofferly
