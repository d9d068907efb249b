#pragma once

#include "core/crypto/SecureWipe.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace cofferly {

// Attachment contents use Rijndael with a 24-byte key and 24-byte blocks, ECB. The key is the
// first 23 characters of the attachment's key text followed by zero bytes (the 16-character key
// texts give their 16 characters and 8 zeros).
inline constexpr std::size_t kAttachmentBlockSize = 24;

// The contents zero-padded to the next multiple of 24 bytes, encrypted. Empty when there is
// nothing to encrypt (an empty file), which the upload treats as failure.
std::vector<unsigned char> EncryptAttachment(std::string_view keyText,
                                             std::span<const unsigned char> contents);

// The decrypted bytes, padding included: the length before padding is not kept anywhere, so a
// restored file keeps up to 23 trailing zero bytes. Nothing when the bytes are not a positive
// multiple of 24 (damaged or cut short), so no half-decrypted file is ever written.
std::optional<SecureBytes> DecryptAttachment(std::string_view keyText,
                                             std::span<const unsigned char> bytes);

} // namespace cofferly
