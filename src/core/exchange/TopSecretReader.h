#pragma once

#include "core/exchange/ExchangeLine.h"

#include <cstddef>
#include <string_view>

namespace cofferly {

// Reads one line of a TopSecret export from pos, its values coded as in a cvx file: the first
// value becomes field 1, the second field 7 and the third the type name; further values on the
// line are dropped. Returns the position at the end of the line; out.values is empty when only
// white space is left.
std::size_t ReadTopSecretLine(std::string_view text, std::size_t pos, ExchangeLine& out);

} // namespace cofferly
