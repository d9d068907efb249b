/*
 * Supplies the date that stamps field 10, from the local clock or an injected day, in the long
 * form. It also decides whether a field title names a date by a substring test against
 * kDateKeywords.
 */
#include "core/edit/FieldDates.h"

#include <ctime>

namespace cofferly {

DateParts LocalToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    DateParts date;
    // tm counts years from 1900 and months from zero, so both are shifted to calendar numbering.
    date.year = local.tm_year + 1900;
    date.month = local.tm_mon + 1;
    date.day = local.tm_mday;
    date.hour = local.tm_hour;
    date.minute = local.tm_min;
    date.second = local.tm_sec;
    return date;
}

std::string TodayLongDate(const TodayFunction& today) {
    return FormatLongDate(today ? today() : LocalToday());
}

bool TitleNamesDate(std::string_view title) {
    for (std::string_view keyword : kDateKeywords) {
        if (title.find(keyword) != std::string_view::npos)
            return true;
    }
    return false;
}

} // namespace cofferly
