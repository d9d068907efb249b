#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace cofferly {

// Eight-byte identifier of every vault item: machine number (bytes 0-1), per-process sequence
// number (bytes 2-3) and local seconds since 1904-01-01 (bytes 4-7), all big-endian.
class CUID {
public:
    static constexpr std::size_t kSize = 8;
    static constexpr std::size_t kTextLength = 16;

    CUID() = default;
    explicit CUID(const std::array<std::uint8_t, kSize>& bytes) : m_bytes(bytes) {}

    // A fresh identifier; safe to call from any thread.
    static CUID Generate();

    static CUID Null() { return CUID(); }
    // Matches every type or group when used as a filter.
    static CUID Wildcard();
    // Marks the "Edit Groups..." / "Edit Types..." entries; never names an item.
    static CUID EditMarker();

    // Sixteen upper-case hexadecimal digits, byte 0 first.
    std::string ToText() const;
    // Text that is not exactly sixteen hexadecimal digits gives the null id (ok = false).
    static CUID FromText(std::string_view text, bool* ok = nullptr);

    bool IsNull() const;
    // The first seven bytes are zero (the null id included).
    bool IsReserved() const;

    const std::array<std::uint8_t, kSize>& Bytes() const { return m_bytes; }

    friend bool operator==(const CUID&, const CUID&) = default;

private:
    std::array<std::uint8_t, kSize> m_bytes{};
};

// Pins the generator's state so tests can check the sequence wrap and the layout.
namespace uid_testing {
// Starts the generator if needed, then makes the next sequence number value + 1 (wrapping).
void SetSequence(std::uint16_t value);
// Replaces the clock that gives seconds since 1904; an empty function restores local time.
void SetClock(std::function<std::uint32_t()> secondsSince1904);
} // namespace uid_testing

// Local time now, in whole seconds since 1904-01-01 00:00:00 (wraps in 2040 as the id layout does).
std::uint32_t LocalSecondsSince1904();

} // namespace cofferly
