/*
 * Turns the server's password-policy values into a PasswordPolicy, checks account and export
 * passwords against their rules, and builds the refusal text. PolicyFromServer fills the struct
 * that IsPasswordAllowed and DescribePasswordPolicy then read. CheckExportPasswordEntries runs the
 * match check before IsExportPasswordAllowed.
 */
#include "core/password/PasswordPolicy.h"

#include "core/password/PasswordCharsets.h"

#include <algorithm>

namespace cofferly {

PasswordPolicy PolicyFromServer(std::optional<long long> charsetFlag,
                                std::optional<long long> minLength) {
    PasswordPolicy policy;
    // A missing minimum becomes 0, so the struct's default of 4 is replaced by "no minimum" once a
    // reply is read; 300 becomes 255 and -5 becomes 0.
    policy.minLength = static_cast<std::uint8_t>(std::clamp(minLength.value_or(0), 0LL, 255LL));
    const long long flags = charsetFlag.value_or(0);
    // Only bit values 1 and 4 are read; bit value 2 imposes nothing on account passwords.
    policy.lettersRequired = (flags & kGenLower) != 0;
    policy.digitsRequired = (flags & kGenDigits) != 0;
    return policy;
}

bool IsPasswordAllowed(const PasswordPolicy& policy, std::string_view password) {
    // An empty password is refused even when the policy has no minimum and requires nothing.
    if (password.empty()) {
        return false;
    }
    if (policy.minLength > 0 && password.size() < policy.minLength) {
        return false;
    }
    // Letters outside ASCII, such as accented ones, count as neither.
    const bool hasLetter = std::any_of(password.begin(), password.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
    const bool hasDigit =
        std::any_of(password.begin(), password.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (policy.lettersRequired && !hasLetter) {
        return false;
    }
    return !(policy.digitsRequired && !hasDigit);
}

std::string DescribePasswordPolicy(const PasswordPolicy& policy) {
    std::string message =
        "Password must be at least " + std::to_string(policy.minLength) + " characters in length";
    if (policy.lettersRequired && policy.digitsRequired) {
        message += " with at least one alpha and one numberic character.";
    } else if (policy.lettersRequired) {
        message += " with at least one alpha character.";
    } else if (policy.digitsRequired) {
        message += " and at least one numberic character.";
    }
    return message;
}

bool IsExportPasswordAllowed(std::string_view password) {
    if (password.empty()) {
        return true;
    }
    // True when some character differs from the first: "a" and "aaaa" find none and are refused,
    // while "ab" passes.
    return password.find_first_not_of(password.front()) != std::string_view::npos;
}

std::string_view CheckExportPasswordEntries(std::string_view password, std::string_view confirm) {
    if (password != confirm) {
        return kPasswordMismatchMessage;
    }
    // The mismatch is reported first, so two different entries never reach the uniqueness rule.
    return IsExportPasswordAllowed(password) ? std::string_view{} : kExportPasswordRefusal;
}

} // namespace cofferly
