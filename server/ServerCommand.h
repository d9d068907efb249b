#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace cofferly {

// The cofferly-server command line: init, add-user, add-group, demo and serve.
// Returns the process exit code: 0 on success, 1 when the command failed,
// 2 for a command line that cannot be run (with the usage printed).
int RunServerCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace cofferly
