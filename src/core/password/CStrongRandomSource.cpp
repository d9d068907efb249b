#include "core/password/CStrongRandomSource.h"

#include <sodium.h>

namespace cofferly {

CStrongRandomSource::CStrongRandomSource() {
    // Idempotent and thread-safe; the random functions work even if it reports a failure,
    // because they initialise their own state on first use.
    [[maybe_unused]] const int status = sodium_init();
}

std::uint32_t CStrongRandomSource::Next() {
    return randombytes_random();
}

std::uint32_t CStrongRandomSource::Below(std::uint32_t n) {
    return n == 0 ? 0 : randombytes_uniform(n);
}

CStrongRandomSource& CStrongRandomSource::Instance() {
    static CStrongRandomSource instance;
    return instance;
}

} // namespace cofferly
