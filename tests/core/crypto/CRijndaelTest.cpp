/*
 * Tests CRijndael, a Rijndael block cipher taking 16-, 24- or 32-byte keys and blocks, against
 * fixed known answers, OpenSSL output and CBC and CFB rebuilt by hand from single ECB blocks. A
 * cipher must be keyed with SetKey(key, chain, keyLength, blockSize) before any block or buffer
 * call. SetKey also sets the chain value that CBC and CFB carry from one buffer call to the next
 * until the next SetKey. Further tests cover round counts, the unrolled 16-byte path against the
 * general rounds in rijndael_testing, the error texts thrown for bad keys, lengths and unkeyed
 * use, and wiping on destruction.
 */
#include "core/crypto/CRijndael.h"

#include "core/crypto/TestHex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>

namespace cofferly {
namespace {

using test::FromHex;
using test::ToHex;

// One single-block ECB vector given as hex. The key's byte count selects the key length and the
// plaintext's byte count selects the block size, each 16, 24 or 32. source labels the vector in
// failure traces.
struct KnownAnswer {
    const char* source;
    const char* key;
    const char* plain;
    const char* cipher;
};

// Published single-block ECB vectors for every key length and block size. Sources: FIPS-197
// Appendices B and C (AES); the AES-submission Rijndael KAT files ecb_tbl.txt, ecb_vk.txt and
// ecb_vt.txt; Brian Gladman's Rijndael KAT files ecbvkNK.txt / ecbntNK.txt (N = block words,
// K = key words) and his key-by-block matrix for key 2b7e1516... / plaintext 3243f6a8...; the
// NESSIE Rijndael-256-192 and Rijndael-256-256 sets.
const KnownAnswer kKnownAnswers[] = {
    {"FIPS-197 C.1", "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"FIPS-197 App. B", "2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
     "3925841d02dc09fbdc118597196a0b32"},
    {"Gladman ecbvk44 TEST 0", "00000000000000000000000000000000",
     "00000000000000000000000000000000", "66e94bd4ef8a2c3b884cfa59ca342b2e"},
    {"AES-sub ecb_vk 128 I=128", "00000000000000000000000000000001",
     "00000000000000000000000000000000", "0545aad56da2a97c3663d1432a3d1c84"},
    {"FIPS-197 C.2", "000102030405060708090a0b0c0d0e0f1011121314151617",
     "00112233445566778899aabbccddeeff", "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"Gladman matrix 192/128", "2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da5",
     "3243f6a8885a308d313198a2e0370734", "f9fb29aefc384a250340d833b87ebc00"},
    {"AES-sub ecb_vt 192 I=1", "000000000000000000000000000000000000000000000000",
     "80000000000000000000000000000000", "6cd02513e8d4dc986b4afe087a60bd0c"},
    {"FIPS-197 C.3", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
    {"Gladman matrix 256/128", "2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe",
     "3243f6a8885a308d313198a2e0370734", "1a6e6c2c662e7da6501ffb62bc9e93f3"},
    {"Gladman ecbvk48 TEST 0", "0000000000000000000000000000000000000000000000000000000000000000",
     "00000000000000000000000000000000", "dc95c078a2408989ad48a21492842087"},
    {"Gladman matrix 128/192", "2b7e151628aed2a6abf7158809cf4f3c",
     "3243f6a8885a308d313198a2e03707344a4093822299f31d",
     "b24d275489e82bb8f7375e0d5fcdb1f481757c538b65148a"},
    {"Gladman ecbvk64 TEST 0", "00000000000000000000000000000000",
     "000000000000000000000000000000000000000000000000",
     "a92732eb488d8bb98ecd8d95dc9c02e052f250ad369b3849"},
    {"Gladman ecbnt64 TEST 3", "00000000000000000000000000000000",
     "000000000000000000000000000000000000000000000007",
     "00f2ab7ed0c4e1f008ad4515c1dd4cbc8ab50ce0df88d0c2"},
    {"Gladman matrix 192/192", "2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da5",
     "3243f6a8885a308d313198a2e03707344a4093822299f31d",
     "725ae43b5f3161de806a7c93e0bca93c967ec1ae1b71e1cf"},
    {"Gladman ecbvk66 TEST 0", "000000000000000000000000000000000000000000000000",
     "000000000000000000000000000000000000000000000000",
     "c6348be20007bac4a8bd62890c8147a2432e760e9a9f9ab8"},
    {"Gladman ecbnk66 TEST 1", "000000000000000000000000000000000000000000000001",
     "000000000000000000000000000000000000000000000000",
     "65910384efb6cfc6c0d3a7780ca0527c130db79261a2ff4b"},
    {"Gladman matrix 256/192", "2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe",
     "3243f6a8885a308d313198a2e03707344a4093822299f31d",
     "0ebacf199e3315c2e34b24fcc7c46ef4388aa475d66c194c"},
    {"NESSIE 256-192 Set 3 #1", "0101010101010101010101010101010101010101010101010101010101010101",
     "010101010101010101010101010101010101010101010101",
     "18c0c2c37c137075749352ebec999f7c52d0e64cf15c3af5"},
    {"NESSIE 256-192 Set 4 #0", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "00112233445566778899aabbccddeeff1021324354657687",
     "65d851df8d04b5cbb510935fdd1eb17b33efb8cb255ee712"},
    {"Gladman matrix 128/256", "2b7e151628aed2a6abf7158809cf4f3c",
     "3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8",
     "7d15479076b69a46ffb3b3beae97ad8313f622f67fedb487de9f06b9ed9c8f19"},
    {"Gladman ecbvk84 TEST 0", "00000000000000000000000000000000",
     "0000000000000000000000000000000000000000000000000000000000000000",
     "a693b288df7dae5b1757640276439230db77c4cd7a871e24d6162e54af434891"},
    {"Gladman ecbnt84 TEST 3", "00000000000000000000000000000000",
     "0000000000000000000000000000000000000000000000000000000000000007",
     "1e45b46086bdd8c2b331494dcccb03f54bdf13c0e4b0dc3fc01b34cd74c3eb63"},
    {"Gladman matrix 192/256", "2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da5",
     "3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8",
     "5d7101727bb25781bf6715b0e6955282b9610e23a43c2eb062699f0ebf5887b2"},
    {"Gladman ecbvk86 TEST 0", "000000000000000000000000000000000000000000000000",
     "0000000000000000000000000000000000000000000000000000000000000000",
     "f927363ef5b3b4984a9eb9109844152ec167f08102644e3f9028070433df9f2a"},
    {"Gladman ecbnk86 TEST 1", "000000000000000000000000000000000000000000000001",
     "0000000000000000000000000000000000000000000000000000000000000000",
     "44ec9f59b8b6e3b6d53c3ce7b37803a5a1dbbeb4b25d8aac68c2ed73798be273"},
    {"Gladman matrix 256/256", "2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe",
     "3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8",
     "a49406115dfb30a40418aafa4869b7c6a886ff31602a7dd19c889dc64f7e4e7a"},
    {"NESSIE 256-256 Set 3 #1", "0101010101010101010101010101010101010101010101010101010101010101",
     "0101010101010101010101010101010101010101010101010101010101010101",
     "f6f97c6772f20488e3c0eec5482981b2bd00b15bbdf940069fbf5142ceb39688"},
    {"NESSIE 256-256 Set 4 #0", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "00112233445566778899aabbccddeeff102132435465768798a9bacbdcedfe0f",
     "288fa9d23d00d9dc0a39b33fa92867c6488b5e0f18a6f74c072078ec815462e6"},
};

// Key bytes rise by 7 from 0xA0 and wrap in unsigned char: bytes 0, 1 and 16 are 0xA0, 0xA7 and
// 0x10, since 0xA0 + 112 = 0x110 is cut to 8 bits.
std::vector<unsigned char> SampleKey(std::size_t size) {
    std::vector<unsigned char> key(size);
    for (std::size_t i = 0; i < size; ++i) {
        key[i] = static_cast<unsigned char>(0xA0 + 7 * i);
    }
    return key;
}

// Deterministic filler that differs from block to block.
std::vector<unsigned char> Pattern(std::size_t size, std::uint32_t seed) {
    std::vector<unsigned char> bytes(size);
    for (unsigned char& b : bytes) {
        // A linear congruential step that wraps modulo 2^32 through uint32 overflow. Each byte is
        // the top 8 bits of the new seed, so the same size and seed always give the same bytes.
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<unsigned char>(seed >> 24);
    }
    return bytes;
}

// Runs call and returns the what() text of any std::exception it throws, or "(no error)" when it
// returns normally. A missing throw therefore shows up as a string mismatch against the expected
// message; exceptions of other types pass through.
template <typename Call> std::string ErrorOf(Call call) {
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

// Each vector is checked four ways with one keyed cipher: EncryptBlock and ECB EncryptBuffer must
// give the cipher text, and DecryptBlock and ECB DecryptBuffer must give the plaintext. The out
// buffer is reused and overwritten by each call.
TEST(CRijndaelTest, ReproducesPublishedVectorsForEveryKeyAndBlockSize) {
    for (const KnownAnswer& v : kKnownAnswers) {
        SCOPED_TRACE(v.source);
        const auto key = FromHex(v.key);
        const auto plain = FromHex(v.plain);
        // The block size comes from the plaintext, so 24- and 32-byte blocks run through the same
        // loop as the 16-byte AES vectors.
        const int blockSize = static_cast<int>(plain.size());
        CRijndael cipher;
        cipher.SetKey(key.data(), CRijndael::sm_chain0, static_cast<int>(key.size()), blockSize);

        std::vector<unsigned char> out(plain.size());
        cipher.EncryptBlock(plain.data(), out.data());
        EXPECT_EQ(ToHex(out), v.cipher);
        cipher.EncryptBuffer(plain.data(), out.data(), out.size(), CRijndael::ECB);
        EXPECT_EQ(ToHex(out), v.cipher);

        const auto encrypted = FromHex(v.cipher);
        cipher.DecryptBlock(encrypted.data(), out.data());
        EXPECT_EQ(ToHex(out), v.plain);
        cipher.DecryptBuffer(encrypted.data(), out.data(), out.size(), CRijndael::ECB);
        EXPECT_EQ(ToHex(out), v.plain);
    }
}

// Expected rounds follow the larger of the key and block sizes: 16 gives 10, 24 gives 12 and 32
// gives 14. For example, a 24-byte key with a 16-byte block gives 12, and a 16-byte key with a
// 32-byte block gives 14.
TEST(CRijndaelTest, RoundsFollowTheLargerOfKeyAndBlock) {
    const int expected[3][3] = {{10, 12, 14}, {12, 12, 14}, {14, 14, 14}};
    const auto key = SampleKey(32);
    for (int k = 0; k < 3; ++k) {
        for (int b = 0; b < 3; ++b) {
            CRijndael cipher;
            // A null chain is accepted here; this test only reads back the round count and the two
            // lengths.
            cipher.SetKey(key.data(), nullptr, 16 + 8 * k, 16 + 8 * b);
            EXPECT_EQ(cipher.GetRounds(), expected[k][b])
                << "key " << 16 + 8 * k << " block " << 16 + 8 * b;
            EXPECT_EQ(cipher.GetKeyLength(), 16 + 8 * k);
            EXPECT_EQ(cipher.GetBlockSize(), 16 + 8 * b);
        }
    }
}

// EncryptBlock and DecryptBlock with a 16-byte block are compared with the general round code in
// rijndael_testing over 200 pseudo-random blocks for each key length. Any 16 bytes are valid
// cipher text, so the same block also serves as decryption input.
TEST(CRijndaelTest, UnrolledSixteenBytePathMatchesGeneralRounds) {
    for (const int keyLength : {16, 24, 32}) {
        const auto key = Pattern(static_cast<std::size_t>(keyLength), keyLength);
        CRijndael cipher;
        cipher.SetKey(key.data(), CRijndael::sm_chain0, keyLength, 16);
        for (std::uint32_t i = 0; i < 200; ++i) {
            const auto block = Pattern(16, i);
            unsigned char fast[16];
            unsigned char general[16];
            cipher.EncryptBlock(block.data(), fast);
            rijndael_testing::EncryptGeneral(cipher, block.data(), general);
            // ASSERT ends the test at the first mismatch instead of reporting up to 200 failures
            // for one defect.
            ASSERT_EQ(ToHex(fast), ToHex(general)) << "key length " << keyLength;
            cipher.DecryptBlock(block.data(), fast);
            rijndael_testing::DecryptGeneral(cipher, block.data(), general);
            ASSERT_EQ(ToHex(fast), ToHex(general)) << "key length " << keyLength;
        }
    }
}

// AES-128 with key 000102..0f and IV 0f0e..00 over two blocks, as computed by
// `openssl enc -aes-128-cbc -nopad` and `openssl enc -aes-128-cfb -nopad` (full-block CFB).
TEST(CRijndaelTest, ChainingModesMatchOpenSslForSixteenByteBlocks) {
    const auto key = FromHex("000102030405060708090a0b0c0d0e0f");
    const auto iv = FromHex("0f0e0d0c0b0a09080706050403020100");
    const auto plain = FromHex("00112233445566778899aabbccddeeff000102030405060708090a0b0c0d0e0f");
    const struct {
        int mode;
        const char* cipher;
    } cases[] = {
        {CRijndael::CBC, "16628846f7334843bc7321cc7966168033e02adb57ae181d968b309613e64de2"},
        {CRijndael::CFB, "20b8dba1f0193d9f8c865667a07377954267872a18b450f75e61cd1e56ab6e20"},
    };
    for (const auto& c : cases) {
        CRijndael cipher;
        // The IV is passed as the initial chain value. Encryption moves the chain on, so SetKey is
        // called again before decrypting to restart from the IV.
        cipher.SetKey(key.data(), iv.data(), 16, 16);
        std::vector<unsigned char> out(plain.size());
        cipher.EncryptBuffer(plain.data(), out.data(), out.size(), c.mode);
        EXPECT_EQ(ToHex(out), c.cipher) << "mode " << c.mode;

        cipher.SetKey(key.data(), iv.data(), 16, 16);
        const auto encrypted = FromHex(c.cipher);
        cipher.DecryptBuffer(encrypted.data(), out.data(), out.size(), c.mode);
        // The decrypted bytes are compared directly with the plaintext bytes.
        EXPECT_EQ(out, plain) << "mode " << c.mode;
    }
}

// Parameterised by block size (16, 24 or 32), with a fixed 24-byte key, a one-block IV and three
// blocks of plaintext, so chaining is exercised across block boundaries at every block size.
class CRijndaelBlockSizeTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        m_size = static_cast<std::size_t>(GetParam());
        m_key = SampleKey(24);
        m_iv = Pattern(m_size, 99);
        m_plain = Pattern(3 * m_size, 7);
    }

    // Keying again also resets the chain to m_iv; the mode tests rely on this whenever they start
    // over.
    void KeyCipher(CRijndael& cipher) const {
        cipher.SetKey(m_key.data(), m_iv.data(), 24, GetParam());
    }

    // Encrypts one block with a freshly keyed cipher, so the result is plain ECB whatever chain
    // state other ciphers hold. The tests use it to build the expected CBC and CFB blocks by hand.
    std::vector<unsigned char> Ecb(const unsigned char* block) const {
        CRijndael cipher;
        KeyCipher(cipher);
        std::vector<unsigned char> out(m_size);
        cipher.EncryptBlock(block, out.data());
        return out;
    }

    // XORs exactly one block, m_size bytes, read from each pointer.
    std::vector<unsigned char> Xor(const unsigned char* a, const unsigned char* b) const {
        std::vector<unsigned char> out(m_size);
        for (std::size_t i = 0; i < m_size; ++i) {
            out[i] = a[i] ^ b[i];
        }
        return out;
    }

    std::size_t m_size = 0;
    std::vector<unsigned char> m_key;
    std::vector<unsigned char> m_iv;
    std::vector<unsigned char> m_plain;
};

// Only the first two of the three blocks are checked; the third follows the same rule.
TEST_P(CRijndaelBlockSizeTest, CbcAndCfbChainAsDefined) {
    CRijndael cipher;
    KeyCipher(cipher);
    std::vector<unsigned char> cbc(m_plain.size());
    cipher.EncryptBuffer(m_plain.data(), cbc.data(), cbc.size(), CRijndael::CBC);
    // C1 = E(P1 ^ IV), C2 = E(P2 ^ C1).
    EXPECT_EQ(ToHex({cbc.data(), m_size}), ToHex(Ecb(Xor(m_plain.data(), m_iv.data()).data())));
    EXPECT_EQ(ToHex({cbc.data() + m_size, m_size}),
              ToHex(Ecb(Xor(m_plain.data() + m_size, cbc.data()).data())));

    // Keying again makes CFB start from the IV rather than from the chain left by the CBC run.
    KeyCipher(cipher);
    std::vector<unsigned char> cfb(m_plain.size());
    cipher.EncryptBuffer(m_plain.data(), cfb.data(), cfb.size(), CRijndael::CFB);
    // C1 = E(IV) ^ P1, C2 = E(C1) ^ P2.
    EXPECT_EQ(ToHex({cfb.data(), m_size}), ToHex(Xor(Ecb(m_iv.data()).data(), m_plain.data())));
    EXPECT_EQ(ToHex({cfb.data() + m_size, m_size}),
              ToHex(Xor(Ecb(cfb.data()).data(), m_plain.data() + m_size)));
}

// For each mode, one call over three blocks must equal three one-block calls on a single keyed
// cipher. That holds only if the chain is kept between calls.
TEST_P(CRijndaelBlockSizeTest, EveryModeRoundTripsAndCarriesTheChainAcrossCalls) {
    for (const int mode : {CRijndael::ECB, CRijndael::CBC, CRijndael::CFB}) {
        SCOPED_TRACE(mode);
        CRijndael whole;
        KeyCipher(whole);
        std::vector<unsigned char> once(m_plain.size());
        whole.EncryptBuffer(m_plain.data(), once.data(), once.size(), mode);

        // One block per call gives the same bytes as one call over all blocks.
        CRijndael split;
        KeyCipher(split);
        std::vector<unsigned char> pieces(m_plain.size());
        // Each call covers one block, m_size bytes, at offset at.
        for (std::size_t at = 0; at < m_plain.size(); at += m_size) {
            split.EncryptBuffer(m_plain.data() + at, pieces.data() + at, m_size, mode);
        }
        EXPECT_EQ(pieces, once);

        // Decrypting in place with a freshly keyed instance restores the plaintext.
        CRijndael reader;
        KeyCipher(reader);
        // Input and output point to the same buffer, so decryption must work in place.
        reader.DecryptBuffer(once.data(), once.data(), once.size(), mode);
        EXPECT_EQ(once, m_plain);
    }
}

// The second CBC call starts from the first call's cipher block, so the same plaintext encrypts
// differently. Keying again restores the IV, and with it the first output.
TEST_P(CRijndaelBlockSizeTest, CbcOutputRepeatsOnlyAfterKeyingAgain) {
    CRijndael cipher;
    KeyCipher(cipher);
    std::vector<unsigned char> first(m_size);
    std::vector<unsigned char> second(m_size);
    cipher.EncryptBuffer(m_plain.data(), first.data(), m_size, CRijndael::CBC);
    cipher.EncryptBuffer(m_plain.data(), second.data(), m_size, CRijndael::CBC);
    EXPECT_NE(first, second);

    KeyCipher(cipher);
    cipher.EncryptBuffer(m_plain.data(), second.data(), m_size, CRijndael::CBC);
    EXPECT_EQ(first, second);
}

// Modes 7 and -1 are neither ECB, CBC nor CFB. Each encrypted block must equal its own ECB
// encryption, and decrypting must restore the plaintext.
TEST_P(CRijndaelBlockSizeTest, UnknownModeIsEcb) {
    CRijndael cipher;
    KeyCipher(cipher);
    std::vector<unsigned char> out(m_plain.size());
    cipher.EncryptBuffer(m_plain.data(), out.data(), out.size(), 7);
    for (std::size_t at = 0; at < m_plain.size(); at += m_size) {
        EXPECT_EQ(ToHex({out.data() + at, m_size}), ToHex(Ecb(m_plain.data() + at)));
    }
    cipher.DecryptBuffer(out.data(), out.data(), out.size(), -1);
    EXPECT_EQ(out, m_plain);
}

// Runs every CRijndaelBlockSizeTest test once for each block size: 16, 24 and 32.
INSTANTIATE_TEST_SUITE_P(BlockSizes, CRijndaelBlockSizeTest, ::testing::Values(16, 24, 32));

// Each case breaks the first rule that should be reported. A null key is reported even with valid
// lengths of 16 and 16, and a bad key length wins over a bad block size (20 with 8). A key length
// of 0 is refused like 20, and every refused SetKey leaves the cipher unkeyed.
TEST(CRijndaelTest, SetKeyChecksKeyThenKeyLengthThenBlockSize) {
    const auto key = SampleKey(32);
    const struct {
        const unsigned char* key;
        int keyLength;
        int blockSize;
        const char* message;
    } cases[] = {
        {nullptr, 20, 8, "Empty key"},
        {nullptr, 16, 16, "Empty key"},
        {key.data(), 20, 8, "Incorrect key length"},
        {key.data(), 0, 16, "Incorrect key length"},
        {key.data(), 16, 8, "Incorrect block length"},
        {key.data(), 32, 20, "Incorrect block length"},
    };
    for (const auto& c : cases) {
        CRijndael cipher;
        EXPECT_EQ(ErrorOf([&] { cipher.SetKey(c.key, nullptr, c.keyLength, c.blockSize); }),
                  c.message);
        EXPECT_FALSE(cipher.IsKeyed());
    }
}

TEST(CRijndaelTest, FailedSetKeyLeavesEarlierKeyInPlace) {
    // Uses the first known answer; the refused block size of 8 must not replace its 16-byte key
    // and block.
    const auto vector = kKnownAnswers[0];
    const auto key = FromHex(vector.key);
    const auto plain = FromHex(vector.plain);
    CRijndael cipher;
    cipher.SetKey(key.data(), nullptr, 16, 16);
    EXPECT_THROW(cipher.SetKey(key.data(), nullptr, 16, 8), CRijndaelError);
    unsigned char out[16];
    cipher.EncryptBlock(plain.data(), out);
    EXPECT_EQ(ToHex(out), vector.cipher);
}

// Every cipher call throws the same message on an unkeyed object.
TEST(CRijndaelTest, CipherCallsRefuseUntilKeyed) {
    CRijndael cipher;
    unsigned char in[32] = {};
    unsigned char out[32] = {};
    const std::string notKeyed = "Object not Initialized";
    EXPECT_EQ(ErrorOf([&] { cipher.EncryptBlock(in, out); }), notKeyed);
    EXPECT_EQ(ErrorOf([&] { cipher.DecryptBlock(in, out); }), notKeyed);
    // Not being keyed is reported before a bad length.
    EXPECT_EQ(ErrorOf([&] { cipher.EncryptBuffer(in, out, 0, CRijndael::ECB); }), notKeyed);
    EXPECT_EQ(ErrorOf([&] { cipher.DecryptBuffer(in, out, 16, CRijndael::CBC); }), notKeyed);
}

// For each block size, lengths of 0, one byte past a block and half a block (0, 17 and 8 for a
// 16-byte block) are refused in every mode and in both directions. The 64-byte buffers hold the
// longest length tested, 33 bytes.
TEST(CRijndaelTest, BufferLengthMustBePositiveMultipleOfBlock) {
    const auto key = SampleKey(16);
    unsigned char in[64] = {};
    unsigned char out[64] = {};
    const std::string message = "Data not multiple of Block Size";
    for (const int blockSize : {16, 24, 32}) {
        CRijndael cipher;
        cipher.SetKey(key.data(), nullptr, 16, blockSize);
        for (const std::size_t length :
             {std::size_t{0}, std::size_t(blockSize + 1), std::size_t(blockSize / 2)}) {
            for (const int mode : {CRijndael::ECB, CRijndael::CBC, CRijndael::CFB}) {
                EXPECT_EQ(ErrorOf([&] { cipher.EncryptBuffer(in, out, length, mode); }), message);
                EXPECT_EQ(ErrorOf([&] { cipher.DecryptBuffer(in, out, length, mode); }), message);
            }
        }
    }
    // A refused call leaves the chain alone: CBC afterwards still starts from the initial value.
    CRijndael cipher;
    cipher.SetKey(key.data(), nullptr, 16, 16);
    EXPECT_THROW(cipher.EncryptBuffer(in, out, 17, CRijndael::CBC), CRijndaelError);
    cipher.EncryptBuffer(in, out, 16, CRijndael::CBC);
    unsigned char ecb[16];
    cipher.EncryptBlock(in, ecb);
    // With a null chain and an all-zero input, CBC's first block, E(in XOR chain), equals E(in)
    // only if the chain starts at zero and the refused call did not move it.
    EXPECT_EQ(ToHex({out, 16}), ToHex(ecb));
}

TEST(CRijndaelTest, DestructionWipesKeySchedule) {
    const auto key = FromHex("5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a");
    alignas(CRijndael) unsigned char storage[sizeof(CRijndael)];
    // Placement new into aligned storage lets the test read the object's bytes after the
    // destructor without the memory being freed.
    auto* cipher = new (storage) CRijndael;
    cipher->SetKey(key.data(), nullptr, 32, 32);
    // Round key 0 is the key itself, so its words are in the object while it lives.
    const std::uint32_t keyWord = 0x5a5a5a5a;
    // Scans every 4-byte window of the storage. 0x5a5a5a5a has the same bytes in either byte
    // order, so the match does not depend on endianness.
    const auto contains = [&] {
        for (std::size_t i = 0; i + sizeof keyWord <= sizeof storage; ++i) {
            if (std::memcmp(storage + i, &keyWord, sizeof keyWord) == 0) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(contains());
    cipher->~CRijndael();
    EXPECT_FALSE(contains());
}

} // namespace
} // namespace cofferly
