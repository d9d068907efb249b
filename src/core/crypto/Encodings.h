#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cofferly {

// Each byte as two digits from "0123456789ABCDEF", high half first, no prefix or separator.
// Credentials travel this way; with "0x" in front, custom icons and the hint values.
std::string HexUpper(std::span<const unsigned char> bytes);

// "0x" followed by two lower-case digits per byte: how encrypted vault values, attachments and a
// new password are sent. No bytes give "0x".
std::string Hex0xLower(std::span<const unsigned char> bytes);

// Base64 of vault values, icons and hint values as the server sends them. Characters outside the
// alphabet ("=", spaces, line breaks, anything else) are skipped; decoding ends at the end of the
// text or at a zero byte. A final group of four, three, two or one characters gives three, two,
// one or no bytes.
//
// The whole text is decoded whatever its length: counting it in 16 bits, as the server's own
// values never needed, would silently cut an icon of more than 65535 characters.
std::vector<unsigned char> DecodeFieldBase64(std::string_view text);
// The same into out, replacing its contents; its storage is kept for the next value.
void DecodeFieldBase64(std::string_view text, std::vector<unsigned char>& out);

// Base64 of attachment contents: groups of four characters, ending at the first "=" or at the
// first character outside the alphabet (whatever follows is ignored). A final group of two or
// three characters gives one or two bytes; a single character gives none.
std::vector<unsigned char> DecodeAttachmentBase64(std::string_view text);

} // namespace cofferly
