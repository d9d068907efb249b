#pragma once

#include "core/crypto/CRijndael.h"
#include "core/crypto/Encodings.h"
#include "core/crypto/SecureWipe.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cofferly {

// Rijndael with a 16-byte key made from text, 16-byte blocks, ECB and the all-zero chaining block:
// the cipher of credentials, vault values, the remembered master password and a new password.
// Every result is an owning container; nothing is left for the caller to free.
class CDBEncrypter : public CRijndael {
public:
    static constexpr std::size_t kKeySize = 16;
    static constexpr std::size_t kBlockSize = 16;

    // Un-keyed, as the connection's shared encrypter starts.
    CDBEncrypter() = default;
    // Keyed at once from the text (the service key, for the short-lived encrypters).
    explicit CDBEncrypter(std::string_view keyText);

    // The first 16 characters of the text, padded with spaces to 16 bytes, become the key; an
    // empty text gives 16 spaces. False only if the cipher refuses the key.
    bool SetKeyFromText(std::string_view text);

    // The text followed by zero bytes up to the next multiple of 16 (nothing for an empty text),
    // encrypted; the result's size is that rounded length. Bytes stay zero if the cipher is not
    // keyed.
    //
    // Earlier clients copied the text into a fixed 4096-byte area and so handled at most 4095
    // characters. Here the area grows with the text, so a longer value is encrypted whole and
    // comes back whole from DecryptText instead of overrunning or being cut; every text within
    // the old limit gives exactly the bytes it always did.
    std::vector<unsigned char> EncryptText(std::string_view text);

    // The decryption of the bytes, the same size as the input. All zero when the input is empty,
    // not a multiple of 16 bytes (a value encrypted under another key or damaged) or the cipher is
    // not keyed. Wiped when released.
    SecureBytes DecryptBytes(std::span<const unsigned char> bytes);

    // DecryptBytes read as text up to its first zero byte, which drops the padding; a value that
    // cannot be decrypted reads as an empty text.
    std::string DecryptText(std::span<const unsigned char> bytes);
    // The same, decrypting through work: a buffer the caller keeps across many values, so that
    // each value costs no more than its text. Reads only the key schedule, so one keyed
    // encrypter may serve several threads this way, each with a work buffer of its own.
    std::string DecryptText(std::span<const unsigned char> bytes, SecureBytes& work) const;
};

} // namespace cofferly
