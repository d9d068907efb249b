#pragma once

#include "core/password/IRandomSource.h"

namespace cofferly {

// Passwords and attachment keys must not be guessable from the moment the program started,
// so they come from the operating system's cryptographic generator rather than from the
// process-wide Mersenne Twister. Safe to use from several threads.
class CStrongRandomSource : public IRandomSource {
public:
    CStrongRandomSource();

    std::uint32_t Next() override;
    std::uint32_t Below(std::uint32_t n) override;

    // The process-wide instance the generator uses unless it is given another source.
    static CStrongRandomSource& Instance();
};

} // namespace cofferly
