/*
 * Decides whether a lock closes a dialog, by a linear search of a fixed list of titles.
 */
#include "core/app/LockRules.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace cofferly {

bool IsClosedByLock(const std::string& title) {
    // std::find compares the std::string with each string_view whole and case-sensitively, so
    // "options" or "Options " is not closed.
    static constexpr std::array<std::string_view, 18> kTitles = {
        "Detail View",          "Define Type",         "Set Password",
        "Set Master Password",  "Edit Types",          "Choose Icon",
        "Edit Groups",          "Define Group",        "Duplicate Records",
        "Cofferly Import tip",  "Cofferly Export tip", "Cofferly Backup tip",
        "Cofferly Restore tip", "Customize Record",    "Options",
        "Edit Users",           "User Management",     "Event Viewer"};
    return std::find(kTitles.begin(), kTitles.end(), title) != kTitles.end();
}

} // namespace cofferly
