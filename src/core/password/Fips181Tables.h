#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Unit, digram and draw tables of the FIPS PUB 181 Automated Password Generator, which the
// pronounceable method follows.
namespace cofferly::fips181 {

inline constexpr std::size_t kUnitCount = 34;

// Flags of a single unit (octal values as the standard defines them).
enum UnitFlag : std::uint8_t {
    kNotBeginSyllable = 010,
    kNoFinalSplit = 04,
    kVowel = 02,
    kAlternateVowel = 01,
};

// Flags of an ordered pair of units.
enum DigramFlag : std::uint8_t {
    kBegin = 0200,
    kNotBegin = 0100,
    kBreak = 040,
    kPrefix = 020,
    kIllegalPair = 010,
    kSuffix = 04,
    kEnd = 02,
    kNotEnd = 01,
};

struct Unit {
    std::string_view text;
    std::uint8_t flags;
};

extern const std::array<Unit, kUnitCount> kUnits;

// kDigrams[first][second], indexed in unit-table order.
extern const std::array<std::array<std::uint8_t, kUnitCount>, kUnitCount> kDigrams;

// A unit is drawn as the entry at a random index of this list, in which each unit index
// appears as often as its weight.
inline constexpr std::size_t kUnitDrawCount = 210;
extern const std::array<std::uint8_t, kUnitDrawCount> kUnitDraws;

// The same for a unit that must be a vowel.
inline constexpr std::size_t kVowelDrawCount = 12;
extern const std::array<std::uint8_t, kVowelDrawCount> kVowelDraws;

inline bool IsVowel(std::uint8_t unit) {
    return (kUnits[unit].flags & kVowel) != 0;
}
inline bool HasUnitFlag(std::uint8_t unit, std::uint8_t flag) {
    return (kUnits[unit].flags & flag) != 0;
}
inline bool HasDigramFlag(std::uint8_t first, std::uint8_t second, std::uint8_t flag) {
    return (kDigrams[first][second] & flag) != 0;
}

} // namespace cofferly::fips181
