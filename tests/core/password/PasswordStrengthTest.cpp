/*
 * Tests the strength rating. RateTypedPassword scores text as typed, RateGeneratorSettings scores
 * a length with the chosen set switches, and StrengthLabel and StrengthBarLength map a score from
 * 0 to 100 to a label and a bar width. The expected numbers act as a fixed record of the scoring,
 * so changing any weight shows up as mismatches here.
 */
#include "core/password/PasswordStrength.h"

#include <gtest/gtest.h>

#include <string>

namespace cofferly {
namespace {

struct TypedCase {
    std::string password;
    int score;
    std::string_view label;
};

TEST(PasswordStrength, TypedPasswordScores) {
    // Empty text scores 0 with an empty label. The 300- and 251-character digit runs both score
    // 60, so past 250 characters the length no longer counts.
    const TypedCase cases[] = {
        {"", 0, ""},
        {"abc", 19, "Short"},
        {"Abc1", 42, "Weak"},
        {"Abc1!", 55, "Good"},
        {std::string(30, 'a'), 100, "Strong"},
        {std::string(300, '7'), 60, "Good"},
        // Exactly 250 characters still scores by length; one more switches to the flat 50.
        {std::string(250, '7'), 100, "Strong"},
        {std::string(251, '7'), 60, "Good"},
        // The apostrophe is the one punctuation mark without a symbol bonus.
        {"''''", 12, "Short"},
        {"~", 13, "Short"},
        {"`", 13, "Short"},
        // Accented letters belong to no class in the C locale.
        {"\xE9\xE8", 6, "Short"},
        {"aA1!", 52, "Good"},
    };
    for (const auto& c : cases) {
        const StrengthRating rating = RateTypedPassword(c.password);
        EXPECT_EQ(rating.score, c.score) << c.password.substr(0, 20);
        EXPECT_EQ(rating.label, c.label) << c.password.substr(0, 20);
    }
}

struct SettingsCase {
    GeneratorStrengthSettings settings;
    int score;
};

TEST(PasswordStrength, GeneratorSettingsScores) {
    // Fields are the length, then five set switches. Lengths of zero or below score 0 even with
    // every set on. Past 125 the score stops following length: 126 with no set gives 50, while 125
    // with all sets already reaches 100.
    const SettingsCase cases[] = {
        {{8, true, true, false, false, false}, 29},
        {{20, true, true, true, true, true}, 74},
        {{21, true, true, true, true, true}, 75},
        {{5, false, false, true, false, false}, 16},
        {{0, true, true, true, true, true}, 0},
        {{-3, true, false, false, false, false}, 0},
        {{125, true, true, true, true, true}, 100},
        {{126, false, false, false, false, false}, 50},
        {{126, true, false, true, false, false}, 70},
        {{1000000, true, true, true, true, true}, 100},
        {{8, false, false, false, false, false}, 9},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RateGeneratorSettings(c.settings).score, c.score) << c.settings.length;
    }
    EXPECT_EQ(RateGeneratorSettings({8, true, true, false, false, false}).label, "Weak");
    EXPECT_EQ(RateGeneratorSettings({21, true, true, true, true, true}).label, "Strong");
}

TEST(PasswordStrength, LabelBoundariesAndBar) {
    // Bands are 1-24 Short, 25-49 Weak, 50-74 Good, and 75 and up Strong; only 0 has no label.
    const std::pair<int, std::string_view> labels[] = {
        {0, ""},      {1, "Short"}, {24, "Short"},  {25, "Weak"},    {49, "Weak"},
        {50, "Good"}, {74, "Good"}, {75, "Strong"}, {100, "Strong"},
    };
    for (const auto& [score, label] : labels) {
        EXPECT_EQ(StrengthLabel(score), label) << score;
    }
    // The width reaches 268 at a score of 100. A score of 1 gives 2 rather than 3, so fractions
    // are dropped, not rounded.
    const std::pair<int, int> bars[] = {{0, 0}, {1, 2}, {50, 134}, {99, 265}, {100, 268}};
    for (const auto& [score, width] : bars) {
        EXPECT_EQ(StrengthBarLength(score), width) << score;
    }
}

} // namespace
} // namespace cofferly
