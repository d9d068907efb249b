/*
 * Encrypts and decrypts attachment contents with 24-byte-block Rijndael in ECB mode, building the
 * key from text on each call. Encryption zero-pads the contents to whole blocks in a wiped buffer.
 * Decryption rejects input that is not whole blocks before the cipher sees it, so CRijndael's
 * length check never fails here.
 */
#include "core/crypto/AttachmentCipher.h"

#include "core/crypto/CRijndael.h"

#include <algorithm>
#include <cstring>

namespace cofferly {

namespace {

constexpr int kKeySize = 24;

void KeyFromText(CRijndael& cipher, std::string_view keyText) {
    // The last key byte is always zero, whatever the length of the text.
    unsigned char key[kKeySize] = {};
    // At most 23 bytes are copied. A 30-character text uses its first 23, and an 8-character text
    // leaves 16 zero bytes.
    std::memcpy(key, keyText.data(), std::min<std::size_t>(keyText.size(), kKeySize - 1));
    cipher.SetKey(key, CRijndael::sm_chain0, kKeySize, static_cast<int>(kAttachmentBlockSize));
    SecureWipe(key, sizeof key);
}

} // namespace

std::vector<unsigned char> EncryptAttachment(std::string_view keyText,
                                             std::span<const unsigned char> contents) {
    if (contents.empty()) {
        return {};
    }
    // Rounds up to whole blocks: 50 bytes give (50 + 23) / 24 * 24 = 72, so 22 zero bytes follow
    // the contents.
    const std::size_t padded =
        (contents.size() + kAttachmentBlockSize - 1) / kAttachmentBlockSize * kAttachmentBlockSize;
    // The padded plain copy lives in SecureBytes, so it is wiped when released. Only the
    // ciphertext goes out in a plain vector.
    SecureBytes plain(padded, 0);
    std::copy(contents.begin(), contents.end(), plain.begin());
    std::vector<unsigned char> result(padded);
    CRijndael cipher;
    KeyFromText(cipher, keyText);
    cipher.EncryptBuffer(plain.data(), result.data(), padded, CRijndael::ECB);
    return result;
}

std::optional<SecureBytes> DecryptAttachment(std::string_view keyText,
                                             std::span<const unsigned char> bytes) {
    if (bytes.empty() || bytes.size() % kAttachmentBlockSize != 0) {
        return std::nullopt;
    }
    SecureBytes result(bytes.size());
    CRijndael cipher;
    KeyFromText(cipher, keyText);
    cipher.DecryptBuffer(bytes.data(), result.data(), bytes.size(), CRijndael::ECB);
    return result;
}

} // namespace cofferly
