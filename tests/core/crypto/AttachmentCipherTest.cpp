/*
 * Tests attachment encryption. Up to 23 characters of the key text go into a 24-byte key, and the
 * contents are zero-padded to whole 24-byte blocks and encrypted with Rijndael in ECB mode, using
 * 24-byte blocks. DecryptAttachment returns the padded plaintext, so callers must cut it to the
 * true size themselves. Empty contents, or ciphertext that is not a whole number of blocks, count
 * as failure.
 */
#include "core/crypto/AttachmentCipher.h"

#include "core/crypto/CRijndael.h"
#include "core/crypto/Encodings.h"
#include "core/crypto/TestHex.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace cofferly {
namespace {

using test::FromHex;
using test::ToHex;

std::vector<unsigned char> Contents(std::size_t size) {
    std::vector<unsigned char> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        // A fixed but varied byte pattern; i * 37 + 1 wraps modulo 256.
        bytes[i] = static_cast<unsigned char>(i * 37 + 1);
    }
    return bytes;
}

// An empty key text gives the all-zero 24-byte key, so Gladman's Rijndael KAT files for 24-byte
// keys and blocks apply: ecbvk66.txt TEST 0 and ecbnt66.txt TEST 3.
TEST(AttachmentCipherTest, ZeroKeyMatchesPublishedVectors) {
    EXPECT_EQ(ToHex(EncryptAttachment("", std::vector<unsigned char>(24, 0))),
              "c6348be20007bac4a8bd62890c8147a2432e760e9a9f9ab8");
    // A one-byte file is zero-padded to a whole block.
    EXPECT_EQ(ToHex(EncryptAttachment("", std::vector<unsigned char>(1, 0))),
              "c6348be20007bac4a8bd62890c8147a2432e760e9a9f9ab8");
    EXPECT_EQ(
        ToHex(EncryptAttachment("", FromHex("000000000000000000000000000000000000000000000007"))),
        "75cce02c755b44325fe1310e78eeb6ad02f06f5e637f4c3c");
}

TEST(AttachmentCipherTest, KeyIsTextThenZerosWithLastByteAlwaysZero) {
    const auto contents = Contents(30);
    const std::string keyText = "aB3$eF6&hI9*kL2!";
    unsigned char key[24] = {};
    std::copy(keyText.begin(), keyText.end(), key);
    CRijndael cipher;
    // Builds the expected ciphertext directly with CRijndael, so the test pins down the key layout
    // and the mode rather than one fixed output.
    cipher.SetKey(key, CRijndael::sm_chain0, 24, 24);
    std::vector<unsigned char> expected(48, 0);
    auto padded = contents;
    padded.resize(48, 0);
    cipher.EncryptBuffer(padded.data(), expected.data(), 48, CRijndael::ECB);
    EXPECT_EQ(EncryptAttachment(keyText, contents), expected);

    // Characters from the 24th on never reach the key.
    const std::string longText = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // A 26-character and a 23-character text give the same result while 22 differs, which shows
    // the 24th key byte stays zero.
    EXPECT_EQ(EncryptAttachment(longText, contents),
              EncryptAttachment(longText.substr(0, 23), contents));
    EXPECT_NE(EncryptAttachment(longText, contents),
              EncryptAttachment(longText.substr(0, 22), contents));
}

TEST(AttachmentCipherTest, PaddedContentsRoundTrip) {
    const std::string keyText = "aB3$eF6&hI9*kL2!";
    const auto contents = Contents(25);
    const auto encrypted = EncryptAttachment(keyText, contents);
    // 25 bytes pad to two blocks, or 48 bytes.
    ASSERT_EQ(encrypted.size(), 48u);
    // 98 characters is "0x" plus two hex digits for each of the 48 bytes.
    EXPECT_EQ(Hex0xLower(encrypted).size(), 98u);

    const auto restored = DecryptAttachment(keyText, encrypted);
    ASSERT_TRUE(restored.has_value());
    ASSERT_EQ(restored->size(), 48u);
    EXPECT_TRUE(std::equal(contents.begin(), contents.end(), restored->begin()));
    EXPECT_TRUE(
        std::all_of(restored->begin() + 25, restored->end(), [](auto b) { return b == 0; }));

    for (const std::size_t size : {23u, 24u, 1000u}) {
        const auto bytes = Contents(size);
        const auto back = DecryptAttachment(keyText, EncryptAttachment(keyText, bytes));
        ASSERT_TRUE(back.has_value());
        // Sizes round up to a multiple of 24, so 23 and 24 give 24, and 1000 gives 1008.
        EXPECT_EQ(back->size(), (size + 23) / 24 * 24);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), back->begin()));
    }
}

TEST(AttachmentCipherTest, NothingToEncryptOrDecryptIsFailure) {
    EXPECT_TRUE(EncryptAttachment("key", {}).empty());
    // Decryption rejects a size of zero and any size that is not a multiple of 24.
    for (const std::size_t size : {0u, 1u, 23u, 25u, 47u}) {
        EXPECT_FALSE(DecryptAttachment("key", Contents(size)).has_value()) << size;
    }
}

} // namespace
} // namespace cofferly
