/*
 * Substring search over record text for the search box, with optional byte-wise case folding
 * through a lower-case table and optional whole-word matching. The constructor folds the needle
 * once and records the bytes a match may start with. Find scans a single value using memchr on
 * those bytes. FindExact scans a record's combined search text for the needle's exact bytes, using
 * a 16-wide SSE2 prefilter where it is available. MatchesRecord chooses between that search-text
 * path and a field-by-field scan. MatchText and MatchRecord build a one-off pattern for single
 * checks.
 */
#include "core/search/CSearchPattern.h"

#include "core/model/CRecord.h"
#include "core/platform/TextCodec.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cofferly {

namespace {

struct FoldTables {
    // The lower-case byte for every byte value.
    std::array<unsigned char, 256> lower{};
    // The one other byte that lower-cases to this byte, or the byte itself.
    std::array<unsigned char, 256> partner{};
};

// The tables are built at compile time. For example, 'A' lowers to 'a', so partner['a'] becomes
// 'A', while partner['A'] stays 'A'.
constexpr FoldTables MakeFoldTables() {
    FoldTables tables;
    for (unsigned c = 0; c < 256; ++c) {
        tables.lower[c] = Cp1252LowerByte(static_cast<unsigned char>(c));
        tables.partner[c] = static_cast<unsigned char>(c);
    }
    for (unsigned c = 0; c < 256; ++c) {
        const unsigned char lower = tables.lower[c];
        if (lower != c)
            tables.partner[lower] = static_cast<unsigned char>(c);
    }
    return tables;
}

constexpr FoldTables kFold = MakeFoldTables();

// Only tab, newline, carriage return and space end a word. Punctuation does not, so "cat,"
// contains no whole word "cat".
bool IsWordBreak(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// Returns end rather than null when nothing is found, so callers can loop until they reach end.
const char* FindByte(const char* from, const char* end, char byte) {
    const void* hit = std::memchr(from, byte, static_cast<std::size_t>(end - from));
    return hit != nullptr ? static_cast<const char*>(hit) : end;
}

// The first exact occurrence of needle (two bytes or more) in text at or after from, or npos.
// Sixteen starting places are tried at once by their first and last byte; only places where
// both agree are compared in full.
std::size_t FindExact(std::string_view text, std::string_view needle, std::size_t from) {
    const std::size_t length = needle.size();
    // Rejects needles longer than the text and start points beyond the last place a match could
    // fit. Writing it this way avoids unsigned underflow.
    if (length > text.size() || from > text.size() - length)
        return std::string_view::npos;
    const char* base = text.data();
    const char* p = base + from;
    // One past the last place an occurrence can start at.
    const char* stop = base + (text.size() - length) + 1;
    const auto matchesAt = [&](const char* at) {
        // The first byte is skipped because every caller has already checked it.
        return std::memcmp(at + 1, needle.data() + 1, length - 1) == 0;
    };
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(needle.front());
    const __m128i last = _mm_set1_epi8(needle.back());
    // Each round tests 16 start places. Loading head at p and tail at p + length - 1 puts each
    // place's first and last byte in the same lane. The loop runs only while 16 whole places
    // remain before stop, so the tail load reads no further than the last byte of the text.
    for (; stop - p >= 16; p += 16) {
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + length - 1));
        auto places = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(head, first), _mm_cmpeq_epi8(tail, last))));
        while (places != 0) {
            // The lowest set bit is the earliest candidate, so the first full match found is the
            // leftmost one. Clearing that bit moves on to the next candidate.
            const char* at = p + __builtin_ctz(places);
            if (matchesAt(at))
                return static_cast<std::size_t>(at - base);
            places &= places - 1;
        }
    }
#endif
    // Covers the places left after the 16-wide rounds, or every place when SSE2 is not available.
    for (; p != stop; ++p) {
        if (*p == needle.front() && matchesAt(p))
            return static_cast<std::size_t>(p - base);
    }
    return std::string_view::npos;
}

} // namespace

unsigned char FoldSearchByte(unsigned char byte) {
    return kFold.lower[byte];
}

CSearchPattern::CSearchPattern(std::string_view searchText, bool caseSensitive, bool wholeWord)
    : m_needle(searchText), m_caseSensitive(caseSensitive), m_wholeWord(wholeWord) {
    // The needle is folded once here, so each comparison only has to fold the text side.
    if (!m_caseSensitive) {
        for (char& c : m_needle)
            c = static_cast<char>(kFold.lower[static_cast<unsigned char>(c)]);
    }
    if (!m_needle.empty()) {
        const auto first = static_cast<unsigned char>(m_needle.front());
        m_starts[0] = static_cast<char>(first);
        // The folded first byte and its partner are the two bytes a match may begin with. They are
        // equal when the search is case-sensitive or when the byte has no partner.
        m_starts[1] = static_cast<char>(m_caseSensitive ? first : kFold.partner[first]);
    }
}

