#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace cofferly {

// A record's ten values and its note, lower-cased as the search compares them and laid back to
// back in one buffer, so a search re-filter scans one block per record instead of eleven
// separate values and folds nothing while it runs. The record updates it on every change of a
// value. It copies decrypted secrets, so its memory is zeroed before it is released.
class CSearchText {
public:
    // Segments 0..9 are the values, segment 10 the note.
    static constexpr std::size_t kSegmentCount = 11;
    static constexpr std::size_t kNoteSegment = 10;

    CSearchText() = default;
    CSearchText(const CSearchText& other);
    CSearchText& operator=(const CSearchText& other);
    ~CSearchText();

    // Replaces one segment with the lower case of value.
    void Set(std::size_t segment, std::string_view value);
    // Replaces every segment at once in a buffer of exactly their size, as a loading record
    // fills them all together.
    void SetAll(const std::array<std::string_view, kSegmentCount>& values);

    std::string_view Text() const { return std::string_view(m_data, m_size); }
    std::size_t SegmentBegin(std::size_t segment) const {
        return segment == 0 ? 0 : m_ends[segment - 1];
    }
    std::size_t SegmentEnd(std::size_t segment) const { return m_ends[segment]; }
    // The segment that holds the byte at offset at (< Text().size()).
    std::size_t SegmentOf(std::size_t at) const;

    // Changes whenever any search text in the process changes, so that a copy made of many
    // (the record list's search block) knows when it is out of date.
    static std::uint64_t Generation();

private:
    void Release();

    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    std::array<std::size_t, kSegmentCount> m_ends{};
};

} // namespace cofferly
