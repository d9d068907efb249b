#pragma once

#include <functional>

namespace cofferly {

// Ends the process at once with code: no window closes, so no placement, preference or
// clipboard work runs. Callers return right after the call, for the sake of a replacement that
// returns.
void ExitAtOnce(int code);
// Replaces the ending, for tests that record the code instead of ending. Null restores the real
// ending.
void SetExitAtOnce(std::function<void(int code)> exit);

} // namespace cofferly
