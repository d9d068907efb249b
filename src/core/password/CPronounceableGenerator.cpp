/*
 * Builds pronounceable passwords one syllable at a time from units drawn from the shared unit and
 * pair tables, then writes each syllable in a character class. Generate keeps asking MakeSyllable
 * for a syllable that fits the remaining length. It tests the grown word against whole-word rules,
 * and either appends the syllable or restores the carried units and tries again. MakeSyllable
 * draws units through Draw and applies the pair flags one unit at a time. Carry hands units that
 * must open the next syllable from one call to the next. m_drawsLeft, reset by each Generate,
 * bounds unit draws and syllable attempts, so a stuck source ends in an empty word.
 */
#include "core/password/CPronounceableGenerator.h"

#include "core/password/Fips181Tables.h"
#include "core/password/PasswordCharsets.h"

#include <algorithm>

namespace cofferly {

using namespace fips181;

namespace {

// Far above what a working source ever needs (a 30-letter word takes about 2,500 draws on
// average and, in 200,000 trials, never more than 45,000), yet small enough that a source stuck
// on values the rules reject gives up within milliseconds.
constexpr std::uint64_t kDrawBudget = 200000;

// One class per low flag bit, matching the five values of SyllableClass in rotation order.
constexpr int kClassCount = 5;

// Lengths are counted in characters of the unit's text, not in units, so one unit can use up more
// than one character of the target.
int UnitLength(std::uint8_t unit) {
    return static_cast<int>(kUnits[unit].text.size());
}

bool IsSyllableStartY(std::uint8_t unit) {
    return HasUnitFlag(unit, kAlternateVowel);
}

// Within one syllable: vowels split by consonants (a final silent e excepted), three
// consonants in a row, or three vowels in a row unless the first is a leading y.
bool IllegalPlacement(const std::vector<std::uint8_t>& units) {
    // Counts the vowels seen before position i, not counting a leading y. A consonant-then-vowel
    // step therefore fails only once an earlier vowel exists.
    int vowels = 0;
    // Requires a non-empty vector, since an empty one would wrap this index. MakeSyllable's final
    // check tests emptiness before calling.
    const std::size_t last = units.size() - 1;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (i >= 1) {
            bool fail = !IsVowel(units[i - 1]) && IsVowel(units[i]) &&
                        !(HasUnitFlag(units[i], kNoFinalSplit) && i == last) && vowels != 0;
            if (i >= 2) {
                fail = fail ||
                       (!IsVowel(units[i - 2]) && !IsVowel(units[i - 1]) && !IsVowel(units[i]));
                fail = fail || (IsVowel(units[i - 2]) && !(IsSyllableStartY(units[0]) && i == 2) &&
                                IsVowel(units[i - 1]) && IsVowel(units[i]));
            }
            if (fail) {
                return true;
            }
        }
        // The count is updated after the checks for position i, so those checks see only earlier
        // vowels.
        if (IsVowel(units[i]) && !(i == 0 && IsSyllableStartY(units[i]))) {
            ++vowels;
        }
    }
    return false;
}

// Across the whole word so far: an illegal pair, three vowels in a row whose first is not a
// y, or three consonants in a row.
bool ImproperWord(const std::vector<std::uint8_t>& units) {
    for (std::size_t i = 1; i < units.size(); ++i) {
        if (HasDigramFlag(units[i - 1], units[i], kIllegalPair)) {
            return true;
        }
        if (i >= 2) {
            const bool threeVowels = IsVowel(units[i - 2]) &&
                                     !HasUnitFlag(units[i - 2], kAlternateVowel) &&
                                     IsVowel(units[i - 1]) && IsVowel(units[i]);
            const bool threeConsonants =
                !IsVowel(units[i - 2]) && !IsVowel(units[i - 1]) && !IsVowel(units[i]);
            if (threeVowels || threeConsonants) {
                return true;
            }
        }
    }
    return false;
}

// A first syllable whose only vowel is a leading y.
bool HasInitialY(const std::vector<std::uint8_t>& units) {
    // Returns true when there is no vowel at all, or when the single vowel is an alternate vowel
    // at index 0.
    int vowels = 0;
    int normalVowels = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (IsVowel(units[i])) {
            ++vowels;
            if (!HasUnitFlag(units[i], kAlternateVowel) || i != 0) {
                ++normalVowels;
            }
        }
    }
    return vowels <= 1 && normalVowels == 0;
}

