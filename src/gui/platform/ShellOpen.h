#pragma once

#include <string>

namespace cofferly {

// Opens a web page or file with the desktop's "open" action; false when nothing took it.
bool ShellOpen(const std::string& url);

} // namespace cofferly
