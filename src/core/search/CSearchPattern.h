#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace cofferly {

class CRecord;

// Column mask with every field selected ("Search in All Fields").
inline constexpr std::uint32_t kSearchAllFields = 0xFFFFFFFFu;
// Column mask with field 1 only ("Search in Field 1").
inline constexpr std::uint32_t kSearchFirstField = 1u;

// The lower-case partner of a Windows-1252 byte; other bytes map to themselves.
unsigned char FoldSearchByte(unsigned char byte);

// The search text prepared once for a whole re-filter: the needle is folded up front. A record
// is matched without case in its search text (its values and note, already folded, in one
// block); with case, value by value. Matching a record copies nothing and allocates nothing.
class CSearchPattern {
public:
    CSearchPattern(std::string_view searchText, bool caseSensitive, bool wholeWord);

    bool IsEmpty() const { return m_needle.empty(); }

    // Whether the value contains the search text; with whole words, only an occurrence with a
    // tab, line feed, carriage return or space (or the end of the value) on both sides counts.
    bool MatchesText(std::string_view value) const;
    // Fields whose bit is in columnMask (bit i selects field i+1), then the note, which is
    // searched whatever the mask. Masked fields are searched by their real value.
    bool MatchesRecord(const CRecord& record, std::uint32_t columnMask) const;

    // Whether records are matched in their search texts, where FindInSearchText applies: a
    // search without case of two bytes or more.
    bool UsesSearchText() const { return !m_caseSensitive && m_needle.size() >= 2; }
    // The first place at or after from where folded text holds the folded search text, or npos.
    // A record can only match when its search text holds it somewhere.
    std::size_t FindInSearchText(std::string_view text, std::size_t from) const;

private:
    // The first occurrence at or after from, or npos.
    std::size_t Find(std::string_view value, std::size_t from) const;
    bool EqualsAt(std::string_view value, std::size_t at) const;
    bool MatchesSearchText(const CRecord& record, std::uint32_t columnMask) const;

    std::string m_needle;
    bool m_caseSensitive;
    bool m_wholeWord;
    // The bytes that can start an occurrence: the needle's first byte and, when case does not
    // matter, its upper-case partner (the same byte when it has none).
    std::array<char, 2> m_starts{};
};

// Match one text / one record, for callers that test a single value.
bool MatchText(std::string_view value, std::string_view searchText, bool caseSensitive,
               bool wholeWord);
bool MatchRecord(const CRecord& record, std::string_view searchText, bool caseSensitive,
                 bool wholeWord, std::uint32_t columnMask);

} // namespace cofferly
