#include "core/crypto/Encodings.h"

#include <array>

namespace cofferly {

namespace {

constexpr std::string_view kUpperDigits = "0123456789ABCDEF";
constexpr std::string_view kLowerDigits = "0123456789abcdef";
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kNotInAlphabet = -1;

constexpr std::array<int, 256> MakeValues() {
    std::array<int, 256> values{};
    values.fill(kNotInAlphabet);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
    }
    return values;
}

constexpr std::array<int, 256> kValues = MakeValues();

int ValueOf(char c) {
    return kValues[static_cast<unsigned char>(c)];
}

void AppendHex(std::string& out, std::span<const unsigned char> bytes, std::string_view digits) {
    for (const unsigned char b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0x0F]);
    }
}

// Appends what count (1..4) collected six-bit values stand for: count - 1 bytes.
void AppendGroup(std::vector<unsigned char>& out, const int (&group)[4], int count) {
    const unsigned bits = (static_cast<unsigned>(group[0]) << 18) |
                          (static_cast<unsigned>(group[1]) << 12) |
                          (static_cast<unsigned>(group[2]) << 6) | static_cast<unsigned>(group[3]);
    for (int i = 0; i < count - 1; ++i) {
        out.push_back(static_cast<unsigned char>(bits >> (16 - 8 * i)));
    }
}

enum class ForeignCharacter { kSkip, kStop };

// A zero byte ends the text either way: it is outside the alphabet and never skipped.
std::vector<unsigned char> DecodeBase64(std::string_view text, ForeignCharacter foreign) {
    std::vector<unsigned char> out;
    out.reserve(text.size() / 4 * 3 + 2);
    int group[4] = {};
    int count = 0;
    for (const char c : text) {
        const int value = ValueOf(c);
        if (value == kNotInAlphabet) {
            if (c == '\0' || foreign == ForeignCharacter::kStop) {
                break;
            }
            continue;
        }
        group[count++] = value;
        if (count == 4) {
            AppendGroup(out, group, count);
            count = 0;
            group[0] = group[1] = group[2] = group[3] = 0;
        }
    }
    AppendGroup(out, group, count);
    return out;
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
    return DecodeBase64(text, ForeignCharacter::kSkip);
}

std::vector<unsigned char> DecodeAttachmentBase64(std::string_view text) {
    return DecodeBase64(text, ForeignCharacter::kStop);
}

} // namespace cofferly
