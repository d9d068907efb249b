#pragma once

#include "core/platform/LocaleInfo.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cofferly {

// What one cell text reads as under each rule of the list's cell comparison, worked out once
// so that a sort compares keys without touching the texts again.
struct CellKey {
    enum Kind : std::uint8_t {
        kDate = 1,
        kDotted = 2,
        kNumber = 4,
        kModificationDate = 8, // field 10 read in its long form "March 05, 2012"
    };

    std::int64_t year = 0;
    std::uint64_t dotted = 0;
    std::size_t collationOffset = 0;
    std::size_t collationLength = 0;
    // A number that orders two keys of the same summary kind as Compare does whenever the
    // two numbers differ (equal numbers say nothing): the first collation units of a key that
    // only the text rule applies to, or the date of a modification date.
    std::uint64_t summary = 0;
    std::uint64_t summaryTail = 0; // continues summary: (summary, summaryTail) is the number
    float number = 0.0f;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t kinds = 0;
    std::uint8_t summaryKind = 0;

    static constexpr std::uint8_t kNoSummary = 0;
    static constexpr std::uint8_t kShortTextSummary = 1; // sixteen units of 8 bits
    static constexpr std::uint8_t kTextSummary = 2;      // eight units of 16 bits
    static constexpr std::uint8_t kDateSummary = 3;
};

// The record list's comparison of two cell texts, in rule order: dates (both texts must read
// as dates in the locale's order and separator), four-part dotted numbers, numbers with any
// trailing text as base-256 fractions in single precision, then the locale's case-insensitive
// collation. Keys keep their collation keys in one pool owned here, so comparing never
// allocates; keys are only valid with the comparer that built them.
class CCellComparer {
public:
    explicit CCellComparer(const LocaleInfo& locale);

    // Adds the key of a cell text.
    CellKey Build(std::string_view text);
    // Adds the key of a field-10 text: its date when it reads as a long-form modification
    // date, else the plain cell key.
    CellKey BuildModificationDate(std::string_view text);

    // Negative when a sorts first, zero on a tie, positive otherwise. Modification dates
    // compare by date and sort after texts that are not such dates.
    int Compare(const CellKey& a, const CellKey& b) const;

    // Makes room for the collation keys of texts of that many characters in all.
    void Reserve(std::size_t characters);

private:
    void AppendCollationKey(std::string_view text, CellKey& key);
    void SummariseText(CellKey& key) const;

    LocaleInfo m_locale;
    std::vector<wchar_t> m_pool;
    std::wstring m_wide;
    std::vector<wchar_t> m_transformed;
};

// One comparison of two cell texts (builds both keys).
int CompareCells(std::string_view a, std::string_view b, const LocaleInfo& locale);

} // namespace cofferly
