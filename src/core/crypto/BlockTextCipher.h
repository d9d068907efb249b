#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cofferly {

// The cipher of the hint question and answer: Rijndael with 16-byte blocks, one block call per
// 16-character slice, keyed with the first 16 characters of the key text padded with zero bytes
// (not spaces). The server keeps these values as "0x" + HexUpper of every byte.

// Each 16-character slice of the text, zero-padded, encrypted, then one extra zero byte:
// 16 * ceil(L / 16) + 1 bytes. An empty text gives the single zero byte.
std::vector<unsigned char> BlockEncryptText(std::string_view keyText, std::string_view text);

// Each whole 16-byte block decrypted and appended up to its first zero byte; a trailing partial
// block (the extra zero byte among them) is ignored.
std::string BlockDecryptText(std::string_view keyText, std::span<const unsigned char> bytes);

} // namespace cofferly