// A last syllable whose only vowel is a trailing e ("ble").
bool HasFinalSplit(const std::vector<std::uint8_t>& units) {
    // Exactly one vowel, and the last unit carries the no-final-split flag.
    const auto vowels = std::count_if(units.begin(), units.end(), IsVowel);
    return vowels == 1 && HasUnitFlag(units.back(), kNoFinalSplit);
}

// Walks the five class bits round-robin from nextStart and returns the first one set in charsets.
// For example, with bits 0 and 2 set and nextStart 0: Lower (nextStart 1), then index 1 is skipped
// and Digits is returned (nextStart 3), then 3 and 4 are skipped and Lower comes again. Lower is
// also returned when none of the five bits is set.
SyllableClass NextClass(unsigned charsets, int& nextStart) {
    for (int step = 0; step < kClassCount; ++step) {
        const int index = (nextStart + step) % kClassCount;
        if ((charsets & (1u << index)) != 0) {
            nextStart = (index + 1) % kClassCount;
            return static_cast<SyllableClass>(index);
        }
    }
    return SyllableClass::Lower;
}

} // namespace

CPronounceableGenerator::CPronounceableGenerator(IRandomSource& source) : m_source(source) {}

// Each draw costs one from the budget; false means the budget is spent and the caller must give
// up. A value the source returns at or above n is folded back into range with modulo.
bool CPronounceableGenerator::Draw(std::uint32_t n, std::uint32_t& value) {
    if (m_drawsLeft == 0) {
        return false;
    }
    --m_drawsLeft;
    value = m_source.Below(n);
    if (value >= n) {
        value %= n;
    }
    return true;
}

