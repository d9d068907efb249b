/*
 * Encrypts a short text one 16-byte block at a time, with a 16-byte key made from text, and
 * decrypts it back to text. Both directions call EncryptBlock or DecryptBlock once per block with
 * no chaining, and wipe the key and the last plain block from the stack.
 */
#include "core/crypto/BlockTextCipher.h"

#include "core/crypto/CRijndael.h"
#include "core/crypto/SecureWipe.h"

#include <algorithm>
#include <cstring>

namespace cofferly {

namespace {

constexpr std::size_t kBlockSize = 16;

void KeyFromText(CRijndael& cipher, std::string_view keyText) {
    unsigned char key[kBlockSize] = {};
    // A key text longer than 16 characters is cut to its first 16, and a shorter one leaves zero
    // bytes after it.
    std::memcpy(key, keyText.data(), std::min(keyText.size(), kBlockSize));
    cipher.SetKey(key, CRijndael::sm_chain0, static_cast<int>(kBlockSize),
                  static_cast<int>(kBlockSize));
    SecureWipe(key, sizeof key);
}

} // namespace

std::vector<unsigned char> BlockEncryptText(std::string_view keyText, std::string_view text) {
    // Examples: 3 characters give 1 block and 17 bytes, 16 characters give 1 block and 17 bytes,
    // and 17 give 2 blocks and 33 bytes.
    const std::size_t blocks = (text.size() + kBlockSize - 1) / kBlockSize;
    std::vector<unsigned char> result(blocks * kBlockSize + 1, 0);
    CRijndael cipher;
    KeyFromText(cipher, keyText);
    unsigned char slice[kBlockSize];
    for (std::size_t i = 0; i < blocks; ++i) {
        const std::string_view part = text.substr(i * kBlockSize, kBlockSize);
        // Clearing the slice each time pads the last, partial slice with zeros rather than with
        // the previous slice's characters.
        std::memset(slice, 0, sizeof slice);
        std::memcpy(slice, part.data(), part.size());
        cipher.EncryptBlock(slice, result.data() + i * kBlockSize);
    }
    SecureWipe(slice, sizeof slice);
    return result;
}

std::string BlockDecryptText(std::string_view keyText, std::span<const unsigned char> bytes) {
    // Reserving up front keeps appends from leaving copies of the text in freed memory.
    std::string text;
    text.reserve(bytes.size());
    CRijndael cipher;
    KeyFromText(cipher, keyText);
    unsigned char block[kBlockSize];
    // Only whole blocks are read: 33 bytes give two blocks and the final byte is skipped.
    for (std::size_t offset = 0; offset + kBlockSize <= bytes.size(); offset += kBlockSize) {
        cipher.DecryptBlock(bytes.data() + offset, block);
        // A block stops at its first zero byte, but later blocks still append, so a zero inside
        // the text drops only the rest of its own block.
        text.append(reinterpret_cast<const char*>(block),
                    std::find(block, block + kBlockSize, 0) - block);
    }
    SecureWipe(block, sizeof block);
    return text;
}

} // namespace cofferly
