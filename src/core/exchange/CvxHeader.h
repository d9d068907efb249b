#pragma once

#include "core/exchange/ExchangeKind.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace cofferly {

class CBlowfish;

// Encrypted on line 2 of a protected cvx file so that a password can be tested before import.
inline constexpr std::string_view kCheckPhrase = "Quillmoor ferry note 1988-41, Ostrava Ln";
// Line 2 is looked at up to this many characters.
inline constexpr std::size_t kMaxLine2Length = 200;
// A line-2 phrase decoding to more bytes than this is never the right one.
inline constexpr std::size_t kMaxCheckPhraseBytes = 99;

// Appends line 1 for the kind and, for the cvx kinds, line 2: "T," and the encrypted check
// phrase when a key is given, else "F". Each line ends with CR LF.
void WriteExchangeHeader(std::string& buffer, ExchangeKind kind, const CBlowfish* key);

// Line 2 of a cvx text (at most kMaxLine2Length characters, without its line break).
std::string_view ExchangeLine2(std::string_view text);

// Line 2 says protected when its first value begins with "T".
bool IsProtectedExchangeFile(std::string_view text);

// Whether the key schedule made from a typed password opens the protected file text.
bool TestExchangePassword(std::string_view text, const CBlowfish& key);

} // namespace cofferly
