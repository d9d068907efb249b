/*
 * Checks how CPasswordGenChoices turns stored preference bits and a length into the current
 * choices, and how those choices behave as they change. It covers length clamping, how choosing
 * symbols or extended characters turns off the pronounceable option and later brings it back, and
 * how presets replace the flags. It also checks that the strength rating and candidate generation
 * follow the current choices. Each test builds a CPasswordGenChoices from a PasswordGenPrefs and
 * an optional length, drives it through its setters, and reads the state back.
 */
#include "core/password/CPasswordGenChoices.h"

#include "core/password/TestRandomSources.h"

#include <gtest/gtest.h>

#include <climits>

namespace cofferly {
namespace {

// Each case pairs a raw stored value with the flags it should open with and whether the
// pronounceable option may be chosen. The third case shows that extended characters alone are
// enough to drop a stored pronounceable bit.
TEST(PasswordGenChoices, OpeningFromStoredFlags) {
    struct Case {
        std::int64_t stored;
        unsigned flags;
        bool pronounceableEnabled;
    };
    const Case cases[] = {
        // Symbols chosen: "Pronounceable" is cleared and cannot be chosen.
        {kGenLower | kGenUpper | kGenSymbols, kGenLower | kGenUpper | kGenSymbols, false},
        {kGenLower | kGenPronounceable, kGenLower | kGenPronounceable, true},
        {kGenExtended | kGenPronounceable, kGenExtended, false},
        {0, 0, true},
        // Only the six known bits of the 64-bit preference are read.
        {(std::int64_t{1} << 40) | 0x1C0 | kGenDigits, kGenDigits, true},
    };
    for (const auto& c : cases) {
        const CPasswordGenChoices choices(PasswordGenPrefs{c.stored});
        EXPECT_EQ(choices.Flags(), c.flags) << c.stored;
        EXPECT_EQ(choices.IsPronounceableEnabled(), c.pronounceableEnabled) << c.stored;
    }
}

TEST(PasswordGenChoices, LengthClamping) {
    // Opening lengths below 4 fall back to 8 rather than rising to 4, and anything above 20,
    // including UINT_MAX, becomes 20.
    const std::pair<unsigned, unsigned> opening[] = {{0, 8},   {3, 8},   {4, 4},        {12, 12},
                                                     {20, 20}, {21, 20}, {UINT_MAX, 20}};
    for (const auto& [given, expected] : opening) {
        EXPECT_EQ(CPasswordGenChoices({}, given).Length(), expected) << given;
    }
    // SetLength clamps differently from the constructor: 2 becomes the minimum of 4, not the
    // opening fallback of 8.
    CPasswordGenChoices choices({});
    choices.SetLength(2);
    EXPECT_EQ(choices.Length(), 4u);
    choices.SetLength(99);
    EXPECT_EQ(choices.Length(), 20u);
}

TEST(PasswordGenChoices, SymbolsAndExtendedExcludePronounceable) {
    // The pronounceable wish outlives the block. Calling SetPronounceable(true) while it is
    // disabled changes nothing, yet once symbols and extended are both cleared again the bit
    // returns checked, leaving exactly lower plus pronounceable.
    CPasswordGenChoices choices(PasswordGenPrefs{kGenLower | kGenPronounceable});
    choices.ToggleExtended();
    EXPECT_FALSE(choices.IsChecked(kGenPronounceable));
    EXPECT_FALSE(choices.IsPronounceableEnabled());
    choices.SetPronounceable(true);
    EXPECT_FALSE(choices.IsChecked(kGenPronounceable));

    choices.ToggleSymbols();
    choices.ToggleExtended();
    // Symbols still chosen: stays cleared and disabled.
    EXPECT_FALSE(choices.IsChecked(kGenExtended));
    EXPECT_FALSE(choices.IsChecked(kGenPronounceable));
    EXPECT_FALSE(choices.IsPronounceableEnabled());

    choices.ToggleSymbols();
    EXPECT_TRUE(choices.IsChecked(kGenPronounceable));
    EXPECT_TRUE(choices.IsPronounceableEnabled());
    EXPECT_EQ(choices.Flags(), kGenLower | kGenPronounceable);
}

TEST(PasswordGenChoices, Presets) {
    struct Case {
        StrengthPreset preset;
        unsigned flags;
        bool pronounceableEnabled;
    };
    // A preset replaces the whole flag set, so the opening extended bit is gone from Medium and
    // Low. Medium keeps the pronounceable bit while reporting it disabled, because symbols are
    // part of it.
    const Case cases[] = {
        {StrengthPreset::High, 31, false},
        {StrengthPreset::Medium, kGenLower | kGenDigits | kGenSymbols | kGenPronounceable, false},
        {StrengthPreset::Low, kGenLower | kGenUpper | kGenDigits | kGenPronounceable, true},
    };
    for (const auto& c : cases) {
        CPasswordGenChoices choices(PasswordGenPrefs{kGenExtended});
        choices.ApplyPreset(c.preset);
        EXPECT_EQ(choices.Flags(), c.flags);
        EXPECT_EQ(choices.IsPronounceableEnabled(), c.pronounceableEnabled);
    }
}

TEST(PasswordGenChoices, MeterFollowsTheChoices) {
    // With lower and upper chosen, the score of 29 equals RateGeneratorSettings for length 8 with
    // its first two set switches, which fits an opening length of 8. High at length 20 matches
    // that function's 74.
    CPasswordGenChoices choices({});
    choices.SetLower(true);
    choices.SetUpper(true);
    EXPECT_EQ(choices.Strength().score, 29);
    EXPECT_EQ(choices.Strength().label, "Weak");
    choices.ApplyPreset(StrengthPreset::High);
    choices.SetLength(20);
    EXPECT_EQ(choices.Strength().score, 74);
}

TEST(PasswordGenChoices, GenerateCandidates) {
    test::CSeededSource source(8);
    CPasswordGenerator generator(source);

    // With no set chosen the result is an empty optional, not an empty list.
    CPasswordGenChoices none({});
    EXPECT_FALSE(none.GenerateCandidates(generator).has_value());
    EXPECT_EQ(CPasswordGenChoices::kNoCharsetMessage,
              "You need to include at least one character set.");

    // The medium preset keeps "Pronounceable" although symbols are chosen.
    CPasswordGenChoices medium({}, 14);
    medium.ApplyPreset(StrengthPreset::Medium);
    const auto candidates = medium.GenerateCandidates(generator);
    ASSERT_TRUE(candidates.has_value());
    ASSERT_EQ(candidates->size(), 10u);
    // Across all ten 14-character candidates, each Medium set must appear somewhere and no
    // upper-case letter may appear at all.
    bool sawLower = false;
    bool sawDigit = false;
    bool sawSymbol = false;
    for (const auto& candidate : *candidates) {
        EXPECT_EQ(candidate.size(), 14u);
        for (char c : candidate) {
            sawLower = sawLower || kLowerChars.find(c) != std::string_view::npos;
            sawDigit = sawDigit || kDigitChars.find(c) != std::string_view::npos;
            sawSymbol = sawSymbol || kSymbolChars.find(c) != std::string_view::npos;
            EXPECT_EQ(kUpperChars.find(c), std::string_view::npos);
        }
    }
    EXPECT_TRUE(sawLower && sawDigit && sawSymbol);
}

} // namespace
} // namespace cofferly
