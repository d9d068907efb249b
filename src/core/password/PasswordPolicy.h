#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cofferly {

// The company's rules for account passwords, received from the server with the user's
// preferences. The defaults hold until the server's values arrive.
struct PasswordPolicy {
    std::uint8_t minLength = 4; // 0 means no minimum
    bool lettersRequired = false;
    bool digitsRequired = false;
};

// Builds the policy from PASSWDPOLICYCHARSETFLAG and PASSWDPOLICYMINLENGTH as read from the
// reply; a missing value counts as 0. Bit value 1 requires letters, bit value 4 digits.
// The minimum is kept in 8 bits, so values outside 0..255 are clamped rather than wrapped.
PasswordPolicy PolicyFromServer(std::optional<long long> charsetFlag,
                                std::optional<long long> minLength);

bool IsPasswordAllowed(const PasswordPolicy& policy, std::string_view password);

// The text shown when a new account password is refused.
std::string DescribePasswordPolicy(const PasswordPolicy& policy);

inline constexpr std::string_view kPasswordMismatchMessage =
    "Your new password doesn't match the confirm password.";
inline constexpr std::string_view kExportPasswordRefusal =
    "Passwords must be at least 2 characters and have at least two unique characters.";

// The optional password of an exported record-exchange file: empty (no protection), or at
// least two characters that are not all the same.
bool IsExportPasswordAllowed(std::string_view password);

// The export dialog's checks in its order: the two entries must match, then the rule above.
// Returns the message to show, or an empty text when the password is accepted.
std::string_view CheckExportPasswordEntries(std::string_view password, std::string_view confirm);

} // namespace cofferly
