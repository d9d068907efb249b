#pragma once

#include "core/password/IRandomSource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cofferly {

// Character class a syllable is written in; the order is the order of the rotation.
enum class SyllableClass : std::uint8_t { Lower, Upper, Digits, Symbols, Extended };

struct PronounceableSyllable {
    std::vector<std::uint8_t> units; // indexes into the unit table
    SyllableClass charClass = SyllableClass::Lower;
    std::string text; // the units' letters after the class was applied
};

struct PronounceableWord {
    std::vector<PronounceableSyllable> syllables;
    std::string password; // the syllables' texts joined
};

// Builds a pronounceable password syllable by syllable under the FIPS 181 unit and digram
// rules, writing successive syllables in successive selected character classes.
class CPronounceableGenerator {
public:
    static constexpr unsigned kMaxLength = 30;

    explicit CPronounceableGenerator(IRandomSource& source);

    // A word of exactly min(length, 30) characters. Empty when no character-set bit is set,
    // when length is 0, or when the random source keeps failing the rules beyond any
    // reasonable number of draws (a broken source must not hang the caller).
    PronounceableWord Generate(unsigned length, unsigned flags);

private:
    // Units handed from one syllable to the next: a vowel or the second unit of a split pair
    // (one unit), or a pair that must begin a syllable (two units).
    struct Carry {
        int count = 0;
        std::uint8_t placed = 0;    // with two units: the first, already checked
        std::uint8_t candidate = 0; // the unit to try first in the next syllable
    };

    bool Draw(std::uint32_t n, std::uint32_t& value);
    bool MakeSyllable(unsigned remaining, Carry& carry, std::vector<std::uint8_t>& units);
    std::string ApplyClass(const std::vector<std::uint8_t>& units, SyllableClass charClass);

    IRandomSource& m_source;
    std::uint64_t m_drawsLeft = 0;
};

} // namespace cofferly
