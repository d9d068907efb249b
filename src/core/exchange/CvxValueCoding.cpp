#include "core/exchange/CvxValueCoding.h"

#include "core/exchange/CBlowfish.h"

#include <algorithm>
#include <array>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Appends an unprotected value's text, each VT standing for CR LF.
void AppendPlainDecoded(std::string& out, std::string_view raw) {
    std::size_t vt = raw.find(kVt);
    if (vt == std::string_view::npos) {
        out.append(raw);
        return;
    }
    out.reserve(out.size() + raw.size() +
                static_cast<std::size_t>(
                    std::count(raw.begin() + static_cast<std::ptrdiff_t>(vt), raw.end(), kVt)));
    for (; vt != std::string_view::npos; vt = raw.find(kVt)) {
        out.append(raw.substr(0, vt));
        out.append("\r\n");
        raw.remove_prefix(vt + 1);
    }
    out.append(raw);
}

// Classes of the characters the readers test every character of a file for, looked up in a
// table: bit 1 ends an unquoted value (comma, CR, LF), bit 2 is the VT that stands for CR LF.
constexpr unsigned char kEndsValue = 1;
constexpr unsigned char kIsVt = 2;
constexpr std::array<unsigned char, 256> kCharClass = [] {
    std::array<unsigned char, 256> classes{};
    classes[static_cast<unsigned char>(',')] = kEndsValue;
    classes[static_cast<unsigned char>('\r')] = kEndsValue;
    classes[static_cast<unsigned char>('\n')] = kEndsValue;
    classes[static_cast<unsigned char>(kVt)] = kIsVt;
    return classes;
}();

// The first place at or after at that ends an unquoted value (comma, CR, LF), or the end of
// the text; sawVt tells whether a VT lies before it. Sixteen bytes are tested at once, so the
// common run of ordinary text is not looked at a byte at a time.
std::size_t FindValueEnd(std::string_view text, std::size_t at, bool& sawVt) {
    const std::size_t size = text.size();
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i vt = _mm_set1_epi8(kVt);
    for (; size - at >= 16; at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        const auto ends = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, comma), _mm_cmpeq_epi8(block, cr)),
                         _mm_cmpeq_epi8(block, lf))));
        const auto vts = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, vt)));
        if (ends != 0) {
            const int first = __builtin_ctz(ends);
            sawVt = sawVt || (vts & ((1u << first) - 1u)) != 0;
            return at + static_cast<std::size_t>(first);
        }
        sawVt = sawVt || vts != 0;
    }
#endif
    for (; at < size; ++at) {
        const unsigned char found = kCharClass[static_cast<unsigned char>(text[at])];
        if ((found & kEndsValue) != 0) {
            break;
        }
        sawVt = sawVt || (found & kIsVt) != 0;
    }
    return at;
}

// Walks the value at pos as ReadRawValue describes it and hands its kept characters to keep in
// runs, so that callers copy each run once instead of a byte at a time. The second argument
// of keep is false when the run is known to hold no VT.
template <typename Keep> void ScanRawValue(std::string_view text, std::size_t& pos, Keep&& keep) {
    // Most values start right after their comma.
    if (pos < text.size() && IsBlank(text[pos])) {
        pos = SkipBlank(text, pos);
    }
    std::size_t kept = 0;
    auto keepRun = [&](std::string_view run, bool mayHoldVt) {
        const std::size_t take = std::min(run.size(), kMaxReadValue - kept);
        if (take != 0) {
            keep(run.substr(0, take), mayHoldVt);
            kept += take;
        }
    };
    const std::size_t size = text.size();
    if (pos < size && text[pos] == '"') {
        ++pos;
        while (pos < size) {
            const std::size_t quote = text.find('"', pos);
            if (quote == std::string_view::npos) {
                keepRun(text.substr(pos), true);
                pos = size;
                break;
            }
            keepRun(text.substr(pos, quote - pos), true);
            pos = quote + 1;
            if (pos < size && text[pos] == '"') {
                keepRun(text.substr(pos, 1), false);
                ++pos;
                continue;
            }
            break;
        }
        // The value ends at its closing quote. Text that follows it before the next comma is
        // read as a value of its own rather than dropped; our writer never puts any there.
    } else {
        const std::size_t start = pos;
        bool sawVt = false;
        pos = FindValueEnd(text, pos, sawVt);
        keepRun(text.substr(start, pos - start), sawVt);
    }
    if (pos < size && text[pos] == ',') {
        ++pos;
    }
    while (pos < size && IsBlankInLine(text[pos])) {
        ++pos;
    }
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
    AppendPlainDecoded(out, raw);
    return out;
}

std::string ReadRawValue(std::string_view text, std::size_t& pos) {
    std::string out;
    ScanRawValue(text, pos, [&out](std::string_view piece, bool) { out.append(piece); });
    return out;
}

std::string ReadValue(std::string_view text, std::size_t& pos, const CBlowfish* key) {
    std::string out;
    ReadValueInto(text, pos, key, out);
    return out;
}

void ReadValueInto(std::string_view text, std::size_t& pos, const CBlowfish* key,
                   std::string& out) {
    if (key != nullptr) {
        out = DecodeProtected(ReadRawValue(text, pos), *key);
        return;
    }
    out.clear();
    ScanRawValue(text, pos, [&out](std::string_view piece, bool mayHoldVt) {
        if (mayHoldVt) {
            AppendPlainDecoded(out, piece);
        } else {
            out.append(piece);
        }
    });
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
        ScanRawValue(text, pos, [](std::string_view, bool) {});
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
