/*
 * Tests parsing and formatting of dates in three text forms: the server form "YYYY-MM-DD hh:mm:ss"
 * with an optional zone suffix, a long form with an English month name, and a short form
 * MM/DD/YYYY. Parsers fill a DateParts of year, month, day, hour, minute and second and leave
 * unread parts at zero. The conversions go through DateParts and drop the time of day, and
 * IsValidDate applies calendar rules.
 */
#include "core/model/DateField.h"

#include <gtest/gtest.h>

#include <string>

namespace cofferly {
namespace {

struct ParseCase {
    const char* text;
    DateParts expected;
};

TEST(DateField, ParseServerForm) {
    const ParseCase cases[] = {
        {"2012-03-05 14:22:10", {2012, 3, 5, 14, 22, 10}},
        {"2012-03-05 14:22:10 +0000", {2012, 3, 5, 14, 22, 10}},
        {"2012-03-05", {2012, 3, 5, 0, 0, 0}},
        {"2012", {2012, 0, 0, 0, 0, 0}},
        {"", {}},
        {"garbage", {}},
        {"99999999999999999999-1-1", {2147483647, 1, 1, 0, 0, 0}},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(ParseServerDate(c.text), c.expected) << c.text;
}

TEST(DateField, ParseLongForm) {
    const ParseCase cases[] = {
        {"March 05, 2012", {2012, 3, 5, 0, 0, 0}},
        {"march 5, 2012", {2012, 3, 5, 0, 0, 0}},
        {"DECEMBER 31,1999", {1999, 12, 31, 0, 0, 0}},
        {"Smarch 05, 2012", {2012, -1, 5, 0, 0, 0}},
        {"March", {0, 3, 0, 0, 0, 0}},
        {"", {}},
        {" 00, 0000", {0, -1, 0, 0, 0, 0}},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(ParseLongDate(c.text), c.expected) << c.text;
}

TEST(DateField, ParseShortForm) {
    const ParseCase cases[] = {
        {"03/05/2012", {2012, 3, 5, 0, 0, 0}},
        {"3/5", {0, 3, 5, 0, 0, 0}},
        {"//", {}},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(ParseShortDate(c.text), c.expected) << c.text;
}

TEST(DateField, Formats) {
    const DateParts date{2012, 3, 5, 14, 2, 9};
    EXPECT_EQ(FormatLongDate(date), "March 05, 2012");
    EXPECT_EQ(FormatServerDate(date, false), "2012-03-05 14:02:09");
    EXPECT_EQ(FormatServerDate(date, true), "2012-03-05 14:02:09 +0000");
    EXPECT_EQ(FormatShortDate(date), "03/05/2012");
    // A month outside 1..12 prints no name, leaving only the leading space, and the year is padded
    // to four digits.
    EXPECT_EQ(FormatLongDate(DateParts{5, 13, 1, 0, 0, 0}), " 01, 0005");
}

TEST(DateField, Conversions) {
    EXPECT_EQ(ServerDateToLong("2012-03-05 14:22:10"), "March 05, 2012");
    // Text that won't parse formats as zeros, but empty text gives empty output.
    EXPECT_EQ(ServerDateToLong("not a date"), " 00, 0000");
    EXPECT_EQ(ServerDateToLong(""), "");
    EXPECT_EQ(LongDateToServer(""), "");
    // The server form written from a long date has a zero time and the "+0000" suffix.
    EXPECT_EQ(LongDateToServer("march 5, 2012"), "2012-03-05 00:00:00 +0000");
    // A round trip keeps the date and drops the time of day.
    EXPECT_EQ(LongDateToServer(ServerDateToLong("1999-12-31 23:59:59")),
              "1999-12-31 00:00:00 +0000");
}

TEST(DateField, Validity) {
    EXPECT_TRUE(IsValidDate({2012, 2, 29, 0, 0, 0}));
    EXPECT_FALSE(IsValidDate({2011, 2, 29, 0, 0, 0}));
    // 1900 is not a leap year and 2000 is, by the Gregorian century rule.
    EXPECT_FALSE(IsValidDate({1900, 2, 29, 0, 0, 0}));
    EXPECT_TRUE(IsValidDate({2000, 2, 29, 0, 0, 0}));
    EXPECT_FALSE(IsValidDate(ParseLongDate("Smarch 05, 2012")));
    EXPECT_FALSE(IsValidDate(ParseLongDate("")));
    EXPECT_FALSE(IsValidDate({2012, 4, 31, 0, 0, 0}));
    // A negative year is invalid, as is year 10000.
    EXPECT_FALSE(IsValidDate(ParseLongDate("March 02,-1")));
    EXPECT_FALSE(IsValidDate({10000, 1, 1, 0, 0, 0}));
}

} // namespace
} // namespace cofferly
