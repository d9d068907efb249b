/*
 * Hex helpers for the crypto tests: FromHex reads two digits per byte, ToHex writes two lowercase
 * digits per byte, and Bytes copies each character of a text into one byte.
 */
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cofferly::test {

// Bytes from lower- or upper-case hexadecimal digits, two per byte.
inline std::vector<unsigned char> FromHex(std::string_view hex) {
    // Digits map directly; letters are lower-cased by setting bit 0x20, so 'A' and 'a' both give
    // 10, and "A5" gives 10 * 16 + 5 = 0xA5.
    const auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    std::vector<unsigned char> bytes;
    // The i + 1 bound drops a final unpaired digit.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<unsigned char>(digit(hex[i]) * 16 + digit(hex[i + 1])));
    }
    return bytes;
}

inline std::string ToHex(std::span<const unsigned char> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char b : bytes) {
        // The high nibble is written first, so 0xA5 becomes "a5".
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

inline std::vector<unsigned char> Bytes(std::string_view text) {
    return std::vector<unsigned char>(text.begin(), text.end());
}

} // namespace cofferly::test
