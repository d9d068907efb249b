/*
 * Tests LoadString: known numeric ids give their fixed texts, unknown ids (0, 2112 and the largest
 * 32-bit value) give empty text, and a returned reference keeps its address across later lookups.
 */
#include "core/resources/StringTable.h"

#include <gtest/gtest.h>

namespace cofferly {
namespace {

TEST(StringTable, KnownIdsGiveTheirTexts) {
    EXPECT_EQ(LoadString(2101), "Field 1");
    EXPECT_EQ(LoadString(2109), "Field 9");
    EXPECT_EQ(LoadString(2110), "Date Mod");
    EXPECT_EQ(LoadString(2111), "Unfiled");
    EXPECT_EQ(LoadString(211), "Operation failed. Please reload the database first.");
}

TEST(StringTable, UnknownIdGivesEmptyText) {
    EXPECT_TRUE(LoadString(0).empty());
    EXPECT_TRUE(LoadString(2112).empty());
    EXPECT_TRUE(LoadString(4294967295u).empty());
}

TEST(StringTable, ReferencesStayValid) {
    const std::string& first = LoadString(2111);
    LoadString(2101);
    // The same id returns the same stored string, not a copy.
    EXPECT_EQ(&first, &LoadString(2111));
}

} // namespace
} // namespace cofferly
