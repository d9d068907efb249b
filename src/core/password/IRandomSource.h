#pragma once

#include <cstdint>

namespace cofferly {

// Where the password tools draw their randomness. The two draws follow the generator's
// rules: a random byte is the low 8 bits of the next output and an index below n is the next
// output modulo n. A strong source may replace the modulo with an unbiased draw.
class IRandomSource {
public:
    virtual ~IRandomSource() = default;

    // The next 32 random bits.
    virtual std::uint32_t Next() = 0;

    // An index in [0, n); 0 when n is 0.
    virtual std::uint32_t Below(std::uint32_t n) { return n == 0 ? 0 : Next() % n; }

    std::uint8_t NextByte() { return static_cast<std::uint8_t>(Next() & 0xFF); }
};

} // namespace cofferly
