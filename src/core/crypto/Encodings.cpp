/*
 * Hex encoding and two kinds of Base64 decoding, built on one lookup table. HexUpper and
 * Hex0xLower share AppendHex and differ only in their digit set and prefix. All three decoders run
 * DecodeBase64, which differs only in whether a character outside the alphabet is skipped or ends
 * decoding.
 */
#include "core/crypto/Encodings.h"

#include <array>

namespace cofferly {

namespace {

constexpr std::string_view kUpperDigits = "0123456789ABCDEF";
constexpr std::string_view kLowerDigits = "0123456789abcdef";
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kNotInAlphabet = -1;

// Runs at compile time: each of the 256 byte values maps to its 6-bit position in kAlphabet, for
// example 'A' to 0, 'a' to 26 and '/' to 63, and every other byte maps to kNotInAlphabet.
constexpr std::array<int, 256> MakeValues() {
    std::array<int, 256> values{};
    values.fill(kNotInAlphabet);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
    }
    return values;
}

constexpr std::array<int, 256> kValues = MakeValues();

// The cast to unsigned char keeps a negative char, a byte of 0x80 or above, from indexing before
// the start of the table.
int ValueOf(char c) {
    return kValues[static_cast<unsigned char>(c)];
}

// The high four bits pick the first digit and the low four the second, so byte 0x3C gives "3C" or
// "3c".
void AppendHex(std::string& out, std::span<const unsigned char> bytes, std::string_view digits) {
    for (const unsigned char b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0x0F]);
    }
}

enum class ForeignCharacter { kSkip, kStop };

// A zero byte ends the text either way: it is outside the alphabet and never skipped.
void DecodeBase64(std::string_view text, ForeignCharacter foreign,
                  std::vector<unsigned char>& out) {
    // Every four characters give three bytes and a final group at most two more.
    out.resize(text.size() / 4 * 3 + 2);
    unsigned char* at = out.data();
    unsigned bits = 0;
    int count = 0;
    for (const char c : text) {
        const int value = ValueOf(c);
        if (value == kNotInAlphabet) {
            if (c == '\0' || foreign == ForeignCharacter::kStop) {
                break;
            }
            continue;
        }
        // Each character adds six bits; after four characters, bits holds 24 bits, which are split
        // into three bytes, high first.
        bits = bits << 6 | static_cast<unsigned>(value);
        if (++count == 4) {
            at[0] = static_cast<unsigned char>(bits >> 16);
            at[1] = static_cast<unsigned char>(bits >> 8);
            at[2] = static_cast<unsigned char>(bits);
            at += 3;
            bits = 0;
            count = 0;
        }
    }
    // A final group of count characters gives count - 1 bytes, read as if filled up with zeros.
    bits <<= 6 * (4 - count);
    // With count 3, bits holds 18 bits and is shifted left by 6, so the bytes come from bits
    // 23..16 and 15..8, which gives two bytes; a count of 0 or 1 gives none.
    for (int i = 0; i < count - 1; ++i) {
        *at++ = static_cast<unsigned char>(bits >> (16 - 8 * i));
    }
    // Trims the vector to the bytes actually written.
    out.resize(static_cast<std::size_t>(at - out.data()));
}

} // namespace

std::string HexUpper(std::span<const unsigned char> bytes) {
    std::string out;
    out.reserve(2 * bytes.size());
    AppendHex(out, bytes, kUpperDigits);
    return out;
}

std::string Hex0xLower(std::span<const unsigned char> bytes) {
    std::string out;
    out.reserve(2 * bytes.size() + 2);
    out = "0x";
    AppendHex(out, bytes, kLowerDigits);
    return out;
}

std::vector<unsigned char> DecodeFieldBase64(std::string_view text) {
    std::vector<unsigned char> out;
    DecodeBase64(text, ForeignCharacter::kSkip, out);
    return out;
}

void DecodeFieldBase64(std::string_view text, std::vector<unsigned char>& out) {
    DecodeBase64(text, ForeignCharacter::kSkip, out);
}

std::vector<unsigned char> DecodeAttachmentBase64(std::string_view text) {
    std::vector<unsigned char> out;
    DecodeBase64(text, ForeignCharacter::kStop, out);
    return out;
}

} // namespace cofferly
