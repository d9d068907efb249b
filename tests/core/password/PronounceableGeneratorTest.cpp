/*
 * Checks the pronounceable generator against an independent reading of the published unit, digram
 * and weight tables. LoadReference parses those tables from a markdown copy in the test data. The
 * fixture loads them once per suite, SetUp rejects a missing or malformed copy before any test
 * indexes them, and the static Expect helpers restate the word-building rules over unit indices.
 * The tests compare the generator's compiled tables with the reference and run many seeded words
 * through the rule checks. They also pin the length limit, how syllables rotate through character
 * classes, determinism, and one fully scripted word.
 */
#include "core/password/CPronounceableGenerator.h"
#include "core/password/Fips181Tables.h"
#include "core/password/PasswordCharsets.h"

#include "core/password/TestRandomSources.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace cofferly {
namespace {

using test::CSeededSource;

// The tables as published in the reference copy of the standard, read independently of the
// generator's own tables.
struct ReferenceTables {
    std::vector<std::string> units;
    std::vector<unsigned> unitFlags;
    std::vector<std::vector<unsigned>> digrams;
    std::map<std::string, int> weights;
    std::map<std::string, int> vowelWeights;
};

// Strips spaces, backticks and asterisks, the markdown formatting, from both ends; a cell made
// only of those characters becomes empty.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" `*");
    const auto last = text.find_last_not_of(" `*");
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// Drops the leading bar and splits on the rest. std::getline yields no field after a trailing bar,
// so '| a | b |' gives two cells, while an escaped bar inside a cell still splits it.
std::vector<std::string> TableCells(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream stream(line.substr(1));
    std::string cell;
    while (std::getline(stream, cell, '|')) {
        cells.push_back(Trim(cell));
    }
    return cells;
}

// The standard's tables, copied into the test data.
const std::string kReferenceFile = std::string(COFFERLY_TEST_DATA) + "/password/fips181.md";

// A small state machine driven by headings and fences. '## 2.' opens the unit table, a 'first\2nd'
// line opens the digram grid, and '## 4.' opens the weight table; any other heading or a code
// fence closes the current section. A file that cannot be opened leaves every table empty, which
// SetUp reports.
ReferenceTables LoadReference() {
    ReferenceTables tables;
    std::ifstream in(kReferenceFile);
    std::string line;
    enum { None, Units, Grid, Weights } section = None;
    while (std::getline(in, line)) {
        if (line.rfind("## 2.", 0) == 0) {
            section = Units;
        } else if (line.rfind("first\\2nd", 0) == 0) {
            section = Grid;
        } else if (line.rfind("## 4.", 0) == 0) {
            section = Weights;
        } else if (line.rfind("## ", 0) == 0 || line.rfind("```", 0) == 0) {
            section = None;
        } else if (section == Units && line.rfind("| ", 0) == 0) {
            const auto cells = TableCells(line);
            // Only rows whose first cell starts with a digit are units, which skips header and
            // separator rows. An empty first cell reads its terminating null character and is
            // skipped as well.
            if (cells.size() >= 4 && std::isdigit(static_cast<unsigned char>(cells[0][0]))) {
                tables.units.push_back(cells[1]);
                // Flag names may contain an escaped bar, so the octal value is taken from the end.
                tables.unitFlags.push_back(std::stoul(cells.back(), nullptr, 8));
            }
        } else if (section == Grid) {
            // Every line after the grid header, blank ones included, becomes one row until a
            // heading or fence ends the section. The first token names the row's unit and is
            // dropped; the remaining tokens are octal cells.
            std::stringstream stream(line);
            std::string name;
            std::string value;
            stream >> name;
            std::vector<unsigned> row;
            while (stream >> value) {
                row.push_back(std::stoul(value, nullptr, 8));
            }
            tables.digrams.push_back(row);
        } else if (section == Weights && line.rfind("| `", 0) == 0) {
            const auto cells = TableCells(line);
            // The trimmed first cell is the unit text itself, so these maps are keyed the same way
            // the draw counts in TablesMatchTheStandard are. Only some units carry a vowel weight
            // in the third cell.
            tables.weights[cells[0]] = std::stoi(cells[1]);
            if (!cells[2].empty()) {
                tables.vowelWeights[cells[0]] = std::stoi(cells[2]);
            }
        }
    }
    return tables;
}

class PronounceableTest : public ::testing::Test {
protected:
    // Parsed once per suite into a raw static pointer that TearDownTestSuite frees, so every test
    // shares one copy.
    static void SetUpTestSuite() { s_reference = new ReferenceTables(LoadReference()); }
    static void TearDownTestSuite() {
        delete s_reference;
        s_reference = nullptr;
    }

