#pragma once

#include <string_view>

namespace cofferly {

// What the generator dialog rates: the length and the five character sets.
struct GeneratorStrengthSettings {
    int length = 0;
    bool lower = false;
    bool upper = false;
    bool digits = false;
    bool symbols = false;
    bool extended = false;
};

struct StrengthRating {
    int score = 0;          // 0 to 100
    std::string_view label; // "", "Short", "Weak", "Good" or "Strong"
};

inline constexpr int kStrengthMaxScore = 100;

// Rates a typed password by its character classes and its length.
StrengthRating RateTypedPassword(std::string_view password);

// Rates what the generator would produce from these settings.
StrengthRating RateGeneratorSettings(const GeneratorStrengthSettings& settings);

std::string_view StrengthLabel(int score);

// Width of the meter's bar in pixels: the score times 2.68, truncated (100 gives 268).
int StrengthBarLength(int score);

} // namespace cofferly
