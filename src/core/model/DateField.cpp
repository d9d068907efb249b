/*
 * Converts date texts between the server form, the long English form and the short slash form, all
 * through DateParts. Parsing splits the text at separators and reads the leading number of each
 * part, so malformed text gives zeros instead of failing. IsValidDate is the only check, and the
 * two converters at the end each pair a parser with a formatter.
 */
#include "core/model/DateField.h"

#include <array>
#include <climits>
#include <cstdio>
#include <vector>

namespace cofferly {

namespace {

// Built once on first use and shared by the month parser and EnglishMonthName.
const std::array<std::string, 12>& MonthNames() {
    static const std::array<std::string, 12> names = {
        "January", "February", "March",     "April",   "May",      "June",
        "July",    "August",   "September", "October", "November", "December"};
    return names;
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCaseAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    }
    return true;
}

// Splits at any of the separators; runs of separators give no empty parts.
std::vector<std::string_view> Split(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t stop = text.find_first_of(separators, start);
        const std::size_t end = stop == std::string_view::npos ? text.size() : stop;
        if (end > start)
            parts.push_back(text.substr(start, end - start));
        // Steps past the separator at end; when no separator was found, end is the size and the
        // loop stops. Example: "a--b" gives "a" and "b".
        start = end + 1;
    }
    return parts;
}

// Leading decimal digits of a part, 0 when there are none; saturates instead of overflowing.
int ToNumber(std::string_view part) {
    std::size_t i = 0;
    bool negative = false;
    // One sign is accepted before the digits; "12ab" reads 12 and "x" reads 0.
    if (i < part.size() && (part[i] == '+' || part[i] == '-')) {
        negative = part[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < part.size() && part[i] >= '0' && part[i] <= '9'; ++i) {
        value = value * 10 + (part[i] - '0');
        // Clamping once past INT_MAX keeps the long long from overflowing on long digit runs:
        // "99999999999" gives INT_MAX, and with a minus sign -INT_MAX.
        if (value > INT_MAX) {
            value = INT_MAX;
            break;
        }
    }
    return static_cast<int>(negative ? -value : value);
}

int PartNumber(const std::vector<std::string_view>& parts, std::size_t index) {
    return index < parts.size() ? ToNumber(parts[index]) : 0;
}

int MonthFromName(std::string_view name) {
    const auto& names = MonthNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (EqualsNoCaseAscii(name, names[i]))
            return static_cast<int>(i) + 1;
    }
    // -1 rather than 0, so an unknown name can be told apart from a missing one, which leaves the
    // month at 0.
    return -1;
}

bool IsLeapYear(int year) {
    // Gregorian rule: 2000 is a leap year, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

} // namespace

const std::string& EnglishMonthName(int month) {
    static const std::string empty;
    return month >= 1 && month <= 12 ? MonthNames()[static_cast<std::size_t>(month - 1)] : empty;
}

DateParts ParseServerDate(std::string_view text) {
    // The zone suffix " +0000" lands in a seventh part, which is not used.
    const auto parts = Split(text, "- :");
    DateParts date;
    // Example: "2012-03-05 14:22:10 +0000" splits into seven parts and gives 2012, 3, 5, 14, 22,
    // 10.
    date.year = PartNumber(parts, 0);
    date.month = PartNumber(parts, 1);
    date.day = PartNumber(parts, 2);
    date.hour = PartNumber(parts, 3);
    date.minute = PartNumber(parts, 4);
    date.second = PartNumber(parts, 5);
    return date;
}

DateParts ParseLongDate(std::string_view text) {
    // Example: "March 05, 2012" splits into "March", "05" and "2012"; the comma-space run gives no
    // empty part.
    const auto parts = Split(text, " ,");
    DateParts date;
    if (!parts.empty())
        date.month = MonthFromName(parts[0]);
    date.day = PartNumber(parts, 1);
    date.year = PartNumber(parts, 2);
    return date;
}

DateParts ParseShortDate(std::string_view text) {
    const auto parts = Split(text, "/");
    DateParts date;
    date.month = PartNumber(parts, 0);
    date.day = PartNumber(parts, 1);
    date.year = PartNumber(parts, 2);
    return date;
}

std::string FormatLongDate(const DateParts& date) {
    char buffer[64];
    // The %.2d and %.4d precisions pad with zeros, so day 5 prints as 05. A month outside 1..12
    // leaves the name empty, and the text then starts with the space.
    std::snprintf(buffer, sizeof buffer, "%s %.2d, %.4d", EnglishMonthName(date.month).c_str(),
                  date.day, date.year);
    return buffer;
}

std::string FormatServerDate(const DateParts& date, bool withZone) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d%s", date.year, date.month,
                  date.day, date.hour, date.minute, date.second, withZone ? " +0000" : "");
    return buffer;
}

std::string FormatShortDate(const DateParts& date) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2d/%.2d/%.4d", date.month, date.day, date.year);
    return buffer;
}

bool IsValidDate(const DateParts& date) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The server form splits at "-", so a year outside four digits would not read back.
    if (date.year < 0 || date.year > 9999 || date.month < 1 || date.month > 12 || date.day < 1)
        return false;
    // Indexing relies on the month check above. February is widened to 29 in leap years, so
    // 2012-02-29 passes and 2011-02-29 does not.
    int days = kDays[date.month - 1];
    if (date.month == 2 && IsLeapYear(date.year))
        days = 29;
    return date.day <= days;
}

std::string ServerDateToLong(std::string_view serverText) {
    // An empty date stays empty, so a record without any value still counts as empty.
    if (serverText.empty())
        return {};
    // Example: "2012-03-05 14:22:10 +0000" becomes "March 05, 2012"; the time is dropped.
    return FormatLongDate(ParseServerDate(serverText));
}

std::string LongDateToServer(std::string_view longText) {
    if (longText.empty())
        return {};
    DateParts date = ParseLongDate(longText);
    // The time of day is forced to midnight: "March 05, 2012" becomes "2012-03-05 00:00:00 +0000".
    date.hour = date.minute = date.second = 0;
    return FormatServerDate(date, true);
}

} // namespace cofferly