bool CPronounceableGenerator::MakeSyllable(unsigned remaining, Carry& carry,
                                           std::vector<std::uint8_t>& units) {
    // The incoming carry is kept so that every retry of the syllable starts from the same carried
    // units. The caller's carry is overwritten only on success.
    const Carry held = carry;
    // maxTries bounds the rejected units allowed per position within one attempt. Passing it
    // abandons the attempt and starts the syllable again.
    const unsigned maxTries = 4 * remaining + static_cast<unsigned>(kUnitCount);
    for (;;) {
        // Every attempt costs from the budget, so a carried unit that keeps failing the
        // same way cannot spin without drawing.
        if (m_drawsLeft == 0) {
            return false;
        }
        --m_drawsLeft;

        Carry pending = held;
        Carry next;
        units.clear();
        unsigned tries = 0;
        int vowelCount = 0;
        int lengthLeft = static_cast<int>(remaining);
        bool wantAnother = true;
        bool ruleBroken = false;
        bool vowelNext = false;
        do {
            const bool wantVowel = vowelNext;
            vowelNext = false;
            std::uint8_t unit = 0;
            std::uint8_t previous = 0;
            do {
                // A two-unit carry first places its already-checked first unit and charges its
                // length. The carried candidate is then tested like a freshly drawn unit, without
                // spending a draw.
                if (pending.count != 0) {
                    if (pending.count == 2) {
                        units.push_back(pending.placed);
                        if (IsVowel(pending.placed) && !IsSyllableStartY(pending.placed)) {
                            ++vowelCount;
                        }
                        lengthLeft -= UnitLength(pending.placed);
                    }
                    unit = pending.candidate;
                    pending.count = 0;
                } else {
                    // After a suffix pair with no vowel yet, vowelNext forces this draw to come
                    // from the vowel table.
                    std::uint32_t index = 0;
                    if (wantVowel) {
                        if (!Draw(kVowelDrawCount, index)) {
                            return false;
                        }
                        unit = kVowelDraws[index];
                    } else {
                        if (!Draw(kUnitDrawCount, index)) {
                            return false;
                        }
                        unit = kUnitDraws[index];
                    }
                }
                // Charged before the checks; a rejected unit's length is refunded after the rule
                // checks.
                lengthLeft -= UnitLength(unit);
                ruleBroken = lengthLeft < 0;

                const std::size_t position = units.size();
                std::uint8_t pair = 0;
                // First unit: it may not be one that cannot begin a syllable. If it fills the
                // remaining length, it must be a vowel.
                if (position == 0) {
                    if (HasUnitFlag(unit, kNotBeginSyllable)) {
                        ruleBroken = true;
                    } else if (lengthLeft == 0) {
                        // A one-unit last syllable must be a vowel.
                        if (IsVowel(unit)) {
                            wantAnother = false;
                        } else {
                            ruleBroken = true;
                        }
                    }
                } else {
                    // pair holds the flags for the previous unit followed by this one; the rules
                    // below read it.
                    previous = units[position - 1];
                    pair = kDigrams[previous][unit];
                    if ((pair & kIllegalPair) || ((pair & kBreak) && vowelCount == 0) ||
                        ((pair & kEnd) && vowelCount == 0 && !IsVowel(unit))) {
                        ruleBroken = true;
                    }
                    if (position == 1) {
                        if (pair & kNotBegin) {
                            ruleBroken = true;
                        }
                    } else {
                        const std::uint8_t beforePrevious = units[position - 2];
                        const std::uint8_t previousPair = kDigrams[beforePrevious][previous];
                        if ((position == 2 && (pair & kBegin) && IsSyllableStartY(units[0])) ||
                            ((pair & kNotEnd) && lengthLeft == 0) ||
                            ((pair & kBreak) && (previousPair & kNotEnd)) ||
                            ((pair & kPrefix) && !IsVowel(beforePrevious))) {
                            ruleBroken = true;
                        }
                        const bool wordEndsAfterE =
                            lengthLeft == 0 && HasUnitFlag(previous, kNoFinalSplit);
                        if (!ruleBroken && IsVowel(unit) && !wordEndsAfterE) {
                            if (vowelCount > 1 && IsVowel(previous)) {
                                ruleBroken = true;
                            } else if (vowelCount != 0 && !IsVowel(previous)) {
                                // Vowel, consonants, vowel: the new vowel opens the next
                                // syllable, provided the syllable left behind may end here.
                                if (previousPair & kNotEnd) {
                                    ruleBroken = true;
                                } else {
                                    next = Carry{1, 0, unit};
                                    wantAnother = false;
                                }
                            }
                        }
                    }
                }

                // An accepted unit may end the syllable: a silent final e after a consonant, an
                // end pair, or no length left. Once a vowel exists, a begin pair or a break pair
                // hands units to the next syllable instead.
                if (!ruleBroken && wantAnother) {
                    const bool silentE = position > 0 && vowelCount != 0 &&
                                         HasUnitFlag(unit, kNoFinalSplit) && lengthLeft == 0 &&
                                         !IsVowel(previous);
                    if (silentE || (pair & kEnd) || lengthLeft == 0) {
                        wantAnother = false;
                    } else if (vowelCount != 0) {
                        if ((pair & kBegin) && position > 1 &&
                            !(vowelCount == 1 && IsVowel(previous))) {
                            // Both units of a begin pair move to the next syllable. The previous
                            // unit is removed again at the append step below.
                            next = Carry{2, previous, unit};
                            wantAnother = false;
                        } else if (pair & kBreak) {
                            next = Carry{1, 0, unit};
                            wantAnother = false;
                        }
                    } else if (pair & kSuffix) {
                        vowelNext = true;
                    }
                }

                // tries counts every unit tested at this position, rejected or not, against
                // maxTries.
                ++tries;
                if (ruleBroken) {
                    lengthLeft += UnitLength(unit);
                }
            } while (ruleBroken && tries <= maxTries);

            // The unit was accepted. A one-unit carry leaves it out of this syllable, because it
            // opens the next one.
            if (tries <= maxTries) {
                if (IsVowel(unit) && (!units.empty() || !IsSyllableStartY(unit))) {
                    ++vowelCount;
                }
                if (next.count == 0) {
                    units.push_back(unit);
                } else if (next.count == 2) {
                    // Gives back the length of the unit moved into the two-unit carry, since it
                    // now belongs to the next syllable.
                    units.pop_back();
                    lengthLeft += UnitLength(previous);
                }
            } else {
                ruleBroken = true;
            }
        } while (tries <= maxTries && wantAnother);

        // A syllable is committed only when no rule broke, it has a unit, and its whole-syllable
        // placement passes. Otherwise the loop starts over from the held carry.
        if (!ruleBroken && !units.empty() && !IllegalPlacement(units)) {
            carry = next;
            return true;
        }
    }
}

