#pragma once

#include <string>

namespace cofferly {

// The Lock command's refusal when the signed-in user has no password to unlock with.
inline constexpr const char* kNeedPasswordMessage = "You need to set a password first.";

// Whether a lock closes an open dialog of this exact title (the dialogs that show or change
// vault contents).
bool IsClosedByLock(const std::string& title);

} // namespace cofferly
