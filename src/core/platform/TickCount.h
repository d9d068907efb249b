#pragma once

#include <cstdint>

namespace cofferly {

// Milliseconds on the monotonic clock, wrapping at 2^32 like the tick count the
// random generator and the identifiers were designed around.
std::uint32_t GetTickCount();

} // namespace cofferly
