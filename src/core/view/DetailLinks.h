#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cofferly {

// The detail pane's link rule. After trimming spaces, a value is a link when it starts
// (letter case ignored) with "http://", "https://", "ftp://", "mailto:" or "www.", or looks like
// an e-mail address: an "@" that is neither first nor last, no space on either side of it, and
// a "." at least two characters after it. The target gets "http://" in front of "www.",
// "mailto:" in front of an e-mail address, and loses one trailing ".".
// Nothing when the value is not a link.
std::optional<std::string> LinkTarget(std::string_view value);

} // namespace cofferly