// Find calls this only at positions whose first byte matched, so the folded comparison starts at
// byte 1.
bool CSearchPattern::EqualsAt(std::string_view value, std::size_t at) const {
    const char* text = value.data() + at;
    if (m_caseSensitive)
        return std::memcmp(text, m_needle.data(), m_needle.size()) == 0;
    for (std::size_t i = 1; i < m_needle.size(); ++i) {
        if (kFold.lower[static_cast<unsigned char>(text[i])] !=
            static_cast<unsigned char>(m_needle[i]))
            return false;
    }
    return true;
}

std::size_t CSearchPattern::Find(std::string_view value, std::size_t from) const {
    const std::size_t length = m_needle.size();
    if (length > value.size() || from > value.size() - length)
        return std::string_view::npos;
    // An empty needle matches at from itself.
    if (length == 0)
        return from;
    const char* base = value.data();
    // One past the last position an occurrence can start at.
    const char* end = base + (value.size() - length) + 1;
    // With a single start byte, one memchr chain is enough.
    if (m_starts[0] == m_starts[1]) {
        for (const char* p = FindByte(base + from, end, m_starts[0]); p != end;
             p = FindByte(p + 1, end, m_starts[0])) {
            if (EqualsAt(value, static_cast<std::size_t>(p - base)))
                return static_cast<std::size_t>(p - base);
        }
        return std::string_view::npos;
    }
    // Two start bytes: keep the next hit of each and advance whichever was tried.
    const char* lower = FindByte(base + from, end, m_starts[0]);
    const char* upper = FindByte(base + from, end, m_starts[1]);
    while (lower != end || upper != end) {
        const char* p = lower < upper ? lower : upper;
        if (EqualsAt(value, static_cast<std::size_t>(p - base)))
            return static_cast<std::size_t>(p - base);
        if (p == lower)
            lower = FindByte(p + 1, end, m_starts[0]);
        else
            upper = FindByte(p + 1, end, m_starts[1]);
    }
    return std::string_view::npos;
}

bool CSearchPattern::MatchesText(std::string_view value) const {
    std::size_t at = Find(value, 0);
    if (!m_wholeWord)
        return at != std::string_view::npos;
    const std::size_t length = m_needle.size();
    while (at != std::string_view::npos) {
        // A whole-word match needs a break byte or an edge of the value on both sides. Otherwise
        // the search moves on one byte, so overlapping occurrences are tried too.
        const bool startsWord = at == 0 || IsWordBreak(value[at - 1]);
        const bool endsWord = at + length == value.size() || IsWordBreak(value[at + length]);
        if (startsWord && endsWord)
            return true;
        at = Find(value, at + 1);
    }
    return false;
}

bool CSearchPattern::MatchesSearchText(const CRecord& record, std::uint32_t columnMask) const {
    const CSearchText& searchText = record.GetSearchText();
    const std::string_view text = searchText.Text();
    const std::size_t length = m_needle.size();
    // Hits are looked for across the whole text, then each is kept only if it lies within a single
    // selected segment.
    for (std::size_t at = FindInSearchText(text, 0); at != std::string_view::npos;
         at = FindInSearchText(text, at + 1)) {
        // An occurrence counts inside one searched value only, as if the values were apart.
        const std::size_t segment = searchText.SegmentOf(at);
        const std::size_t begin = searchText.SegmentBegin(segment);
        const std::size_t end = searchText.SegmentEnd(segment);
        // The segment index is also the mask bit, so bit i selects field i. The note segment is
        // searched whatever the mask says.
        const bool searched = segment == CSearchText::kNoteSegment || (columnMask >> segment & 1u);
        // A hit that runs past the end of its segment spans two values and is skipped.
        if (!searched || at + length > end)
            continue;
        if (!m_wholeWord)
            return true;
        // Word edges are judged at the segment's bounds, not the bounds of the whole text.
        const bool startsWord = at == begin || IsWordBreak(text[at - 1]);
        const bool endsWord = at + length == end || IsWordBreak(text[at + length]);
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

std::size_t CSearchPattern::FindInSearchText(std::string_view text, std::size_t from) const {
    // The match is on exact bytes, so the needle must already be in the same form as the search
    // text.
    return FindExact(text, m_needle, from);
}

bool CSearchPattern::MatchesRecord(const CRecord& record, std::uint32_t columnMask) const {
    // One byte is left to memchr, which is faster on it than any comparison of two bytes.
    if (UsesSearchText())
        return MatchesSearchText(record, columnMask);
    // Without the search text, each field the mask selects is searched on its own, followed by the
    // note, which the mask never excludes.
    for (std::size_t i = 0; i < CRecord::kFieldCount; ++i) {
        if ((columnMask >> i & 1u) != 0 && MatchesText(record.GetField(i)))
            return true;
    }
    return MatchesText(record.GetNote());
}

bool MatchText(std::string_view value, std::string_view searchText, bool caseSensitive,
               bool wholeWord) {
    // A new pattern is built, with its needle folded again, on every call.
    return CSearchPattern(searchText, caseSensitive, wholeWord).MatchesText(value);
}

bool MatchRecord(const CRecord& record, std::string_view searchText, bool caseSensitive,
                 bool wholeWord, std::uint32_t columnMask) {
    return CSearchPattern(searchText, caseSensitive, wholeWord).MatchesRecord(record, columnMask);
}

} // namespace cofferly
