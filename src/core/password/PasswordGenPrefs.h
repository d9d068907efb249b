#pragma once

#include <cstdint>

namespace cofferly {

// The generator's per-user preference, filled by the preference manager.
struct PasswordGenPrefs {
    std::int64_t pwdGenFlag = 0; // PWDGENFLAG: the generator flags of the last choice
};

} // namespace cofferly
