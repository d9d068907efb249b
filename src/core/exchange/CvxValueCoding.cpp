#include "core/exchange/CvxValueCoding.h"

#include "core/exchange/CBlowfish.h"

#include <algorithm>
#include <limits>

namespace cofferly {

namespace {

constexpr char kVt = '\x0B';

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == kVt || c == '\f';
}

bool IsBlankInLine(char c) {
    return c == ' ' || c == '\t' || c == kVt || c == '\f';
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string_view UpToZero(std::string_view value) {
    return value.substr(0, std::min(value.find('\0'), value.size()));
}

std::string EncodePlain(std::string_view value) {
    const bool quoted = value.find_first_of(",\"") != std::string_view::npos;
    // A quoted value keeps room for its closing quote, and a doubled quote is never split:
    // either would let the reader run the value on into the rest of the line.
    const std::size_t limit = quoted ? kMaxWrittenValue - 1 : kMaxWrittenValue;
    std::string out;
    if (quoted) {
        out += '"';
    }
    for (const char c : value) {
        if (c == '\n') {
            continue;
        }
        const std::size_t width = c == '"' ? 2 : 1;
        if (out.size() + width > limit) {
            break;
        }
        if (c == '"') {
            out += "\"\"";
        } else {
            out += c == '\r' ? kVt : c;
        }
    }
    if (quoted) {
        out += '"';
    }
    return out;
}

std::string EncodeProtected(std::string_view value, const CBlowfish& key) {
    value = value.substr(0, std::min(value.size(), kMaxProtectedValue));
    const std::size_t padded = (value.size() / CBlowfish::kBlockSize + 1) * CBlowfish::kBlockSize;
    std::string buffer(value);
    buffer.resize(padded, '\0');
    key.EncryptEcb(reinterpret_cast<unsigned char*>(buffer.data()), buffer.size());
    return HexUpperEncode(buffer);
}

std::string DecodeProtected(std::string_view raw, const CBlowfish& key) {
    std::string bytes = HexUpperDecodePrefix(raw);
    bytes.resize(bytes.size() / CBlowfish::kBlockSize * CBlowfish::kBlockSize);
    key.DecryptEcb(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
    const std::size_t end = std::min({bytes.find('\0'), bytes.size(), kMaxProtectedValue});
    bytes.resize(end);
    return bytes;
}

} // namespace

std::string EncodeValue(std::string_view value, const CBlowfish* key) {
    value = UpToZero(value);
    return key != nullptr ? EncodeProtected(value, *key) : EncodePlain(value);
}

std::string DecodeValue(std::string_view raw, const CBlowfish* key) {
    if (key != nullptr) {
        return DecodeProtected(raw, *key);
    }
    std::string out;
    out.reserve(raw.size());
    for (const char c : raw) {
        if (c == kVt) {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

bool AtLineEnd(std::string_view text, std::size_t pos) {
    return pos >= text.size() || text[pos] == '\r' || text[pos] == '\n';
}

std::string ReadRawValue(std::string_view text, std::size_t& pos) {
    pos = SkipBlank(text, pos);
    std::string out;
    auto keep = [&out](char c) {
        if (out.size() < kMaxReadValue) {
            out += c;
        }
    };
    if (pos < text.size() && text[pos] == '"') {
        ++pos;
        while (pos < text.size()) {
            if (text[pos] == '"') {
                if (pos + 1 < text.size() && text[pos + 1] == '"') {
                    keep('"');
                    pos += 2;
                    continue;
                }
                ++pos;
                break;
            }
            keep(text[pos++]);
        }
        // Anything between the closing quote and the next separator is not part of the value.
        while (pos < text.size() && text[pos] != ',' && !AtLineEnd(text, pos)) {
            ++pos;
        }
    } else {
        while (pos < text.size() && text[pos] != ',' && !AtLineEnd(text, pos)) {
            keep(text[pos++]);
        }
    }
    if (pos < text.size() && text[pos] == ',') {
        ++pos;
    }
    while (pos < text.size() && IsBlankInLine(text[pos])) {
        ++pos;
    }
    return out;
}

std::string ReadValue(std::string_view text, std::size_t& pos, const CBlowfish* key) {
    return DecodeValue(ReadRawValue(text, pos), key);
}

std::uint32_t ReadNumber(std::string_view text, std::size_t& pos) {
    const std::string raw = ReadRawValue(text, pos);
    std::size_t i = 0;
    while (i < raw.size() && IsBlank(raw[i])) {
        ++i;
    }
    bool negative = false;
    if (i < raw.size() && (raw[i] == '+' || raw[i] == '-')) {
        negative = raw[i] == '-';
        ++i;
    }
    constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t value = 0;
    for (; i < raw.size() && raw[i] >= '0' && raw[i] <= '9'; ++i) {
        const auto digit = static_cast<std::uint32_t>(raw[i] - '0');
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return negative ? 0u - value : value;
}

std::size_t SkipRemainingValues(std::string_view text, std::size_t pos) {
    while (!AtLineEnd(text, pos)) {
        ReadRawValue(text, pos);
    }
    return pos;
}

std::size_t SkipLine(std::string_view text, std::size_t pos) {
    while (!AtLineEnd(text, pos)) {
        ++pos;
    }
    if (pos < text.size() && text[pos] == '\r') {
        ++pos;
    }
    if (pos < text.size() && text[pos] == '\n') {
        ++pos;
    }
    return pos;
}

std::size_t SkipBlank(std::string_view text, std::size_t pos) {
    while (pos < text.size() && IsBlank(text[pos])) {
        ++pos;
    }
    return pos;
}

std::string HexUpperEncode(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

std::string HexUpperDecodePrefix(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        const int high = HexDigitValue(text[i]);
        const int low = HexDigitValue(text[i + 1]);
        if (high < 0 || low < 0) {
            break;
        }
        out += static_cast<char>((high << 4) | low);
    }
    return out;
}

} // namespace cofferly
