/*
 * Keeps a record's eleven lower-cased values in one buffer, with m_ends holding each segment's end
 * offset, and bumps a process-wide generation counter on every change. Set rewrites one segment
 * either in place or in a larger buffer and shifts the later ends; SetAll rebuilds everything in a
 * buffer of exactly the needed size. Each buffer is wiped over its full capacity before it is
 * freed, and bytes left behind by a shrinking Set are wiped at once.
 */
#include "core/model/CSearchText.h"

#include "core/crypto/SecureWipe.h"
#include "core/platform/TextCodec.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace cofferly {

namespace {

struct LowerTable {
    std::array<char, 256> bytes{};
};

// A constexpr table, so folding a byte during Set or SetAll is a single lookup.
constexpr LowerTable MakeLowerTable() {
    LowerTable table;
    for (unsigned c = 0; c < 256; ++c)
        table.bytes[c] = static_cast<char>(Cp1252LowerByte(static_cast<unsigned char>(c)));
    return table;
}

constexpr LowerTable kLower = MakeLowerTable();

// Relaxed order suffices: the counter is only read to compare with a saved value.
std::atomic<std::uint64_t> g_generation{0};

void CopyLower(char* out, std::string_view value) {
    for (const char c : value)
        *out++ = kLower.bytes[static_cast<unsigned char>(c)];
}

} // namespace

// Copies only the used bytes into a buffer of exactly that size; a copy changes no text, so the
// generation is left alone.
CSearchText::CSearchText(const CSearchText& other) : m_size(other.m_size), m_ends(other.m_ends) {
    if (m_size != 0) {
        m_data = new char[m_size];
        m_capacity = m_size;
        std::memcpy(m_data, other.m_data, m_size);
    }
}

CSearchText& CSearchText::operator=(const CSearchText& other) {
    if (this != &other) {
        // Copy-and-swap: the temporary ends up owning the old buffer and wipes it in its
        // destructor.
        CSearchText copy(other);
        std::swap(m_data, copy.m_data);
        std::swap(m_size, copy.m_size);
        std::swap(m_capacity, copy.m_capacity);
        std::swap(m_ends, copy.m_ends);
        g_generation.fetch_add(1, std::memory_order_relaxed);
    }
    return *this;
}

CSearchText::~CSearchText() {
    Release();
}

void CSearchText::Release() {
    if (m_data != nullptr) {
        // Wipes the full capacity, so the spare bytes past m_size are covered too.
        SecureWipe(m_data, m_capacity);
        delete[] m_data;
    }
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
}

void CSearchText::Set(std::size_t segment, std::string_view value) {
    // With no buffer every segment is empty, so an empty value changes nothing and nothing is
    // allocated.
    if (m_data == nullptr && value.empty())
        return;
    const std::size_t begin = SegmentBegin(segment);
    const std::size_t oldEnd = m_ends[segment];
    const std::size_t tail = m_size - oldEnd;
    // New total: the unchanged prefix, the new value, and the unchanged tail of the later
    // segments.
    const std::size_t size = begin + value.size() + tail;
    if (size > m_capacity) {
        // Values arrive one after the other while a vault loads; growing by half again keeps
        // that linear.
        const std::size_t capacity = std::max(size, m_capacity + m_capacity / 2);
        char* data = new char[capacity];
        if (m_data != nullptr) {
            // Prefix and tail go straight to their final places, leaving a gap for the lowered
            // value.
            std::memcpy(data, m_data, begin);
            std::memcpy(data + begin + value.size(), m_data + oldEnd, tail);
        }
        CopyLower(data + begin, value);
        const std::array<std::size_t, kSegmentCount> ends = m_ends;
        Release();
        m_data = data;
        m_capacity = capacity;
        m_ends = ends;
    } else {
        // memmove, because the tail slides left or right within the same buffer and the ranges can
        // overlap.
        std::memmove(m_data + begin + value.size(), m_data + oldEnd, tail);
        CopyLower(m_data + begin, value);
        // A shorter value leaves stale bytes past the new end; they are wiped here.
        if (size < m_size)
            SecureWipe(m_data + size, m_size - size);
    }
    m_size = size;
    for (std::size_t s = segment; s < kSegmentCount; ++s)
        m_ends[s] = m_ends[s] - oldEnd + begin + value.size();
    g_generation.fetch_add(1, std::memory_order_relaxed);
}

void CSearchText::SetAll(const std::array<std::string_view, kSegmentCount>& values) {
    std::size_t size = 0;
    for (const std::string_view value : values)
        size += value.size();
    Release();
    m_ends.fill(0);
    // When every value is empty no buffer is allocated and all ends stay 0.
    if (size != 0) {
        m_data = new char[size];
        m_capacity = size;
        for (std::size_t s = 0; s < kSegmentCount; ++s) {
            // Release has reset m_size to 0, so it serves as the write offset.
            CopyLower(m_data + m_size, values[s]);
            m_size += values[s].size();
            m_ends[s] = m_size;
        }
    }
    g_generation.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t CSearchText::Generation() {
    return g_generation.load(std::memory_order_relaxed);
}

std::size_t CSearchText::SegmentOf(std::size_t at) const {
    // The first segment whose end lies past at wins, so empty segments are skipped: ends 2, 2, 5
    // put offset 2 in segment 2.
    return static_cast<std::size_t>(std::upper_bound(m_ends.begin(), m_ends.end(), at) -
                                    m_ends.begin());
}

} // namespace cofferly
