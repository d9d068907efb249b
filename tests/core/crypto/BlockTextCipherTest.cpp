/*
 * Tests a text cipher that uses AES-128 in ECB mode. Its key is the first 16 characters of the key
 * text, zero-padded, and its output is whole 16-byte blocks followed by one zero byte.
 */
#include "core/crypto/BlockTextCipher.h"

#include "core/crypto/TestHex.h"

#include <gtest/gtest.h>

namespace cofferly {
namespace {

using test::ToHex;

// `openssl enc -aes-128-ecb -nopad` with key "answer" followed by ten zero bytes.
TEST(BlockTextCipherTest, KeyIsZeroPaddedTextAndOutputEndsInZeroByte) {
    const auto encrypted = BlockEncryptText("answer", "What is your pet");
    EXPECT_EQ(ToHex(encrypted), "5ebf1a27f4398c26926f94ee4d2e26ec00");
    EXPECT_EQ(BlockDecryptText("answer", encrypted), "What is your pet");
    // Only the first 16 characters of the key text count.
    EXPECT_EQ(BlockEncryptText("0123456789abcdefXYZ", "t"),
              BlockEncryptText("0123456789abcdef", "t"));
}

TEST(BlockTextCipherTest, SlicesRoundTripForEveryLength) {
    for (const std::size_t length : {0u, 1u, 15u, 16u, 17u, 40u}) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i) {
            text += static_cast<char>('a' + i % 26);
        }
        const auto encrypted = BlockEncryptText("my answer", text);
        // For example, 17 characters give 32 + 1 = 33 bytes, and an empty text gives the zero byte
        // alone. Decryption returns the exact text for every length tried.
        EXPECT_EQ(encrypted.size(), (length + 15) / 16 * 16 + 1) << length;
        EXPECT_EQ(encrypted.back(), 0);
        EXPECT_EQ(BlockDecryptText("my answer", encrypted), text) << length;
    }
    EXPECT_EQ(BlockEncryptText("my answer", ""), std::vector<unsigned char>(1, 0));
}

TEST(BlockTextCipherTest, DecryptIgnoresPartialTrailingBlock) {
    const auto encrypted = BlockEncryptText("k", "0123456789abcdefXY");
    // Twenty bytes are one whole block plus four bytes of the next. The partial block is dropped,
    // so only the text of the first block comes back.
    const std::vector<unsigned char> firstBlockAndSome(encrypted.begin(), encrypted.begin() + 20);
    EXPECT_EQ(BlockDecryptText("k", firstBlockAndSome), "0123456789abcdef");
    EXPECT_EQ(BlockDecryptText("k", {}), "");
}

} // namespace
} // namespace cofferly
