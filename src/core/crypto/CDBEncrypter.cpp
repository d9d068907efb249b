/*
 * Wraps CRijndael with a text-derived 16-byte key and whole-buffer ECB calls that never let a
 * CRijndaelError escape. Encryption zero-pads the text to whole blocks in a wiped buffer.
 * Decryption either fills a wiped buffer or, for text, goes block by block through DecryptBlock,
 * which is const and leaves the chaining state alone.
 */
#include "core/crypto/CDBEncrypter.h"

#include <algorithm>
#include <cstring>

namespace cofferly {

CDBEncrypter::CDBEncrypter(std::string_view keyText) {
    SetKeyFromText(keyText);
}

bool CDBEncrypter::SetKeyFromText(std::string_view text) {
    unsigned char key[kKeySize];
    // Spaces fill what the text does not: "abc" gives "abc" followed by 13 spaces, and a
    // 20-character text uses its first 16.
    std::memset(key, ' ', sizeof key);
    std::memcpy(key, text.data(), std::min(text.size(), sizeof key));
    bool keyed = true;
    try {
        SetKey(key, sm_chain0, static_cast<int>(kKeySize), static_cast<int>(kBlockSize));
    } catch (const CRijndaelError&) {
        keyed = false;
    }
    SecureWipe(key, sizeof key);
    return keyed;
}

std::vector<unsigned char> CDBEncrypter::EncryptText(std::string_view text) {
    // Example: 20 characters round to 32 bytes with 12 zero bytes after the text, while 16
    // characters stay 16 bytes with no zero at all.
    const std::size_t rounded = (text.size() + kBlockSize - 1) / kBlockSize * kBlockSize;
    std::vector<unsigned char> result(rounded, 0);
    if (rounded == 0) {
        return result;
    }
    SecureBytes work(rounded, 0);
    std::memcpy(work.data(), text.data(), text.size());
    try {
        EncryptBuffer(work.data(), result.data(), rounded, ECB);
    } catch (const CRijndaelError&) {
        // The cipher checks before it writes, so the result is still all zero.
    }
    return result;
}

SecureBytes CDBEncrypter::DecryptBytes(std::span<const unsigned char> bytes) {
    SecureBytes result(bytes.size(), 0);
    if (bytes.empty()) {
        return result;
    }
    try {
        DecryptBuffer(bytes.data(), result.data(), bytes.size(), ECB);
    } catch (const CRijndaelError&) {
        // The cipher checks before it writes, so the result is still all zero.
    }
    return result;
}

std::string CDBEncrypter::DecryptText(std::span<const unsigned char> bytes) {
    SecureBytes work;
    return DecryptText(bytes, work);
}

std::string CDBEncrypter::DecryptText(std::span<const unsigned char> bytes,
                                      SecureBytes& work) const {
    const std::size_t blockSize = static_cast<std::size_t>(GetBlockSize());
    // An empty, unkeyed or misaligned input returns an empty text without any block call.
    if (bytes.empty() || !IsKeyed() || bytes.size() % blockSize != 0) {
        return std::string();
    }
    // Growing reallocates through the wiping allocator, so no earlier value is left behind.
    work.resize(bytes.size());
    for (std::size_t at = 0; at < bytes.size(); at += blockSize) {
        // DecryptBlock is used rather than DecryptBuffer because DecryptBuffer is not const and
        // moves the chaining state.
        DecryptBlock(bytes.data() + at, work.data() + at);
    }
    const auto end = work.begin() + static_cast<std::ptrdiff_t>(bytes.size());
    // A text that exactly filled its last block has no zero, so find reaches end and all its
    // characters come back.
    return std::string(work.begin(), std::find(work.begin(), end, 0));
}

} // namespace cofferly
