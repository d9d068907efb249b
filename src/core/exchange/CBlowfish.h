#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace cofferly {

// The published 16-round Blowfish block cipher, used in ECB mode for protected exchange files
// and for the attachment files of a cvx folder. Blocks are read as two big-endian 32-bit halves.
class CBlowfish {
public:
    static constexpr std::size_t kBlockSize = 8;

    // Builds the key schedule from the key bytes, taken cyclically. An empty key behaves like a
    // single zero byte (it leaves the P-array as the digits of pi); callers treat an empty
    // password as "no protection" and never build a schedule from it.
    explicit CBlowfish(std::string_view key);
    ~CBlowfish();

    CBlowfish(const CBlowfish&) = default;
    CBlowfish& operator=(const CBlowfish&) = default;

    void EncryptBlock(std::uint32_t& left, std::uint32_t& right) const;
    void DecryptBlock(std::uint32_t& left, std::uint32_t& right) const;

    // Work on whole 8-byte blocks in place; a trailing partial block is left untouched.
    void EncryptEcb(unsigned char* data, std::size_t size) const;
    void DecryptEcb(unsigned char* data, std::size_t size) const;

private:
    std::uint32_t F(std::uint32_t x) const;

    std::array<std::uint32_t, 18> m_p;
    std::array<std::array<std::uint32_t, 256>, 4> m_s;
};

} // namespace cofferly
