#pragma once

#include "core/exchange/ExchangeLine.h"

#include <cstddef>
#include <string_view>

namespace cofferly {

// Reads one record of a MobileSafe export from pos. Every record but the first starts with a
// title line, which is discarded; the first record follows the file's line "Mobile AM Export:"
// instead. Then, as in a CryptInfo export, "label: value" lines up to a blank line fill the
// fields in order (values beyond the tenth become note parts); the type slot stays empty.
// Returns the position after the record; out.values is empty when no record is left.
std::size_t ReadMobileSafeLine(std::string_view text, std::size_t pos, ExchangeLine& out);

} // namespace cofferly
