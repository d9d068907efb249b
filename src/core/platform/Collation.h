#pragma once

#include <string_view>

namespace cofferly {

// Compares two Windows-1252 texts without regard to letter case by the collation of the
// user's locale (the C locale's when the environment names one that is not installed).
// Negative when a sorts first, zero when they tie, positive otherwise. Thread-safe.
int CollateNoCase(std::string_view a, std::string_view b);

} // namespace cofferly
