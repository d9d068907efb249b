#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cofferly {

class CBlowfish;

// The unprotected writer keeps at most this many characters of a value's escaped text,
// enclosing quotes included.
inline constexpr std::size_t kMaxWrittenValue = 4095;
// The readers keep at most this many characters of a value as it stands in the file (for a
// protected value, its hexadecimal text).
inline constexpr std::size_t kMaxReadValue = 16383;
// Plain bytes of a protected value that survive the reader's limit: whole 8-byte blocks of
// kMaxReadValue hexadecimal digits, less the terminating zero byte. The protected writer cuts
// at the same length so a value is never cut differently on writing and reading.
inline constexpr std::size_t kMaxProtectedValue = (kMaxReadValue / 2) / 8 * 8 - 1;

// Written form of one text value; with a key the protected form (Blowfish ECB, upper-case
// hexadecimal), without the unprotected one (quoted when needed, CR as VT, LF dropped).
// A value ends at its first zero byte, as the readers would see it.
std::string EncodeValue(std::string_view value, const CBlowfish* key);

// Turns a value as read from the file (ReadRawValue) into its text: without a key each VT
// becomes CR LF; with a key the hexadecimal text is decrypted up to the first zero byte.
std::string DecodeValue(std::string_view raw, const CBlowfish* key);

// True at the end of the text or at a CR or LF: the current line has no further values.
// Inline because the readers ask it before every value.
inline bool AtLineEnd(std::string_view text, std::size_t pos) {
    return pos >= text.size() || text[pos] == '\r' || text[pos] == '\n';
}

// Reads one value at pos (leading white space skipped, quoted up to its closing quote, or up to
// the next comma or line break) and moves pos past it, a comma that follows it directly and
// following blanks other than CR and LF. Keeps at most kMaxReadValue characters but always
// consumes the whole value.
std::string ReadRawValue(std::string_view text, std::size_t& pos);

// ReadRawValue followed by DecodeValue.
std::string ReadValue(std::string_view text, std::size_t& pos, const CBlowfish* key);
// ReadValue into out, reusing the storage out already has.
void ReadValueInto(std::string_view text, std::size_t& pos, const CBlowfish* key, std::string& out);

// Reads one value as a decimal number: leading digits with an optional sign, no digits gives
// 0; values beyond 32 bits saturate instead of overflowing.
std::uint32_t ReadNumber(std::string_view text, std::size_t& pos);

// Skips the remaining values of the current line, stopping at its line break. Values are
// skipped one by one so that a quoted extra value cannot be mistaken for a new line.
std::size_t SkipRemainingValues(std::string_view text, std::size_t pos);

// Skips the current line up to and including its line break, without looking at values.
std::size_t SkipLine(std::string_view text, std::size_t pos);

// Skips white space including blank lines; used at the start of a line.
std::size_t SkipBlank(std::string_view text, std::size_t pos);

std::string HexUpperEncode(std::string_view bytes);
// Decodes pairs of the digits 0-9 and A-F up to the first other character; an odd last digit
// is ignored.
std::string HexUpperDecodePrefix(std::string_view text);

} // namespace cofferly
