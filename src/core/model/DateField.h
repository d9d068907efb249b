#pragma once

#include <string>
#include <string_view>

namespace cofferly {

// A date as the field-10 routines split it; parts that are missing stay 0, and a month name that
// is not known gives month -1.
struct DateParts {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;

    friend bool operator==(const DateParts&, const DateParts&) = default;
};

// "January" .. "December" for 1..12, empty otherwise.
const std::string& EnglishMonthName(int month);

// Server form "2012-03-05 14:22:10" (an optional trailing " +0000" part is ignored).
DateParts ParseServerDate(std::string_view text);
// Long form "March 05, 2012"; the month name is matched without regard to letter case.
DateParts ParseLongDate(std::string_view text);
// Short form "03/05/2012" (month/day/year).
DateParts ParseShortDate(std::string_view text);

// "%s %.2d, %.4d" with the English month name (empty for a month outside 1..12).
std::string FormatLongDate(const DateParts& date);
// "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", followed by " +0000" when withZone is set.
std::string FormatServerDate(const DateParts& date, bool withZone);
// "%.2d/%.2d/%.4d" (month/day/year).
std::string FormatShortDate(const DateParts& date);

// Month 1..12 and a day that exists in that month; the time of day is not checked.
bool IsValidDate(const DateParts& date);

// Field 10 as the server stores it -> the long form kept in memory; empty stays empty.
std::string ServerDateToLong(std::string_view serverText);
// Field 10 in the long form -> the server form at 00:00:00 with " +0000", as the client writes
// it; empty stays empty. Check IsValidDate(ParseLongDate(text)) first to catch a non-date.
std::string LongDateToServer(std::string_view longText);

} // namespace cofferly
