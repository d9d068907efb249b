#pragma once

#include "core/exchange/ExchangeKind.h"
#include "core/exchange/ExchangeLine.h"

#include <cstddef>
#include <string_view>

namespace cofferly {

class CBlowfish;

// Reads the next type or record line of a cvx text of the given version (kinds 2 to 5) from
// pos, skipping lines 1 and 2 at the start of the text and any blank lines. key decrypts the
// text values of a protected file. Returns the position after the line; out.values is empty
// when no line is left or the kind is not a cvx kind. Short lines give empty trailing values, extra
// values are ignored.
std::size_t ReadCvxLine(std::string_view text, std::size_t pos, ExchangeKind kind,
                        const CBlowfish* key, ExchangeLine& out);

} // namespace cofferly
