#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace cofferly {

class CBlowfish;

// Each password entry of the exchange-file dialogs takes at most this many characters.
inline constexpr std::size_t kMaxExchangePasswordLength = 32;

// The export password dialog's OK rules on the two entries, each cut to 32 characters as its
// edit box would: 0 when accepted (an empty password means an unprotected file), else the
// message to show: 137 when they differ, 155 when the password is too weak.
unsigned CheckExportPassword(std::string_view password, std::string_view confirm);

// The key schedule of an accepted export password (cut to 32 characters); null for an empty
// password, which leaves the file unprotected.
std::unique_ptr<CBlowfish> MakeExchangeKey(std::string_view password);

} // namespace cofferly
