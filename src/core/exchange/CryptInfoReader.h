#pragma once

#include "core/exchange/ExchangeLine.h"

#include <cstddef>
#include <string_view>

namespace cofferly {

// Reads one record of a CryptInfo export from pos: a run of "label: value" lines that ends at a
// blank line (one followed by a line without a colon continues the last value instead). The
// type slot stays empty and each value fills the next field; a line beginning "Note:" makes its
// value the note. The file's first line "CryptInfo Export" is skipped. Returns the position
// after the record; out.values is empty when no record is left.
std::size_t ReadCryptInfoLine(std::string_view text, std::size_t pos, ExchangeLine& out);

} // namespace cofferly