    // Every check indexes the tables by unit, so a missing or cut fixture fails here instead.
    void SetUp() override {
        const ReferenceTables& ref = Ref();
        ASSERT_FALSE(ref.units.empty()) << "no unit table in " << kReferenceFile;
        ASSERT_EQ(ref.unitFlags.size(), ref.units.size()) << kReferenceFile;
        // The grid must be square, with one row and one column per unit, because Pair indexes it
        // directly by unit numbers.
        ASSERT_EQ(ref.digrams.size(), ref.units.size()) << "digram rows in " << kReferenceFile;
        for (const auto& row : ref.digrams) {
            ASSERT_EQ(row.size(), ref.units.size()) << "digram columns in " << kReferenceFile;
        }
        ASSERT_FALSE(ref.weights.empty()) << "no weight table in " << kReferenceFile;
    }

    static const ReferenceTables& Ref() { return *s_reference; }
    // Unit flag 02 marks a vowel and 01 the alternate vowel that the rule checks treat specially
    // in first place. Pair returns the raw digram bits for one unit followed by another.
    static bool Vowel(std::uint8_t unit) { return Ref().unitFlags[unit] & 02; }
    static bool AltVowel(std::uint8_t unit) { return Ref().unitFlags[unit] & 01; }
    static unsigned Pair(std::uint8_t a, std::uint8_t b) { return Ref().digrams[a][b]; }

    // Checks one finished word against the standard's rules, using the reference tables.
    static void ExpectObeysRules(const PronounceableWord& word, unsigned target) {
        // Collects every unit so word-wide rules can run across syllable boundaries, and rebuilds
        // the letters so their count can be checked against the requested length.
        std::vector<std::uint8_t> all;
        std::string letters;
        for (const auto& syllable : word.syllables) {
            ASSERT_FALSE(syllable.units.empty());
            ExpectSyllablePlacement(syllable.units);
            // Only the final syllable is checked as the end of the word.
            ExpectSyllableDigrams(syllable.units, &syllable == &word.syllables.back());
            for (auto unit : syllable.units) {
                all.push_back(unit);
                letters += Ref().units[unit];
            }
        }
        EXPECT_EQ(letters.size(), target);
        EXPECT_EQ(word.password.size(), target);
        // Across the whole word no adjacent pair may carry digram bit 010. Three vowels in a row
        // are refused unless the first is an alternate vowel, and three consonants in a row are
        // always refused.
        for (std::size_t i = 1; i < all.size(); ++i) {
            EXPECT_FALSE(Pair(all[i - 1], all[i]) & 010) << "illegal pair in " << letters;
            if (i >= 2) {
                EXPECT_FALSE(Vowel(all[i - 2]) && !AltVowel(all[i - 2]) && Vowel(all[i - 1]) &&
                             Vowel(all[i]))
                    << "three vowels in " << letters;
                EXPECT_FALSE(!Vowel(all[i - 2]) && !Vowel(all[i - 1]) && !Vowel(all[i]))
                    << "three consonants in " << letters;
            }
        }
        // The first syllable's only vowel is not a leading y.
        const auto& first = word.syllables.front().units;
        // A leading alternate vowel does not count as a normal vowel. The first syllable fails
        // when it has no vowel at all, or when its single vowel is only such a leading unit.
        int vowels = 0;
        int normalVowels = 0;
        for (std::size_t i = 0; i < first.size(); ++i) {
            vowels += Vowel(first[i]);
            normalVowels += Vowel(first[i]) && !(i == 0 && AltVowel(first[i]));
        }
        EXPECT_FALSE(vowels <= 1 && normalVowels == 0) << "initial y in " << letters;
        // The last syllable's only vowel is not a trailing e.
        const auto& last = word.syllables.back().units;
        // Flag 04 is the flag ExpectSyllablePlacement treats as a final e. A last syllable with
        // exactly one vowel fails when its final unit carries that flag.
        int lastVowels = 0;
        for (auto unit : last) {
            lastVowels += Vowel(unit);
        }
        EXPECT_FALSE(lastVowels == 1 && (Ref().unitFlags[last.back()] & 04))
            << "final split in " << letters;
    }

