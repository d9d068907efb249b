/*
 * Checks how a single cvx value is written and read. It covers the plain form (quoting, doubled
 * quotes, CR LF as VT), the protected form as key-encrypted upper hex, the length limits on both
 * sides, and number parsing. EncodeValue and DecodeValue turn one value into text and back.
 * ReadValue reads the value at pos, advances pos past it and its separator, and decrypts when
 * given a key. The reader's rules are pinned with exact end positions, so any change in how it
 * skips blanks or separators shows up here.
 */
#include "core/exchange/CvxValueCoding.h"

#include "core/exchange/CBlowfish.h"

#include <gtest/gtest.h>

#include <string>

namespace cofferly {
namespace {

using namespace std::string_literals;

// A value and its exact written form.
struct EncodeCase {
    std::string value;
    std::string written;
};

TEST(CvxValueCodingTest, PlainWrittenForm) {
    // A comma or quote makes the value quoted, with inner quotes doubled. CR LF becomes one VT,
    // and a lone LF is dropped.
    const EncodeCase cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"line 1\r\nline 2", "line 1\x0bline 2"},
        {"lf\nonly", "lfonly"},
        {"a,\r\n\"b\"", "\"a,\x0b\"\"b\"\"\""},
        // The readers stop at a zero byte, so nothing after it is written.
        {"ab\0cd"s, "ab"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeValue(c.value, nullptr), c.written) << c.value;
    }
}

// The text to read, the value expected, and where pos must stand afterwards.
struct ReadCase {
    std::string text;
    std::string value;
    std::size_t endPos;
};

TEST(CvxValueCodingTest, PlainReadForm) {
    // Leading blanks, tabs, VT, FF and line breaks are skipped; a comma is consumed but a line end
    // is not. After "abc," the blanks and VT are passed and pos stops at 8, on the CR. Blanks
    // after a closing quote are also skipped, so the quoted q followed by a space stops at 4,
    // before "junk".
    const ReadCase cases[] = {
        {"abc,def", "abc", 4},
        {" \t\x0b\x0c\r\nabc", "abc", 9},
        {"\"a,b\",x", "a,b", 6},
        {"\"say \"\"hi\"\"\",x", "say \"hi\"", 13},
        {"\"two\r\nlines\",x", "two\r\nlines", 13},
        {"a\x0b"
         "b",
         "a\r\nb", 3},
        {"abc\r\nnext", "abc", 3},
        {"abc,  \t\x0b\r\nnext", "abc", 8},
        {",x", "", 1},
        {"\"open to the end", "open to the end", 16},
        // The value ends at its closing quote; what follows is the next value.
        {"\"q\" junk,x", "q", 4},
        {"\"q\"junk,x", "q", 3},
        {"", "", 0},
    };
    for (const auto& c : cases) {
        std::size_t pos = 0;
        EXPECT_EQ(ReadValue(c.text, pos, nullptr), c.value) << c.text;
        EXPECT_EQ(pos, c.endPos) << c.text;
    }
}

TEST(CvxValueCodingTest, PlainValuesRoundTripExceptLeadingBlanks) {
    // Kept: quotes and commas, CR LF, trailing blanks, bytes above 127 and the empty value. Each
    // is followed by ",next" to show that the reader stops at the value's end.
    const std::string kept[] = {"a,b",     "say \"hi\"",   "\"\"",   "note\r\nwith\r\nlines",
                                "end ,  ", "\x80\xe9\xff", "x\"y,z", ""};
    for (const auto& value : kept) {
        const std::string line = EncodeValue(value, nullptr) + ",next";
        std::size_t pos = 0;
        EXPECT_EQ(ReadValue(line, pos, nullptr), value) << value;
        EXPECT_EQ(ReadValue(line, pos, nullptr), "next") << value;
    }
    // Blanks and line breaks in front of a value are taken for separators on reading.
    const EncodeCase lost[] = {{"  indented", "indented"}, {"\r\nsecond line", "second line"}};
    for (const auto& c : lost) {
        std::size_t pos = 0;
        EXPECT_EQ(ReadValue(EncodeValue(c.value, nullptr), pos, nullptr), c.written);
    }
}

TEST(CvxValueCodingTest, PlainWriterCutKeepsTheValueClosed) {
    const std::string plain(5000, 'a');
    // With nothing to quote, the cut is exactly kMaxWrittenValue characters.
    EXPECT_EQ(EncodeValue(plain, nullptr), plain.substr(0, kMaxWrittenValue));

    // A quote pair or the closing quote falling on the limit must not be split off: the
    // reader would run the value on into the following values.
    for (std::size_t run = kMaxWrittenValue - 8; run <= kMaxWrittenValue + 2; ++run) {
        // The leading comma forces quoting, and the three quotes become six characters. As run
        // moves across the limit, the cut falls before, inside or after a doubled pair and on the
        // closing quote.
        const std::string value = "," + std::string(run, 'a') + "\"\"\"tail";
        const std::string written = EncodeValue(value, nullptr);
        ASSERT_LE(written.size(), kMaxWrittenValue) << run;
        const std::string line = written + ",next";
        std::size_t pos = 0;
        const std::string read = ReadValue(line, pos, nullptr);
        // What is read back is a prefix of the value, however the cut fell.
        EXPECT_EQ(value.substr(0, read.size()), read) << run;
        EXPECT_EQ(ReadValue(line, pos, nullptr), "next") << run;
    }
}

