/*
 * Table tests for the tag and script check on field text. It also tests the date helpers that
 * decide whether a field title names a date and that format today's date.
 */
#include "core/edit/TagScriptCheck.h"
#include "core/edit/FieldDates.h"

#include <gtest/gtest.h>

#include <string>

namespace cofferly {
namespace {

TEST(TagScriptCheckTest, RefusesTagOpenersAfterLowerCasingAndNothingElse) {
    struct Case {
        std::string text;
        bool refused;
    };
    // Matching runs on lower-cased text, so the entity form &LT; counts as an opener too. A space
    // after the opener, as in "< p" or "&lt; img", keeps the text allowed.
    const Case cases[] = {
        {"<Script>alert(1)</script>", true},
        {"note &LT;IFRAME src=x", true},
        {"<pre>", true}, // "<p" is a tag name, with no word boundary
        {"x<BgSound", true},
        {"<base href", true},
        {"a < b", false},
        {"x<3", false},
        {"< p", false},
        {"p>", false},
        {"&lt; img", false},
        {"", false},
        // Windows-1252 letters lower-case too, yet no tag name holds one.
        {"<\xC9tude", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContainsTagOrScript(c.text), c.refused) << c.text;
}

TEST(FieldDatesTest, DateKeywordsAreCaseSensitiveSubstrings) {
    EXPECT_TRUE(TitleNamesDate("Birthday"));
    EXPECT_TRUE(TitleNamesDate("Expiry Date"));
    EXPECT_TRUE(TitleNamesDate("BIRTHDAY"));
    EXPECT_TRUE(TitleNamesDate("update"));
    EXPECT_TRUE(TitleNamesDate("Birthdate")); // holds "date"
    // Mixed case such as DaTe matches no keyword, while the all-lower and all-capital forms above
    // do.
    EXPECT_FALSE(TitleNamesDate("DaTe"));
    EXPECT_FALSE(TitleNamesDate("Expiry"));
}

TEST(FieldDatesTest, TodayIsWrittenInTheLongForm) {
    EXPECT_EQ(TodayLongDate([] { return DateParts{2026, 12, 8}; }), "December 08, 2026");
    // An empty function makes TodayLongDate fall back to LocalToday.
    EXPECT_EQ(TodayLongDate({}), FormatLongDate(LocalToday()));
}

} // namespace
} // namespace cofferly
