/*
 * Decodes client hex into raw bytes two digits at a time, and writes Base64 straight into a buffer
 * sized for the whole output. It also checks the sixteen-digit id form and parses range-checked
 * integers. The functions keep no shared state.
 */
#include "server/WireCodec.h"

#include <charconv>

namespace cofferly {

namespace {

// The -1 for anything that is not a hex digit lets DecodeHex reject both digits of a pair with one
// test.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

} // namespace

bool DecodeHex(std::string_view hex, std::string& out) {
    out.clear();
    // An odd length is rejected before anything is written.
    if (hex.size() % 2 != 0) {
        return false;
    }
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexValue(hex[i]);
        const int low = HexValue(hex[i + 1]);
        if (high < 0 || low < 0) {
            // Bytes already decoded are dropped, so a failure never hands back a partial value;
            // for example "414G" fails at "4G".
            out.clear();
            return false;
        }
        // The high digit fills the upper four bits, so "4a" gives 4 << 4 | 10, the byte 0x4A.
        out.push_back(static_cast<char>((high << 4) | low));
    }
    return true;
}

bool Decode0xHex(std::string_view text, std::string& out) {
    // Bare "0x" passes this check and decodes to an empty value with true.
    if (text.size() < 2 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) {
        out.clear();
        return false;
    }
    return DecodeHex(text.substr(2), out);
}

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    AppendBase64(out, bytes);
    return out;
}

void AppendBase64(std::string& out, std::string_view bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::size_t start = out.size();
    // Four characters are reserved per started group of three bytes; for example five bytes give
    // (5 + 2) / 3 * 4 = 8 characters.
    out.resize(start + (bytes.size() + 2) / 3 * 4);
    char* to = out.data() + start;
    std::size_t i = 0;
    // Each full group is packed into 24 bits and split into four 6-bit alphabet indices.
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        *to++ = kAlphabet[(v >> 18) & 63];
        *to++ = kAlphabet[(v >> 12) & 63];
        *to++ = kAlphabet[(v >> 6) & 63];
        *to++ = kAlphabet[v & 63];
    }
    // One leftover byte yields two characters plus "==", and two yield three plus "=". For example
    // the single byte 0x4D gives indices 19 and 16, which is "TQ==".
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) {
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        *to++ = kAlphabet[(v >> 18) & 63];
        *to++ = kAlphabet[(v >> 12) & 63];
        *to++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        *to++ = '=';
    }
}

bool IsIdText(std::string_view text) {
    // Unlike DecodeHex, lower-case digits are refused here.
    if (text.size() != 16) {
        return false;
    }
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

bool ParseInteger(std::string_view text, long long minimum, long long maximum, long long& value) {
    if (text.empty()) {
        return false;
    }
    long long parsed = 0;
    const char* first = text.data();
    // from_chars rejects a leading '+', so it is skipped by hand, while a '-' is left for
    // from_chars to read.
    if (*first == '+') {
        ++first;
    }
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, parsed);
    // end != last rejects trailing characters such as "12a", and from_chars reports an overflowing
    // number as an error. value stays unchanged on every failure.
    if (error != std::errc() || end != last || parsed < minimum || parsed > maximum) {
        return false;
    }
    value = parsed;
    return true;
}

} // namespace cofferly
