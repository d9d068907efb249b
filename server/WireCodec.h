#pragma once

#include <string>
#include <string_view>

namespace cofferly {

// The encodings the service speaks: clients send binary values as hexadecimal
// (credentials without a prefix, vault values and pictures behind "0x"), and
// the server hands binary values back as Base64.

// Decodes hexadecimal digits of either case; false on an odd length or a
// non-hexadecimal character (out is then left empty).
bool DecodeHex(std::string_view hex, std::string& out);

// Decodes "0x" followed by hexadecimal digits; false when the prefix is missing
// or the digits do not decode.
bool Decode0xHex(std::string_view text, std::string& out);

std::string Base64Encode(std::string_view bytes);
// Base64Encode appended to out.
void AppendBase64(std::string& out, std::string_view bytes);

// True when text is exactly sixteen upper-case hexadecimal digits, the wire
// form of every item identifier.
bool IsIdText(std::string_view text);

// Parses an optionally signed decimal number that must fill the whole text and
// fit the given range.
bool ParseInteger(std::string_view text, long long minimum, long long maximum, long long& value);

} // namespace cofferly
