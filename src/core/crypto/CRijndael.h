#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace cofferly {

// The cipher's only kind of failure. what() is one of exactly five texts: "Empty key",
// "Incorrect key length", "Incorrect block length", "Object not Initialized" and
// "Data not multiple of Block Size".
class CRijndaelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CRijndael;

// Runs the any-block-size rounds even for 16-byte blocks, so tests can hold the unrolled 16-byte
// path against them. Same checks as EncryptBlock and DecryptBlock.
namespace rijndael_testing {
void EncryptGeneral(const CRijndael& cipher, const unsigned char* in, unsigned char* result);
void DecryptGeneral(const CRijndael& cipher, const unsigned char* in, unsigned char* result);
} // namespace rijndael_testing

// Rijndael with 16-, 24- or 32-byte keys and 16-, 24- or 32-byte blocks chosen independently
// (16-byte blocks are AES), single blocks or whole buffers in ECB, CBC or CFB.
//
// Once keyed, single-block calls and ECB buffer calls only read the key schedule, so one keyed
// instance may serve several threads that way; CBC and CFB advance the chaining block and need an
// instance of their own.
class CRijndael {
public:
    // Any other value passed as a mode means ECB.
    enum ChainMode { ECB = 0, CBC = 1, CFB = 2 };

    static constexpr int kMaxRounds = 14;
    static constexpr int kMaxKeyWords = 8;
    static constexpr int kMaxBlockWords = 8;
    static constexpr int kDefaultBlockSize = 16;
    static constexpr int kMaxBlockSize = 4 * kMaxBlockWords;

    // The chaining value every user of the cipher keys with.
    static const unsigned char sm_chain0[kMaxBlockSize];

    CRijndael() = default;
    // Wipes the key schedules and chaining blocks.
    virtual ~CRijndael();

    // Copies would scatter key material; there is no need for them.
    CRijndael(const CRijndael&) = delete;
    CRijndael& operator=(const CRijndael&) = delete;

    // Reads keyLength bytes of key and blockSize bytes of chain (a null chain counts as all
    // zero). Throws, before changing anything, "Empty key" for a null key, then "Incorrect key
    // length", then "Incorrect block length". Keying again resets the chaining block.
    void SetKey(const unsigned char* key, const unsigned char* chain, int keyLength = 16,
                int blockSize = kDefaultBlockSize);

    bool IsKeyed() const { return m_bKeyInit; }
    // Zero until keyed.
    int GetKeyLength() const { return m_keyLength; }
    int GetBlockSize() const { return m_blockSize; }
    int GetRounds() const { return m_rounds; }

    // One block of GetBlockSize() bytes; in and result may be the same buffer.
    void EncryptBlock(const unsigned char* in, unsigned char* result) const;
    void DecryptBlock(const unsigned char* in, unsigned char* result) const;

    // length bytes, a positive multiple of the block size, block by block in the given mode. The
    // chaining block of CBC and CFB carries over from one call to the next.
    void EncryptBuffer(const unsigned char* in, unsigned char* result, std::size_t length,
                       int mode = ECB);
    void DecryptBuffer(const unsigned char* in, unsigned char* result, std::size_t length,
                       int mode = ECB);

private:
    friend void rijndael_testing::EncryptGeneral(const CRijndael&, const unsigned char*,
                                                 unsigned char*);
    friend void rijndael_testing::DecryptGeneral(const CRijndael&, const unsigned char*,
                                                 unsigned char*);

    void RequireKey() const;
    void CheckBufferLength(std::size_t length) const;
    void EncryptGeneral(const unsigned char* in, unsigned char* result) const;
    void DecryptGeneral(const unsigned char* in, unsigned char* result) const;

    bool m_bKeyInit = false;
    std::uint32_t m_Ke[kMaxRounds + 1][kMaxBlockWords] = {};
    std::uint32_t m_Kd[kMaxRounds + 1][kMaxBlockWords] = {};
    int m_keyLength = 0;
    int m_blockSize = 0;
    int m_rounds = 0;
    unsigned char m_chain0[kMaxBlockSize] = {};
    unsigned char m_chain[kMaxBlockSize] = {};
};

} // namespace cofferly
