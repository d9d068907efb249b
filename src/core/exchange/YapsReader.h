#pragma once

#include "core/exchange/ExchangeLine.h"

#include <cstddef>
#include <string_view>

namespace cofferly {

// Reads one record of a Yaps export from pos. A record starts with "#" and holds
// comma-separated values up to the next "#" (line breaks between values are passed over): the
// first value is the type name, values 2 to 6 fill fields 1 to 5, field 6 stays empty, values
// 7 to 10 fill fields 7 to 10 and later values become note parts. The file's first line
// "#Yaps Data" is skipped. Returns the position of the "#" that starts the next record;
// out.values is empty when no record is left.
std::size_t ReadYapsLine(std::string_view text, std::size_t pos, ExchangeLine& out);

} // namespace cofferly
