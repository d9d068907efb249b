/*
 * Scores passwords for the strength meter. RateTypedPassword rates a typed password from the
 * character classes it contains and its length. RateGeneratorSettings rates generator settings
 * before any password exists. Both cap the score at 100 and name it through StrengthLabel, and
 * StrengthBarLength turns the same score into the meter's width.
 */
#include "core/password/PasswordStrength.h"

#include "core/password/PasswordCharsets.h"

#include <algorithm>

namespace cofferly {

namespace {

constexpr int kClassBonus = 10;
constexpr std::size_t kLongPasswordLength = 250;
constexpr int kLongPasswordBonus = 50;
constexpr int kPointsPerCharacter = 3;
constexpr int kLongSettingsLength = 125;

// Every ASCII punctuation mark except the apostrophe earns the symbol bonus.
bool IsScoredSymbol(char c) {
    return c != '\'' && kSymbolChars.find(c) != std::string_view::npos;
}

} // namespace

StrengthRating RateTypedPassword(std::string_view password) {
    if (password.empty()) {
        return {};
    }
    // Character classes in the C locale's sense: only ASCII letters and digits count.
    const auto any = [password](auto test) {
        return std::any_of(password.begin(), password.end(), test);
    };
    int score = 0;
    // Each class present adds 10 once, however many of its characters appear.
    score += any([](char c) { return c >= '0' && c <= '9'; }) ? kClassBonus : 0;
    score += any([](char c) { return c >= 'a' && c <= 'z'; }) ? kClassBonus : 0;
    score += any([](char c) { return c >= 'A' && c <= 'Z'; }) ? kClassBonus : 0;
    score += any(IsScoredSymbol) ? kClassBonus : 0;
    // Up to 250 characters, each counts 3 points, so 17 lower-case letters score 10 + 51 = 61,
    // "Good". Beyond 250 the length adds a flat 50 instead.
    if (password.size() > kLongPasswordLength) {
        score += kLongPasswordBonus;
    } else {
        score += kPointsPerCharacter * static_cast<int>(password.size());
    }
    score = std::min(score, kStrengthMaxScore);
    return {score, StrengthLabel(score)};
}

StrengthRating RateGeneratorSettings(const GeneratorStrengthSettings& settings) {
    if (settings.length <= 0) {
        return {};
    }
    // Each chosen set converts to 1 and adds 10.
    const int bonus =
        kClassBonus * (int{settings.lower} + int{settings.upper} + int{settings.digits} +
                       int{settings.symbols} + int{settings.extended});
    int score = 0;
    if (settings.length > kLongSettingsLength) {
        score = kLongPasswordBonus + bonus;
    } else {
        // Length is weighted 1.2 and the sum truncated: length 20 with lower-case and digits gives
        // 24 + 20 = 44, "Weak".
        score = static_cast<int>(settings.length * 1.2 + bonus);
    }
    score = std::min(score, kStrengthMaxScore);
    return {score, StrengthLabel(score)};
}

std::string_view StrengthLabel(int score) {
    // A score of 0, which is what empty input and zero length give, gets no label.
    if (score <= 0) {
        return "";
    }
    if (score < 25) {
        return "Short";
    }
    if (score < 50) {
        return "Weak";
    }
    if (score < 75) {
        return "Good";
    }
    return "Strong";
}

int StrengthBarLength(int score) {
    // Scores outside 0..100 are clamped first; 50 gives 50 * 268 / 100 = 134.
    return std::clamp(score, 0, kStrengthMaxScore) * 268 / 100;
}

} // namespace cofferly
