#pragma once

#include <optional>
#include <string>

namespace cofferly {

// The user's short-date and number conventions, read once at start-up for the record
// list's comparer.
struct LocaleInfo {
    int dateOrder;         // 0 month-day-year, 1 day-month-year, 2 year-month-day
    char decimalSeparator; // a Windows-1252 character
    char dateSeparator;    // a Windows-1252 character
};

// The conventions of the C locale: month-day-year, '.', '/'.
inline constexpr LocaleInfo kDefaultLocaleInfo{0, '.', '/'};

// The conventions of the user's locale as the environment names it (LANG, LC_ALL, ...);
// the C locale's when that locale is not installed. The process's global locale is left
// untouched.
LocaleInfo CaptureLocale();

// The conventions of the named locale ("" for the environment's); nothing when the
// locale is not installed.
std::optional<LocaleInfo> CaptureLocaleNamed(const std::string& localeName);

// Reads the order and the separator from a strftime date format such as "%d.%m.%Y".
// Pure, so the rules can be checked without the locale being installed.
LocaleInfo LocaleInfoFromFormats(const std::string& dateFormat, const std::string& radix,
                                 bool utf8);

} // namespace cofferly