    // vowels counts the vowels seen so far, skipping an alternate vowel in first place. Once one
    // is counted, a consonant followed by a vowel inside the syllable fails unless that vowel is a
    // flag 04 unit ending the syllable. Example: with a normal vowel v and a consonant c, v c v
    // fails, while v c followed by a final flag 04 unit passes.
    static void ExpectSyllablePlacement(const std::vector<std::uint8_t>& units) {
        int vowels = 0;
        for (std::size_t i = 0; i < units.size(); ++i) {
            if (i >= 1) {
                const bool lastUnitE = (Ref().unitFlags[units[i]] & 04) && i + 1 == units.size();
                EXPECT_FALSE(!Vowel(units[i - 1]) && Vowel(units[i]) && !lastUnitE && vowels > 0)
                    << "vowels split by a consonant inside a syllable";
            }
            if (i >= 2) {
                EXPECT_FALSE(!Vowel(units[i - 2]) && !Vowel(units[i - 1]) && !Vowel(units[i]));
                // Three vowels fail, except at positions 0 to 2 when the first unit is an
                // alternate vowel.
                EXPECT_FALSE(Vowel(units[i - 2]) && !(i == 2 && AltVowel(units[0])) &&
                             Vowel(units[i - 1]) && Vowel(units[i]));
            }
            vowels += Vowel(units[i]) && !(i == 0 && AltVowel(units[i]));
        }
    }

    // The per-unit digram checks made while a syllable is built.
    static void ExpectSyllableDigrams(const std::vector<std::uint8_t>& units, bool endsWord) {
        // Digram bits checked while a syllable grows. Some share numeric values with unit flags,
        // but they are read from the digram grid, not the unit table.
        constexpr unsigned kBegin = 0200, kNotBegin = 0100, kBreak = 040, kPrefix = 020;
        constexpr unsigned kEnd = 02, kNotEnd = 01;
        // vowelBefore starts true only for a normal vowel in first place and becomes true at any
        // later vowel. Break and end pairs therefore need a real vowel before them.
        bool vowelBefore = Vowel(units[0]) && !AltVowel(units[0]);
        for (std::size_t i = 1; i < units.size(); ++i) {
            const unsigned pair = Pair(units[i - 1], units[i]);
            EXPECT_FALSE((pair & kBreak) && !vowelBefore) << "break before any vowel";
            EXPECT_FALSE((pair & kEnd) && !vowelBefore && !Vowel(units[i]))
                << "syllable ends without a vowel";
            // The opening pair may not carry kNotBegin. The remaining checks start from the third
            // unit because they look two units back.
            if (i == 1) {
                EXPECT_FALSE(pair & kNotBegin) << "pair that may not begin a syllable";
            } else {
                EXPECT_FALSE(i == 2 && (pair & kBegin) && AltVowel(units[0]))
                    << "begin pair after a leading y";
                // kNotEnd matters only on the very last pair of the word, not at inner syllable
                // ends.
                EXPECT_FALSE((pair & kNotEnd) && endsWord && i + 1 == units.size())
                    << "word ends on a pair that may not end";
                EXPECT_FALSE((pair & kBreak) && (Pair(units[i - 2], units[i - 1]) & kNotEnd))
                    << "break after a pair that may not end";
                EXPECT_FALSE((pair & kPrefix) && !Vowel(units[i - 2])) << "prefix without vowel";
            }
            vowelBefore = vowelBefore || Vowel(units[i]);
        }
    }

