#pragma once

#include "core/model/DateField.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace cofferly {

// Gives the date field 10 is stamped with; tests install a fixed day.
using TodayFunction = std::function<DateParts()>;

// Today in the local time zone.
DateParts LocalToday();

// Field 10's modification stamp for the day `today` gives (LocalToday when empty), in the long
// form "December 08, 2026".
std::string TodayLongDate(const TodayFunction& today);

// The words that make a field title a date: a case-sensitive substring test, so "Birthday" and
// "BIRTHDAY" match and "Birthdate" does not.
inline constexpr std::array<std::string_view, 6> kDateKeywords{"DATE", "Date", "date",
                                                               "DAY",  "Day",  "day"};

bool TitleNamesDate(std::string_view title);

} // namespace cofferly
