#pragma once

#include "core/exchange/ExchangeLine.h"

#include <cstddef>
#include <string_view>

namespace cofferly {

// Reads one card of an eWallet export from pos. "Category:" lines in front of the card are
// passed over; "Card Type:" names the type; "label: value" lines, "Card Name:" among them, fill
// at most six fields; a note line ("Note:", "Notes:", "Card Notes:"), or any line once six fields
// are filled, starts the note, which takes every line up to the next card. A card ends at the
// next line beginning "Card Name:" or "Category:". Returns the position after the card;
// out.values is empty when no card is left.
std::size_t ReadEWalletLine(std::string_view text, std::size_t pos, ExchangeLine& out);

} // namespace cofferly
