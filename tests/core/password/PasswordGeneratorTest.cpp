/*
 * Tests the random password generator against deterministic sources. It checks that output draws
 * only from the chosen character sets and shows each of them, that it is uniform over their union,
 * and that a fixed source gives a fixed result. It also checks that output is empty when nothing
 * usable is chosen or the source never yields an acceptable value, and that long requests are cut.
 * UnionOf rebuilds the allowed alphabet from flag bits, so each check is made independently of the
 * generator's own tables. The last test covers the default-constructed generator and attachment
 * keys.
 */
#include "core/password/CPasswordGenerator.h"
#include "core/password/PasswordCharsets.h"

#include "core/password/TestRandomSources.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <map>
#include <string>

namespace cofferly {
namespace {

using test::COutOfRangeSource;
using test::CScriptedSource;
using test::CSeededSource;

// Appends each set whose flag is present, in a fixed order. Unknown bits add nothing, and 31
// yields all five sets, 125 characters in total.
std::string UnionOf(unsigned flags) {
    std::string chars;
    const std::pair<unsigned, std::string_view> sets[] = {{kGenLower, kLowerChars},
                                                          {kGenUpper, kUpperChars},
                                                          {kGenDigits, kDigitChars},
                                                          {kGenSymbols, kSymbolChars},
                                                          {kGenExtended, kExtendedChars}};
    for (const auto& [flag, set] : sets) {
        if (flags & flag) {
            chars += set;
        }
    }
    return chars;
}

// Pins the symbol set's exact contents and the extended set's size, first and last bytes, and one
// byte it must leave out, so an edit to the charset tables fails here.
TEST(PasswordGenerator, CharacterSetsAsDescribed) {
    EXPECT_EQ(kSymbolChars.size(), 32u);
    EXPECT_EQ(kSymbolChars, "`~!@#$%^&*()-_=+[{]}\\|'\";:,<.>/?");
    ASSERT_EQ(kExtendedChars.size(), 31u);
    EXPECT_EQ(kExtendedChars.find('\xF7'), std::string_view::npos);
    EXPECT_EQ(static_cast<unsigned char>(kExtendedChars.front()), 0xE0);
    EXPECT_EQ(static_cast<unsigned char>(kExtendedChars.back()), 0xFF);
}

TEST(PasswordGenerator, RandomMethodUsesExactlyTheChosenSets) {
    CSeededSource source(20240601);
    CPasswordGenerator generator(source);
    // Single sets, pairs, all five (31) and a four-set mix. At 400 characters, a chosen set has
    // practically no chance of being absent by luck.
    const unsigned flagSets[] = {1, 2, 4, 8, 16, 1 | 2, 4 | 16, 8 | 2, 31, 15};
    for (unsigned flags : flagSets) {
        const std::string allowed = UnionOf(flags);
        const std::string password = generator.Generate(400, flags);
        ASSERT_EQ(password.size(), 400u) << flags;
        EXPECT_EQ(password.find_first_not_of(allowed), std::string::npos) << flags;
        // With 400 characters every chosen set shows up.
        for (unsigned bit = 1; bit <= 16; bit <<= 1) {
            if (flags & bit) {
                EXPECT_NE(password.find_first_of(UnionOf(bit)), std::string::npos)
                    << flags << " set " << bit;
            }
        }
    }
}

TEST(PasswordGenerator, RandomMethodIsUniformOverTheUnion) {
    // Each character of the union is equally likely, so larger sets dominate: with all five
    // sets a position is a digit with probability 10/125.
    CSeededSource source(7);
    CPasswordGenerator generator(source);
    const std::string allowed = UnionOf(31);
    ASSERT_EQ(allowed.size(), 125u);
    std::map<char, int> counts;
    // 125 characters times 2000 rounds gives each character an expected count of 2000, checked
    // within 20 percent. The size check on counts also proves that every character of the union
    // was drawn at least once.
    const int perChar = 2000;
    for (int i = 0; i < perChar; ++i) {
        for (char c : generator.Generate(125, 31)) {
            ++counts[c];
        }
    }
    ASSERT_EQ(counts.size(), 125u);
    for (const auto& [c, count] : counts) {
        EXPECT_NEAR(count, perChar, perChar / 5) << int{static_cast<unsigned char>(c)};
    }
}

TEST(PasswordGenerator, FixedSourceGivesFixedPassword) {
    // A random byte is the low 8 bits of the next output; zero and bytes outside the chosen
    // sets are skipped.
    CScriptedSource source({0x00000000, 0x12345641 /* 'A' */, 0xFFFFFF62 /* 'b' */, 0x0000E97A,
                            0x00000031 /* '1' */, 0x7F7F7F61 /* 'a' */});
    CPasswordGenerator generator(source);
    // Trace: 0 is skipped, 'A' is not lower case, 'b' is taken, the fourth entry's low byte gives
    // 'z', '1' is skipped and 'a' is taken. The final 'a' means the script keeps returning its
    // last entry once exhausted.
    EXPECT_EQ(generator.Generate(4, kGenLower), "bzaa");

    // Two sources with the same seed must drive two separate generators to identical output.
    CSeededSource first(99);
    CSeededSource second(99);
    EXPECT_EQ(CPasswordGenerator(first).Generate(32, 31),
              CPasswordGenerator(second).Generate(32, 31));
}

TEST(PasswordGenerator, NothingChosenGivesEmpty) {
    CSeededSource source(1);
    CPasswordGenerator generator(source);
    // Pronounceable alone, and bits outside kGenAllFlagsMask, name no character set, so they give
    // empty output just as zero flags do. Length 0 is empty even with sets chosen.
    EXPECT_EQ(generator.Generate(8, 0), "");
    EXPECT_EQ(generator.Generate(8, kGenPronounceable), "");
    EXPECT_EQ(generator.Generate(8, ~kGenAllFlagsMask), "");
    EXPECT_EQ(generator.Generate(0, 31), "");
    EXPECT_EQ(generator.Generate(0, 31 | kGenPronounceable), "");
}

TEST(PasswordGenerator, HugeLengthIsCut) {
    CSeededSource source(3);
    CPasswordGenerator generator(source);
    // The random path cuts at kMaxLength, while the pronounceable path has its own limit of 30.
    EXPECT_EQ(generator.Generate(UINT_MAX, kGenDigits).size(), CPasswordGenerator::kMaxLength);
    EXPECT_EQ(generator.Generate(UINT_MAX, kGenDigits | kGenPronounceable).size(), 30u);
}

TEST(PasswordGenerator, BrokenSourceEndsWithEmptyResult) {
    // A source stuck on a value the rules reject must not hang the caller.
    CScriptedSource stuck({0});
    COutOfRangeSource outOfRange;
    IRandomSource* sources[] = {&stuck, &outOfRange};
    for (IRandomSource* source : sources) {
        CPasswordGenerator generator(*source);
        // The time bound turns an endless retry loop into a test failure. Each generator must give
        // up and return an empty string, including at the maximum length and on the pronounceable
        // path.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(generator.Generate(20, kGenDigits), "");
        EXPECT_EQ(generator.Generate(CPasswordGenerator::kMaxLength, kGenLower), "");
        EXPECT_EQ(generator.Generate(20, kGenLower | kGenPronounceable), "");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    }
}

TEST(PasswordGenerator, AttachmentKeyAndDefaultSource) {
    // Default construction supplies its own randomness, so only shape and inequality can be
    // checked: 16 characters from the sets in 15, which leaves out bit 16, and two keys that
    // differ.
    CPasswordGenerator generator;
    const std::string key = generator.GenerateAttachmentKey();
    ASSERT_EQ(key.size(), 16u);
    EXPECT_EQ(key.find_first_not_of(UnionOf(15)), std::string::npos);
    EXPECT_NE(generator.GenerateAttachmentKey(), key);
    EXPECT_EQ(generator.Generate(12, kGenLower | kGenDigits | kGenPronounceable).size(), 12u);
}

} // namespace
} // namespace cofferly
