/*
 * Checks the hex writers and the two Base64 decoders. DecodeFieldBase64 skips characters outside
 * the alphabet, ends at a zero byte and decodes a trailing partial group. DecodeAttachmentBase64
 * instead stops at the first character outside the alphabet, including line breaks and text after
 * padding.
 */
#include "core/crypto/Encodings.h"

#include "core/crypto/TestHex.h"

#include <gtest/gtest.h>

namespace cofferly {
namespace {

using test::Bytes;
using test::FromHex;

TEST(EncodingsTest, HexWritesEveryByteAsTwoDigits) {
    const auto bytes = FromHex("000fa5ff10");
    EXPECT_EQ(HexUpper(bytes), "000FA5FF10");
    EXPECT_EQ(Hex0xLower(bytes), "0x000fa5ff10");
    EXPECT_EQ(HexUpper({}), "");
    // Empty input gives an empty string from HexUpper but still the "0x" prefix from Hex0xLower.
    EXPECT_EQ(Hex0xLower({}), "0x");
}

TEST(EncodingsTest, FieldBase64SkipsForeignCharactersAndDecodesPartialGroups) {
    using namespace std::string_view_literals;
    // Three characters carry 18 bits, so "QUI" yields two bytes; in "QUJDR" the last character's 6
    // bits make no byte. Spaces, tabs, '-', '*' and line breaks are skipped, but the embedded zero
    // byte, kept by the sv literal, ends decoding.
    const struct {
        std::string_view text;
        std::string_view decoded;
    } cases[] = {
        {"QUJD\r\nREVG", "ABCDEF"},
        {"QQ==", "A"},
        {"QUI", "AB"},
        {"QUJDR", "ABC"}, // a lone final character carries no whole byte
        {"Q U\tJ-D", "ABC"},
        {"QUJD\0REVG"sv, "ABC"},
        {"*!?", ""},
        {"", ""},
        {"/+8A", "\xFF\xEF\0"sv},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeFieldBase64(c.text), Bytes(c.decoded)) << c.text;
    }
}

// 20000 groups plus "RA==" make 80004 characters, more than 65535, and decode to 60000 + 1 bytes.
TEST(EncodingsTest, FieldBase64DecodesTextsBeyondSixteenBitLengths) {
    std::string text;
    for (int i = 0; i < 20000; ++i) {
        text += "QUJD";
    }
    text += "RA==";
    const auto decoded = DecodeFieldBase64(text);
    ASSERT_EQ(decoded.size(), 60001u);
    EXPECT_EQ(decoded.back(), 'D');
}

// "QQ==REVG" stops after its padding, and "=QUJD" gives nothing because '=' comes first. A line
// break also stops this decoder.
TEST(EncodingsTest, AttachmentBase64StopsAtFirstForeignCharacter) {
    const struct {
        std::string_view text;
        std::string_view decoded;
    } cases[] = {
        {"QUJD*REVG", "ABC"}, {"QUJDREVG", "ABCDEF"}, {"QUJD\r\nREVG", "ABC"}, {"QQ==REVG", "A"},
        {"QUI", "AB"},        {"QUJDR", "ABC"},       {"=QUJD", ""},           {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeAttachmentBase64(c.text), Bytes(c.decoded)) << c.text;
    }
}

} // namespace
} // namespace cofferly