// Joins the units' letters, then rewrites each character for the class. Upper shifts the character
// by the distance from 'a' to 'A'. Digits, symbols and extended replace each letter with a random
// member of the set, so only the syllable's length is kept. These draws use the source directly
// and do not count against the budget.
std::string CPronounceableGenerator::ApplyClass(const std::vector<std::uint8_t>& units,
                                                SyllableClass charClass) {
    std::string text;
    for (auto unit : units) {
        text += kUnits[unit].text;
    }
    for (char& c : text) {
        switch (charClass) {
        case SyllableClass::Lower:
            break;
        case SyllableClass::Upper:
            c = static_cast<char>(c - 'a' + 'A');
            break;
        case SyllableClass::Digits:
            c = kDigitChars[m_source.Below(kDigitChars.size()) % kDigitChars.size()];
            break;
        case SyllableClass::Symbols:
            c = kSymbolChars[m_source.Below(kSymbolChars.size()) % kSymbolChars.size()];
            break;
        case SyllableClass::Extended:
            c = kExtendedChars[m_source.Below(kExtendedChars.size()) % kExtendedChars.size()];
            break;
        }
    }
    return text;
}

PronounceableWord CPronounceableGenerator::Generate(unsigned length, unsigned flags) {
    const unsigned charsets = flags & kGenCharsetMask;
    if (charsets == 0 || length == 0) {
        return {};
    }
    // target is at most 30. maxAttempts bounds syllable attempts before the word is thrown away
    // and restarted.
    const unsigned target = std::min(length, kMaxLength);
    const unsigned maxAttempts = 4 * target + static_cast<unsigned>(kUnitCount);
    // The budget is per call, so an earlier exhausted call does not affect this one.
    m_drawsLeft = kDrawBudget;

    PronounceableWord word;
    std::vector<std::uint8_t> wordUnits;
    unsigned wordLength = 0;
    unsigned attempts = 0;
    int nextClassStart = 0;
    Carry carry;
    while (wordLength < target) {
        // Kept so a rejected syllable can restore the carry it consumed. Otherwise the next try
        // would start from the rejected syllable's handed-over units.
        const Carry before = carry;
        std::vector<std::uint8_t> units;
        if (!MakeSyllable(target - wordLength, carry, units)) {
            return {};
        }
        unsigned syllableLength = 0;
        for (auto unit : units) {
            syllableLength += static_cast<unsigned>(UnitLength(unit));
        }
        std::vector<std::uint8_t> candidate = wordUnits;
        candidate.insert(candidate.end(), units.begin(), units.end());
        // The whole-word rules run on the word plus this syllable. A first syllable whose only
        // vowel is a leading y is refused, and so is a last syllable whose only vowel is a
        // trailing e.
        const bool completes = wordLength + syllableLength == target;
        if (ImproperWord(candidate) || (word.syllables.empty() && HasInitialY(units)) ||
            (completes && HasFinalSplit(units))) {
            carry = before;
        } else {
            // The class is chosen only for an accepted syllable, so rejected syllables do not
            // advance the rotation.
            const SyllableClass charClass = NextClass(charsets, nextClassStart);
            PronounceableSyllable syllable{units, charClass, ApplyClass(units, charClass)};
            word.password += syllable.text;
            word.syllables.push_back(std::move(syllable));
            wordUnits = std::move(candidate);
            wordLength += syllableLength;
        }
        // Too many attempts: start the word again. The class rotation carries on.
        if (++attempts > maxAttempts && wordLength < target) {
            word = {};
            wordUnits.clear();
            wordLength = 0;
            attempts = 0;
            carry = {};
        }
    }
    // Its length equals target. MakeSyllable never exceeds the remaining length, and only a budget
    // failure leaves the loop early.
    return word;
}

} // namespace cofferly
