#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <string>

namespace cofferly {

class CBlowfish;

// Encrypts and decrypts the ".cfa" attachment files of a cvx folder: Blowfish in ECB mode
// under the record's attachment key text, in chunks of 4,096 bytes, each chunk padded with
// zero bytes to a multiple of 8. Decryption keeps the padding, so a restored file is the
// original rounded up to a multiple of 8 bytes.
class FileCipher {
public:
    static constexpr std::size_t kChunkSize = 4096;

    // target is the ".cfa" file.
    FileCipher(std::string keyText, std::filesystem::path target);
    ~FileCipher();

    FileCipher(const FileCipher&) = delete;
    FileCipher& operator=(const FileCipher&) = delete;

    // Encrypts the plain file into the target. False, and no target file, when the key text
    // is empty or the source cannot be read or the target written.
    bool EncryptFrom(const std::filesystem::path& plainSource) const;
    // Decrypts the target into the plain file. False, and no plain file, when the key text is
    // empty, a file cannot be read or written, or the target is not whole 8-byte blocks.
    bool DecryptTo(const std::filesystem::path& plainTarget) const;

    // The stream forms the path forms are built on; false on a read or write error, and on
    // decryption when the input does not end on a block boundary.
    static bool Encrypt(std::istream& plain, std::ostream& cipher, const CBlowfish& key);
    static bool Decrypt(std::istream& cipher, std::ostream& plain, const CBlowfish& key);

private:
    std::string m_keyText;
    std::filesystem::path m_target;
};

} // namespace cofferly