    static ReferenceTables* s_reference;
};

ReferenceTables* PronounceableTest::s_reference = nullptr;

TEST_F(PronounceableTest, TablesMatchTheStandard) {
    using namespace fips181;
    // Both sides must hold exactly kUnitCount units before the per-unit loop indexes them.
    ASSERT_EQ(Ref().units.size(), kUnitCount);
    ASSERT_EQ(Ref().digrams.size(), kUnitCount);
    for (std::size_t u = 0; u < kUnitCount; ++u) {
        EXPECT_EQ(kUnits[u].text, Ref().units[u]);
        EXPECT_EQ(kUnits[u].flags, Ref().unitFlags[u]) << Ref().units[u];
        ASSERT_EQ(Ref().digrams[u].size(), kUnitCount);
        for (std::size_t v = 0; v < kUnitCount; ++v) {
            EXPECT_EQ(kDigrams[u][v], Ref().digrams[u][v]) << Ref().units[u] << Ref().units[v];
        }
    }
    // The draw lists hold each unit as often as its weight, grouped in unit order.
    std::map<std::string, int> drawn;
    // Counting unit texts in kUnitDraws must reproduce the weight table exactly. The list must
    // also be non-decreasing, so each unit's copies sit together in unit order. The vowel draw
    // list is compared the same way, without the order check.
    for (std::size_t i = 0; i < kUnitDrawCount; ++i) {
        ++drawn[std::string(kUnits[kUnitDraws[i]].text)];
        if (i > 0) {
            EXPECT_LE(kUnitDraws[i - 1], kUnitDraws[i]);
        }
    }
    EXPECT_EQ(drawn, Ref().weights);
    std::map<std::string, int> vowelsDrawn;
    for (auto unit : kVowelDraws) {
        ++vowelsDrawn[std::string(kUnits[unit].text)];
    }
    EXPECT_EQ(vowelsDrawn, Ref().vowelWeights);
}

TEST_F(PronounceableTest, WordsObeyTheRulesForEveryLength) {
    CSeededSource source(181);
    CPronounceableGenerator generator(source);
    // Sixty words at every length from 1 to 30, lower case only. Each syllable's text must
    // therefore equal its unit spelling, and the texts joined must form the password.
    for (unsigned length = 1; length <= 30; ++length) {
        for (int i = 0; i < 60; ++i) {
            const PronounceableWord word = generator.Generate(length, kGenLower);
            ASSERT_FALSE(word.syllables.empty()) << length;
            ExpectObeysRules(word, length);
            std::string letters;
            for (const auto& syllable : word.syllables) {
                EXPECT_EQ(syllable.charClass, SyllableClass::Lower);
                letters += syllable.text;
            }
            EXPECT_EQ(word.password, letters);
        }
    }
}

TEST_F(PronounceableTest, LengthIsCutAtThirty) {
    CSeededSource source(5);
    CPronounceableGenerator generator(source);
    // 64 is beyond the limit, and the rule check demands exactly 30 letters.
    const PronounceableWord word = generator.Generate(64, kGenLower | kGenUpper);
    ExpectObeysRules(word, 30);
}

// Rebuilds a syllable's lower-case spelling from its units, the baseline against which each class
// transform is compared.
std::string UnitText(const PronounceableSyllable& syllable) {
    std::string text;
    for (auto unit : syllable.units) {
        text += fips181::kUnits[unit].text;
    }
    return text;
}

TEST_F(PronounceableTest, SyllablesRotateThroughTheChosenClasses) {
    struct Case {
        unsigned flags;
        std::vector<SyllableClass> cycle;
    };
    using C = SyllableClass;
    // Each cycle lists the chosen classes in the order lower, upper, digits, symbols, extended,
    // leaving out the unchosen ones; the pronounceable bit is added in every case.
    const Case cases[] = {
        {kGenLower | kGenUpper, {C::Lower, C::Upper}},
        {kGenLower | kGenDigits, {C::Lower, C::Digits}},
        {kGenLower | kGenDigits | kGenSymbols, {C::Lower, C::Digits, C::Symbols}},
        {kGenUpper | kGenExtended, {C::Upper, C::Extended}},
        {31, {C::Lower, C::Upper, C::Digits, C::Symbols, C::Extended}},
        {kGenDigits, {C::Digits}},
    };
    CSeededSource source(42);
    CPronounceableGenerator generator(source);
    for (const auto& c : cases) {
        for (int i = 0; i < 40; ++i) {
            const PronounceableWord word = generator.Generate(20, c.flags | kGenPronounceable);
            ExpectObeysRules(word, 20);
            // Successive syllables take successive classes of the cycle.
            std::size_t at = 0;
            // A word may start anywhere in the cycle, so the first syllable's class fixes the
            // offset. A class missing from the cycle fails the assertion instead of looping.
            while (c.cycle[at] != word.syllables.front().charClass) {
                ASSERT_LT(++at, c.cycle.size());
            }
            std::string joined;
            for (const auto& syllable : word.syllables) {
                EXPECT_EQ(syllable.charClass, c.cycle[at % c.cycle.size()]) << c.flags;
                ++at;
                const std::string letters = UnitText(syllable);
                // Every class keeps the length of the unit spelling. Upper case must be the ASCII
                // upper form letter by letter, while digits, symbols and extended characters are
                // only checked for membership in their set.
                ASSERT_EQ(syllable.text.size(), letters.size());
                std::string_view allowed;
                switch (syllable.charClass) {
                case C::Lower:
                    EXPECT_EQ(syllable.text, letters);
                    break;
                case C::Upper:
                    for (std::size_t k = 0; k < letters.size(); ++k) {
                        EXPECT_EQ(syllable.text[k], letters[k] - 'a' + 'A');
                    }
                    break;
                case C::Digits:
                    allowed = kDigitChars;
                    break;
                case C::Symbols:
                    allowed = kSymbolChars;
                    break;
                case C::Extended:
                    allowed = kExtendedChars;
                    break;
                }
                if (!allowed.empty()) {
                    EXPECT_EQ(syllable.text.find_first_not_of(allowed), std::string::npos);
                }
                joined += syllable.text;
            }
            EXPECT_EQ(word.password, joined);
        }
    }
}

TEST_F(PronounceableTest, DigitsOnlyGivesDigits) {
    CSeededSource source(11);
    CPronounceableGenerator generator(source);
    // Digits alone must still fill all 20 characters, none of them outside the digit set.
    const std::string password = generator.Generate(20, kGenDigits | kGenPronounceable).password;
    ASSERT_EQ(password.size(), 20u);
    EXPECT_EQ(password.find_first_not_of(kDigitChars), std::string::npos);
}

TEST_F(PronounceableTest, FixedDrawsGiveAKnownWord) {
    // Units are drawn from the weighted list by the next output modulo 210: 220 is entry 10
    // ("b"), 0 is "a" and 158 the first "t". Later draws repeat 158, so every digit is 8.
    struct Case {
        unsigned flags;
        std::string_view expected;
    };
    const Case cases[] = {{kGenLower, "bat"}, {kGenUpper, "BAT"}, {kGenDigits, "888"}};
    for (const auto& c : cases) {
        // A fresh script per case gives every flag set the same three draws, so the expected words
        // differ only by class, and all three units form a single syllable.
        test::CScriptedSource source({220, 0, 158});
        const PronounceableWord word = CPronounceableGenerator(source).Generate(3, c.flags);
        EXPECT_EQ(word.password, c.expected);
        ASSERT_EQ(word.syllables.size(), 1u);
    }
}

TEST_F(PronounceableTest, SameSeedSameWord) {
    CSeededSource first(2718);
    CSeededSource second(2718);
    CSeededSource other(2719);
    // 7 sets three flag bits. Equal seeds must give equal words, and this neighbouring seed is
    // expected to give a different one.
    const auto a = CPronounceableGenerator(first).Generate(16, 7).password;
    EXPECT_EQ(a, CPronounceableGenerator(second).Generate(16, 7).password);
    EXPECT_NE(a, CPronounceableGenerator(other).Generate(16, 7).password);
}

} // namespace
} // namespace cofferly
