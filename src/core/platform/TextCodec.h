#pragma once

#include <string>
#include <string_view>

namespace cofferly {

// The Unicode character of one Windows-1252 byte. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of the same
// number, so that every byte survives a trip through Unicode.
char32_t Cp1252ToCodePoint(unsigned char byte);

// No byte above 127: the same text in Windows-1252 and in UTF-8.
bool IsAscii(std::string_view text);

// Windows-1252 bytes as UTF-8.
std::string Cp1252ToUtf8(std::string_view text);

// UTF-8 as Windows-1252 bytes: a character the code page cannot hold, and every byte of
// an invalid sequence, becomes '?'.
std::string Utf8ToCp1252(std::string_view text);

// Lower case of one Windows-1252 byte: ASCII letters, the Latin-1 letters 0xC0..0xDE apart
// from the multiplication sign, and the code-page-only pairs Š/š, Œ/œ, Ž/ž and Ÿ/ÿ.
constexpr unsigned char Cp1252LowerByte(unsigned char byte) {
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7))
        return static_cast<unsigned char>(byte + 0x20);
    switch (byte) {
    case 0x8A:
    case 0x8C:
    case 0x8E:
        return static_cast<unsigned char>(byte + 0x10);
    case 0x9F:
        return 0xFF;
    default:
        return byte;
    }
}

// Lower case of a Windows-1252 text, letters with diacritics and the three
// code-page-only pairs (Š/š, Œ/œ, Ž/ž) and Ÿ/ÿ included; independent of the C locale.
std::string Cp1252ToLower(std::string_view text);

} // namespace cofferly
