#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace cofferly {

// Reads one secret (a password or the company key) without it ever being on
// a command line: the first line of the file at filePath when a path is
// given, else one line of `in`. When `in` is the terminal, `prompt` shows
// "<what>: " and the typed text is not echoed. An empty line is an empty
// secret; no line at all is an error.
bool ReadSecret(const std::string& filePath, std::string_view what, std::istream& in,
                std::ostream& prompt, std::string& secret, std::string& error);

} // namespace cofferly
