#include "core/prefs/CCellComparer.h"

#include "core/platform/Collation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cofferly {
namespace {

int Sign(int value) {
    return (value > 0) - (value < 0);
}

constexpr LocaleInfo kMonthDayYear{0, '.', '/'};
constexpr LocaleInfo kDayMonthYear{1, '.', '/'};
constexpr LocaleInfo kYearMonthDay{2, '.', '/'};

// Expected signs of CompareCells(a, b) under each date order, all with "/" between date parts
// and "." as the decimal separator.
struct OrderCase {
    std::string a;
    std::string b;
    int monthDayYear;
    int dayMonthYear;
    int yearMonthDay;
};

const OrderCase kOrderCases[] = {
    // 4 March / 3 April against 5 February / 2 May; not a date year-first (day 2012), so the
    // numbers 3 and 2 decide.
    {"03/04/2012", "02/05/2012", 1, -1, 1},
    {"12/31/99", "01/01/00", -1, 1, 1},   // 31 Dec 1999 < 1 Jan 2000 only month-first
    {"31/12/1999", "1/1/2000", 1, -1, 1}, // a date only day-first
    {"99/12/31", "00/01/01", 1, 1, -1},   // a date only year-first
    // 2039 after 1940; year-first they are the number 1 with trailing text differing in its
    // fourth character, which single precision no longer holds: a tie.
    {"1/1/39", "1/1/40", 1, 1, 0},
    {"5/6/2010", "05/06/10", 0, 0, 1},      // two-digit years get their century
    {"3/4", "4/3", -1, 1, -1},              // one separator: day first only day-month-year
    {"2012/5", "4/2012", 1, 1, 1},          // the part of 100 or more is the year
    {"2012/13", "2011/12", 1, 1, 1},        // month 13: numbers decide
    {"2011", "999", 1, 1, 1},               // digits only read as a year
    {"0042", "42", 0, 0, 0},                // ... so leading zeros tie
    {"9", "10", -1, -1, -1},                // numbers, not texts
    {"32/13/2012", "1/1/2012", 1, 1, 1},    // no valid date: numbers decide
    {"00/00/0000", "1/1/1", -1, -1, -1},    // month 0 is no date; 0 < 1 as numbers
    {"1.2.10.4", "1.2.9.200", 1, 1, 1},     // dotted numbers
    {"10.0.0.1", "9.255.255.255", 1, 1, 1}, // ... by their combined value
    {"1.2.3", "1.2.10", 1, 1, 1},           // three parts: 1.2 with trailing text
    {"10 kg", "10", 1, 1, 1},               // trailing text sorts just above the number
    {"10 kg", "11", -1, -1, -1},            // ... and below the next one
    {"10 KG", "10 kg", 0, 0, 0},            // trailing letters ignore case
    {"1.5", "1.25", 1, 1, 1},               // decimal fractions
    {".5", "0.4", 1, 1, 1},                 // starting with the decimal separator
    {"-5", "3", -1, -1, -1},                // minus signs
    {"-5", "-3", -1, -1, -1},
    {"-x", "-y", -1, -1, -1}, // a minus without a digit is text
    {"abc", "ABC", 0, 0, 0},  // text ignores case
    {"abc", "abd", -1, -1, -1},
    {"", "a", -1, -1, -1},
    {"", "", 0, 0, 0},
    {"10", "abc", -1, -1, -1},         // a number against text: text rule
    {"12/2011", "5/2012", -1, -1, -1}, // December 2011 before May 2012
};

TEST(CCellComparerTest, PairsUnderEachDateOrder) {
    for (const OrderCase& c : kOrderCases) {
        SCOPED_TRACE(c.a + " | " + c.b);
        const int expected[] = {c.monthDayYear, c.dayMonthYear, c.yearMonthDay};
        const LocaleInfo locales[] = {kMonthDayYear, kDayMonthYear, kYearMonthDay};
        for (int order = 0; order < 3; ++order) {
            SCOPED_TRACE(order);
            EXPECT_EQ(Sign(CompareCells(c.a, c.b, locales[order])), expected[order]);
            EXPECT_EQ(Sign(CompareCells(c.b, c.a, locales[order])), -expected[order]);
        }
    }
}

TEST(CCellComparerTest, SeparatorsComeFromTheLocale) {
    const LocaleInfo german{1, ',', '.'};
    struct Case {
        std::string a;
        std::string b;
        int expected;
    };
    const Case cases[] = {
        {"03.04.2012", "02.05.2012", -1}, // 3 April before 2 May
        {"10.4", "9.5", -1},              // day and month: 10 April before 9 May
        {"1,5", "1,25", 1},               // "," is the decimal separator
        {"1.2.10.4", "1.2.9.200", 1},     // three date separators: a dotted number
        {"03/04/2012", "02/05/2012", 1},  // "/" is nothing special here: numbers 3 and 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " | " + c.b);
        EXPECT_EQ(Sign(CompareCells(c.a, c.b, german)), c.expected);
    }
}

TEST(CCellComparerTest, OversizedNumbersCompareSoundly) {
    const std::string huge(400, '9');
    EXPECT_EQ(Sign(CompareCells(huge, "1", kMonthDayYear)), 1);
    EXPECT_EQ(Sign(CompareCells("1", huge, kMonthDayYear)), -1);
    // Digit runs beyond 18 digits saturate under the date rule and tie.
    EXPECT_EQ(CompareCells(huge, huge + "9", kMonthDayYear), 0);
    EXPECT_EQ(Sign(CompareCells("123456789012345678", "123456789012345679", kMonthDayYear)), -1);
    // Beyond single precision the number rule gives infinities, never a failed comparison.
    EXPECT_EQ(Sign(CompareCells("-" + huge, "5", kMonthDayYear)), -1);
    EXPECT_EQ(Sign(CompareCells(huge + " m", "5 m", kMonthDayYear)), 1);
    EXPECT_EQ(Sign(CompareCells("0." + huge + "x", "1 x", kMonthDayYear)), -1);
    // A dotted part of more than nine digits makes no dotted number; numbers then decide.
    EXPECT_EQ(Sign(CompareCells("99999999999.0.0.0", "1.0.0.0", kMonthDayYear)), 1);
}

TEST(CCellComparerTest, TextOrderIsTheLocaleCollationWithoutCase) {
    const std::vector<std::string> texts = {"apple",
                                            "Apple",
                                            "b",
                                            "",
                                            "a",
                                            "ab",
                                            "a b",
                                            "zeta",
                                            "\xC9t\xE9",
                                            "\xE9t\xE9",
                                            "\x8A",
                                            "\x9A",
                                            std::string("a\0b", 3),
                                            std::string("a\0c", 3),
                                            std::string("a\0", 2),
                                            "x-ray"};
    for (const std::string& a : texts) {
        for (const std::string& b : texts) {
            SCOPED_TRACE(a + " | " + b);
            EXPECT_EQ(Sign(CompareCells(a, b, kMonthDayYear)), Sign(CollateNoCase(a, b)));
        }
    }
}

TEST(CCellComparerTest, ModificationDatesCompareByDateInEveryLocale) {
    for (const LocaleInfo& locale : {kMonthDayYear, kDayMonthYear, kYearMonthDay}) {
        SCOPED_TRACE(locale.dateOrder);
        CCellComparer comparer(locale);
        const CellKey march = comparer.BuildModificationDate("March 05, 2012");
        const CellKey may = comparer.BuildModificationDate("may 02, 2012");
        const CellKey december = comparer.BuildModificationDate("December 31, 2011");
        const CellKey empty = comparer.BuildModificationDate("");
        const CellKey junk = comparer.BuildModificationDate("Smarch 05, 2012");
        EXPECT_LT(comparer.Compare(march, may), 0);
        EXPECT_GT(comparer.Compare(march, december), 0);
        EXPECT_EQ(comparer.Compare(march, comparer.BuildModificationDate("MARCH 5, 2012")), 0);
        // Texts that are not dates sort before dates and among themselves by the cell rules.
        EXPECT_LT(comparer.Compare(empty, december), 0);
        EXPECT_LT(comparer.Compare(junk, december), 0);
        EXPECT_LT(comparer.Compare(empty, junk), 0);
    }
}

} // namespace
} // namespace cofferly