TEST(CvxValueCodingTest, ReaderKeepsItsLimitButConsumesTheWholeValue) {
    // For both the unquoted and the quoted form, 20000 characters read as the first kMaxReadValue,
    // with pos still past the whole value so "next" follows.
    for (const bool quoted : {false, true}) {
        const std::string big(20000, 'x');
        const std::string line = (quoted ? "\"" + big + "\"" : big) + ",next";
        std::size_t pos = 0;
        EXPECT_EQ(ReadValue(line, pos, nullptr), big.substr(0, kMaxReadValue));
        EXPECT_EQ(ReadValue(line, pos, nullptr), "next");
    }
}

TEST(CvxValueCodingTest, ProtectedFormIsWholeBlocksOfUpperHex) {
    const CBlowfish key("Ferry-41");
    // A plain size n takes (n / 8 + 1) * 8 bytes at two hex digits each. 7 gives 8 bytes and 16
    // digits, 8 gives 16 bytes and 32 digits, so even the empty value fills one block.
    const std::pair<std::size_t, std::size_t> sizes[] = {
        {0, 16}, {7, 16}, {8, 32}, {15, 32}, {16, 48}};
    for (const auto& [plainSize, digits] : sizes) {
        const std::string value(plainSize, 'v');
        const std::string written = EncodeValue(value, &key);
        EXPECT_EQ(written.size(), digits) << plainSize;
        EXPECT_EQ(written.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        EXPECT_EQ(DecodeValue(written, &key), value);
    }
}

TEST(CvxValueCodingTest, ProtectedValuesKeepEveryByte) {
    const CBlowfish key("Ferry-41");
    // The plain form would alter each of these (leading blanks, line breaks, VT, quotes);
    // encrypted, they come back byte for byte.
    const std::string values[] = {"  leading blanks", "\r\nnote\r\nlines\x0b", "a,\"b\"", "\xff"};
    for (const auto& value : values) {
        const std::string line = EncodeValue(value, &key) + ",next";
        std::size_t pos = 0;
        EXPECT_EQ(ReadValue(line, pos, &key), value);
        // The next value is plain and is read with no key.
        EXPECT_EQ(ReadValue(line, pos, nullptr), "next");
    }
}

TEST(CvxValueCodingTest, LongProtectedValuesAreCutAlikeOnBothSides) {
    const CBlowfish key("Ferry-41");
    std::string note;
    for (int i = 0; note.size() < 10000; ++i) {
        note += "line " + std::to_string(i) + "\r\n";
    }
    const std::string kept = note.substr(0, kMaxProtectedValue);
    // Pins the limit that the writer and reader share.
    EXPECT_EQ(kMaxProtectedValue, 8183u);

    // The writer's cut: what is written is read back whole.
    const std::string written = EncodeValue(note, &key);
    // The written form stays within what the reader accepts, so it is read back whole and pos ends
    // at its end.
    EXPECT_LE(written.size(), kMaxReadValue);
    std::size_t pos = 0;
    EXPECT_EQ(ReadValue(written, pos, &key), kept);
    EXPECT_EQ(pos, written.size());
    // Encoding the kept prefix yields the same text, so the writer cuts exactly to
    // kMaxProtectedValue.
    EXPECT_EQ(EncodeValue(kept, &key), written);

    // The reader's cut, on a longer value written elsewhere: the same text survives.
    std::string full = note;
    // Zero-padded to a whole block and encrypted directly, so this value is longer than the writer
    // would produce.
    full.resize((note.size() / 8 + 1) * 8, '\0');
    key.EncryptEcb(reinterpret_cast<unsigned char*>(full.data()), full.size());
    const std::string foreign = HexUpperEncode(full) + ",next";
    pos = 0;
    // The reader cuts it to the same kept text and still steps past all of it.
    EXPECT_EQ(ReadValue(foreign, pos, &key), kept);
    EXPECT_EQ(ReadValue(foreign, pos, nullptr), "next");
}

TEST(CvxValueCodingTest, DamagedProtectedValuesDecodeSafely) {
    const CBlowfish key("Ferry-41");
    const std::string good = EncodeValue("secret", &key);
    std::string lower = good;
    lower[4] = 'a';
    // Empty, one digit, non-hex, a block cut short, a lowercase digit, and one digit too many.
    const std::string damaged[] = {"",    "F",       "ZZ", good.substr(0, 15), good.substr(0, 10),
                                   lower, good + "0"};
    for (const auto& raw : damaged) {
        const std::string text = DecodeValue(raw, &key);
        // "secret" fits in one 8-byte block, and none of these damaged inputs decodes to more than
        // 8 bytes.
        EXPECT_LE(text.size(), 8u) << raw;
    }
    // A stray trailing digit is ignored and the whole block still decodes.
    EXPECT_EQ(DecodeValue(good + "0", &key), "secret");
}

TEST(CvxValueCodingTest, Numbers) {
    // Digits are read after a leading blank or opening quote and stop at the first other
    // character, and text without digits gives 0. "-1" wraps to 0xFFFFFFFF, and values too large
    // for 32 bits also give 0xFFFFFFFF.
    const std::pair<std::string, std::uint32_t> cases[] = {
        {"12", 12},     {"0", 0},
        {"", 0},        {"abc", 0},
        {"7x", 7},      {" 42", 42},
        {"\"31\"", 31}, {"-1", 0xFFFFFFFFu},
        {"+5", 5},      {"99999999999", 0xFFFFFFFFu},
    };
    for (const auto& [text, number] : cases) {
        std::size_t pos = 0;
        EXPECT_EQ(ReadNumber(text, pos), number) << text;
    }
}

} // namespace
} // namespace cofferly
