#pragma once

#include <optional>

namespace cofferly {

// The operations the busy window names; the values are the window's mode numbers.
enum class BusyMode : int {
    Import = 0,
    Export = 1,
    Reload = 2,
    DeleteRecords = 3,
    UpdateUser = 4,
    LoadDatabase = 5,
    EncryptDatabase = 6,
    DecryptDatabase = 7,
    Other = 8,
};

struct BusyCaption {
    const char* title;
    const char* status;
};

// The busy window's title and status text for a mode; nothing for a number outside 0 to 8.
std::optional<BusyCaption> BusyCaptionFor(int mode);

} // namespace cofferly
