#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace cofferly {

// The cofferly-server command line: the company's set-up and maintenance
// commands and serve. Passwords and the company key are never taken from the
// command line, where every local user can read them in the process list:
// they come from a file named with --password-file / --company-key-file, or
// else as the first line of `in` (prompted for, without echo, on a terminal).
// Returns the process exit code: 0 on success, 1 when the command failed,
// 2 for a command line that cannot be run (with the usage printed).
int RunServerCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                     std::ostream& err);

} // namespace cofferly
