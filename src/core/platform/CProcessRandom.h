#pragma once

#include <cstdint>

namespace cofferly {

// The one Mersenne Twister (MT19937) of the process. Identifier generation and the
// password generator draw from the same stream, so every access goes through a lock.
class CProcessRandom {
public:
    CProcessRandom() = delete;

    static void Seed(std::uint32_t seed);
    static bool IsSeeded();
    // The next 32-bit output; seeds from the tick count first when nobody has seeded yet.
    static std::uint32_t Next();
};

} // namespace cofferly
