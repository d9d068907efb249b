#include "core/platform/TextCodec.h"

#include <gtest/gtest.h>

namespace cofferly {
namespace {

TEST(TextCodecTest, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) {
        all += static_cast<char>(byte);
    }
    const std::string utf8 = Cp1252ToUtf8(all);
    EXPECT_EQ(Utf8ToCp1252(utf8), all);
    for (int byte = 0; byte < 256; ++byte) {
        const std::string single(1, static_cast<char>(byte));
        EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(single)), single) << "byte " << byte;
    }
}

TEST(TextCodecTest, CodePageCharactersMapToTheirUnicodeForms) {
    struct Case {
        std::string cp1252;
        std::string utf8;
    };
    const Case cases[] = {
        {"plain ASCII", "plain ASCII"},
        {"\x80", "\xE2\x82\xAC"}, // euro sign
        {"\x81", "\xC2\x81"},     // undefined byte kept as U+0081
        {"\x9D", "\xC2\x9D"},     // undefined byte kept as U+009D
        {"\x93quote\x94", "\xE2\x80\x9Cquote\xE2\x80\x9D"},
        {"\x9F", "\xC5\xB8"}, // Y with diaeresis
        {"caf\xE9", "caf\xC3\xA9"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8);
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
    }
}

TEST(TextCodecTest, UnrepresentableAndInvalidInputBecomesQuestionMarks) {
    struct Case {
        std::string utf8;
        std::string cp1252;
    };
    const Case cases[] = {
        {"\xE6\x97\xA5", "?"},         // a CJK character
        {"a\xF0\x9F\x98\x80z", "a?z"}, // a character beyond the BMP
        {"\xC2\x80", "?"},             // a C1 control with no code-page byte
        {"\xC3", "?"},                 // truncated at the end
        {"\xE2\x82", "??"},            // truncated three-byte sequence
        {"\xC3"
         "A",
         "?A"},                            // lead byte without continuation
        {"\x80\xBF", "??"},                // stray continuation bytes
        {"\xC0\x80", "??"},                // overlong NUL
        {"\xE0\x80\xAF", "???"},           // overlong slash
        {"\xED\xA0\x80", "???"},           // surrogate half
        {"\xF4\x90\x80\x80", "????"},      // beyond U+10FFFF
        {"\xF8\x88\x80\x80\x80", "?????"}, // five-byte form
        {"\xFF\xFE", "??"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
    }
}

TEST(TextCodecTest, ByteAboveAsciiIsFoundAtEveryPositionOfALongText) {
    // The ASCII runs are skipped a word at a time; a high byte in any lane, or in the tail
    // shorter than a word, must still be converted.
    const std::string ascii(37, 'a');
    EXPECT_TRUE(IsAscii(ascii));
    EXPECT_EQ(Cp1252ToUtf8(ascii), ascii);
    for (std::size_t at = 0; at < ascii.size(); ++at) {
        SCOPED_TRACE(at);
        std::string text = ascii;
        text[at] = '\xe9';
        EXPECT_FALSE(IsAscii(text));
        const std::string utf8 = Cp1252ToUtf8(text);
        EXPECT_EQ(utf8, ascii.substr(0, at) + "\xc3\xa9" + ascii.substr(at + 1));
        EXPECT_EQ(Utf8ToCp1252(utf8), text);
    }
}

TEST(TextCodecTest, LowerCaseCoversTheWholeCodePage) {
    EXPECT_EQ(Cp1252ToLower("ABC xyz 09 @[`{"), "abc xyz 09 @[`{");
    EXPECT_EQ(Cp1252ToLower("\xC0\xC9\xD6\xDE"), "\xE0\xE9\xF6\xFE");
    EXPECT_EQ(Cp1252ToLower("\x8A\x8C\x8E\x9F"), "\x9A\x9C\x9E\xFF");
    // The multiplication sign and sharp s have no lower-case partner.
    EXPECT_EQ(Cp1252ToLower("\xD7\xDF"), "\xD7\xDF");
}

} // namespace
} // namespace cofferly
