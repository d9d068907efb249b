#pragma once

#include <string_view>

namespace cofferly {

// Bits of the generator flags. The same word is kept in the PWDGENFLAG preference, and the
// server's password-policy flag reuses bits 0 to 2 with the same meaning.
enum PasswordGenFlag : unsigned {
    kGenLower = 1,
    kGenUpper = 2,
    kGenDigits = 4,
    kGenSymbols = 8,
    kGenExtended = 16,
    kGenPronounceable = 32,
};

// The five character-set bits; bit 5 only chooses the method.
inline constexpr unsigned kGenCharsetMask = 31;
inline constexpr unsigned kGenAllFlagsMask = 63;

inline constexpr std::string_view kLowerChars = "abcdefghijklmnopqrstuvwxyz";
inline constexpr std::string_view kUpperChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr std::string_view kDigitChars = "0123456789";

// The pronounceable method picks symbols by index, so this order is part of its behaviour.
inline constexpr std::string_view kSymbolChars = "`~!@#$%^&*()-_=+[{]}\\|'\";:,<.>/?";

// Windows-1252 lower-case accented letters 0xE0 to 0xFF without the division sign 0xF7.
inline constexpr std::string_view kExtendedChars =
    "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF"
    "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF";

} // namespace cofferly
