/*
 * Encrypts and decrypts attachment files chunk by chunk, from stream to stream or from path to
 * path. The path forms rebuild the Blowfish key schedule from the stored key text on each call.
 * They hand the stream forms to TransformFile, which opens both files and removes the output when
 * any step fails.
 */
#include "core/exchange/FileCipher.h"

#include "core/crypto/SecureWipe.h"
#include "core/exchange/CBlowfish.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <istream>
#include <ostream>
#include <system_error>

namespace cofferly {

namespace {

using Chunk = std::array<char, FileCipher::kChunkSize>;

unsigned char* Bytes(Chunk& chunk) {
    return reinterpret_cast<unsigned char*>(chunk.data());
}

// Reads up to a chunk; false on a read error (reaching the end is none).
bool ReadChunk(std::istream& in, Chunk& chunk, std::size_t& got) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    got = static_cast<std::size_t>(in.gcount());
    return !in.bad();
}

// Runs one direction of the cipher from a file to a file; a half-written output is removed.
template <typename Transform>
bool TransformFile(const std::filesystem::path& from, const std::filesystem::path& to,
                   Transform transform) {
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        return false;
    }
    bool ok = false;
    {
        std::ofstream out(to, std::ios::binary | std::ios::trunc);
        if (!out) {
            return false;
        }
        ok = transform(in, out);
        // Closing flushes, so a write error may only show up here.
        out.close();
        ok = ok && !out.fail();
    }
    if (!ok) {
        std::error_code ignored;
        std::filesystem::remove(to, ignored);
    }
    return ok;
}

} // namespace

FileCipher::FileCipher(std::string keyText, std::filesystem::path target)
    : m_keyText(std::move(keyText)), m_target(std::move(target)) {}

// The key text is secret, so it is wiped before its storage is released.
FileCipher::~FileCipher() {
    SecureWipe(m_keyText);
}

bool FileCipher::Encrypt(std::istream& plain, std::ostream& cipher, const CBlowfish& key) {
    Chunk chunk{};
    std::size_t got = 0;
    while (ReadChunk(plain, chunk, got) && got > 0) {
        // Rounds up to whole 8-byte blocks, for example 5 bytes to 8 and 4093 to 4096. Because
        // 4096 is a multiple of 8, padded never passes the chunk's end.
        const std::size_t padded =
            (got + CBlowfish::kBlockSize - 1) / CBlowfish::kBlockSize * CBlowfish::kBlockSize;
        std::fill(chunk.begin() + static_cast<std::ptrdiff_t>(got),
                  chunk.begin() + static_cast<std::ptrdiff_t>(padded), '\0');
        key.EncryptEcb(Bytes(chunk), padded);
        if (!cipher.write(chunk.data(), static_cast<std::streamsize>(padded))) {
            return false;
        }
    }
    return !plain.bad() && static_cast<bool>(cipher);
}

bool FileCipher::Decrypt(std::istream& cipher, std::ostream& plain, const CBlowfish& key) {
    Chunk chunk{};
    std::size_t got = 0;
    while (ReadChunk(cipher, chunk, got) && got > 0) {
        // Only the last chunk can be short. For a 4100-byte file, the second chunk holds 4 bytes
        // and is refused, and TransformFile removes the partial plain file.
        if (got % CBlowfish::kBlockSize != 0) {
            return false;
        }
        key.DecryptEcb(Bytes(chunk), got);
        if (!plain.write(chunk.data(), static_cast<std::streamsize>(got))) {
            return false;
        }
    }
    return !cipher.bad() && static_cast<bool>(plain);
}

bool FileCipher::EncryptFrom(const std::filesystem::path& plainSource) const {
    // An empty key text is refused before any file is opened or created.
    if (m_keyText.empty()) {
        return false;
    }
    const CBlowfish key(m_keyText);
    return TransformFile(plainSource, m_target, [&key](std::istream& in, std::ostream& out) {
        return Encrypt(in, out, key);
    });
}

bool FileCipher::DecryptTo(const std::filesystem::path& plainTarget) const {
    if (m_keyText.empty()) {
        return false;
    }
    const CBlowfish key(m_keyText);
    return TransformFile(m_target, plainTarget, [&key](std::istream& in, std::ostream& out) {
        return Decrypt(in, out, key);
    });
}

} // namespace cofferly
