/*
 * Tests the per-column display settings: fifteen columns with default widths and visibility, and
 * width limits of 24 and 65535. It checks the lookup that maps the n-th visible column back to its
 * id, and a packed 32-bit stored form with the width in the low 16 bits and a visibility flag
 * above it. Stored text is parsed strictly before it is decoded, and ids out of range leave the
 * set unchanged. The last test checks that each CTypeItem owns a separate copy that starts from
 * the defaults.
 */
#include "core/model/CShowColumns.h"

#include "core/model/CTypeItem.h"

#include <gtest/gtest.h>

#include <string>

namespace cofferly {
namespace {

TEST(CShowColumnsTest, DefaultsGiveEveryColumnItsWidthAndShowIt) {
    const CShowColumns columns;
    EXPECT_EQ(columns.GetCount(), 15);
    // Widths are indexed by column id; the two 24-wide columns already sit at the minimum that the
    // next test clamps to.
    const std::uint16_t widths[15] = {27, 140, 140, 85, 85, 85, 85, 85, 85, 85, 85, 85, 85, 24, 24};
    for (int id = 0; id < 15; ++id) {
        SCOPED_TRACE(id);
        const ColumnEntry& entry = columns.GetEntry(id);
        EXPECT_EQ(entry.id, id);
        EXPECT_EQ(entry.width, widths[id]);
        EXPECT_EQ(entry.visible, 1);
        EXPECT_EQ(entry.fixedLayout, (id == 0 || id == 13 || id == 14) ? 1 : 0);
    }
    EXPECT_EQ(columns.CountVisible(), 15);
}

TEST(CShowColumnsTest, WidthsNeverFallBelowTheMinimumAndUnknownIdsChangeNothing) {
    CShowColumns columns;
    // SetWidth reports success for a valid id even when it clamps, so both 10 and -3 become 24 and
    // 70000 becomes 65535.
    EXPECT_TRUE(columns.SetWidth(5, 10));
    EXPECT_EQ(columns.GetWidth(5), 24);
    EXPECT_TRUE(columns.SetWidth(5, -3));
    EXPECT_EQ(columns.GetWidth(5), 24);
    EXPECT_TRUE(columns.SetWidth(5, 70000));
    EXPECT_EQ(columns.GetWidth(5), 65535);

    // The copy is compared with operator== after the loop, which proves that no rejected call on a
    // bad id touched any column.
    const CShowColumns before = columns;
    for (const int id : {-1, 15, 1000}) {
        EXPECT_FALSE(columns.SetWidth(id, 100));
        EXPECT_FALSE(columns.SetVisible(id, false));
        EXPECT_FALSE(columns.SetFromStoredValue(id, 65621));
        // Invalid ids read as hidden with width 0 rather than failing.
        EXPECT_FALSE(columns.IsVisible(id));
        EXPECT_EQ(columns.GetWidth(id), 0);
    }
    EXPECT_EQ(columns, before);
}

TEST(CShowColumnsTest, VisibleColumnsMapToIdsInIdOrder) {
    CShowColumns columns;
    // Hiding ids 1, 2, 5 and 13 leaves 11 of the 15 columns visible.
    for (const int hidden : {1, 2, 5, 13}) {
        columns.SetVisible(hidden, false);
    }
    EXPECT_EQ(columns.CountVisible(), 11);
    const int expected[] = {0, 3, 4, 6, 7, 8, 9, 10, 11, 12, 14};
    for (int n = 0; n < 11; ++n) {
        // VisibleColumnId walks ids in ascending order, so n = 2 gives id 4 because ids 1 and 2
        // are skipped.
        EXPECT_EQ(columns.VisibleColumnId(n), expected[n]) << n;
    }
    // A position past the last visible column (11) and a negative position both give -1.
    EXPECT_EQ(columns.VisibleColumnId(11), -1);
    EXPECT_EQ(columns.VisibleColumnId(-1), -1);
}

TEST(CShowColumnsTest, StoredValuesCodeWidthAndVisibility) {
    struct Case {
        std::uint32_t value;
        std::uint16_t width;
        bool visible;
    };
    const Case cases[] = {
        {65621, 85, true},            // 1 << 16 | 85
        {85, 85, false},              // no flag
        {2 * 65536 + 85, 85, false},  // flag is not exactly 1
        {65536 + 10, 24, true},       // raised to the minimum
        {65536, 24, true},            // zero width
        {0xFFFFFFFF, 65535, false},   // every bit set
        {65536 + 65535, 65535, true}, // widest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        CShowColumns columns;
        // Each value is decoded into column 4; for example 65536 + 10 gives flag 1 and width 10,
        // which is raised to 24 and written back as 65536 | 24.
        EXPECT_TRUE(columns.SetFromStoredValue(4, c.value));
        EXPECT_EQ(columns.GetWidth(4), c.width);
        EXPECT_EQ(columns.IsVisible(4), c.visible);
        // Writing back gives the canonical form of what was read.
        EXPECT_EQ(columns.StoredValue(4), (c.visible ? 0x10000u : 0u) | c.width);
    }
    // Default column 1 is visible and 140 wide, so its stored value is the flag plus 140;
    // StoredName is static and appends the decimal id with no padding.
    EXPECT_EQ(CShowColumns().StoredValue(1), 65536u + 140);
    EXPECT_EQ(CShowColumns::StoredName(1), "COLUMN1");
    EXPECT_EQ(CShowColumns::StoredName(14), "COLUMN14");
}

TEST(CShowColumnsTest, GarbageStoredTextLeavesTheColumnAlone) {
    // Each rejected text breaks one parse rule: empty or non-digit input, a sign, spaces around
    // the digits, trailing junk, exponent or hex notation, or a value above 4294967295.
    for (const std::string text : {"", "abc", "-1", "+65621", " 65621", "65621 ", "65621x", "1e5",
                                   "4294967296", "99999999999999999999", "0x10055"}) {
        SCOPED_TRACE(text);
        CShowColumns columns;
        columns.SetVisible(7, false);
        columns.SetWidth(7, 99);
        const CShowColumns before = columns;
        // Column 7 was made hidden and 99 wide first, so that any partial write would show against
        // the copy.
        EXPECT_FALSE(columns.SetFromStoredText(7, text));
        EXPECT_EQ(columns, before);
    }
    CShowColumns columns;
    // 4294967295 is the largest value accepted; with every bit set the flag is not exactly 1, so
    // the column is hidden at width 65535.
    EXPECT_TRUE(columns.SetFromStoredText(7, "4294967295"));
    EXPECT_EQ(columns.GetWidth(7), 65535);
    // Leading zeros are accepted, so this decodes like 65621.
    EXPECT_TRUE(columns.SetFromStoredText(7, "0065621"));
    EXPECT_TRUE(columns.IsVisible(7));
    EXPECT_EQ(columns.GetWidth(7), 85);
}

TEST(CShowColumnsTest, EachTypeKeepsItsOwnSetFromTheDefaults) {
    CTypeItem web;
    CTypeItem bank;
    // GetColumns returns a reference that can be changed, so hiding column 3 on one type must not
    // reach the other.
    EXPECT_EQ(web.GetColumns(), CShowColumns());
    ASSERT_TRUE(web.GetColumns().SetVisible(3, false));
    EXPECT_FALSE(web.GetColumns().IsVisible(3));
    EXPECT_TRUE(bank.GetColumns().IsVisible(3));
}

} // namespace
} // namespace cofferly
