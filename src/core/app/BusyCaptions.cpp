/*
 * Looks up the busy window's title and status text for a mode number in a fixed table whose order
 * follows BusyMode.
 */
#include "core/app/BusyCaptions.h"

#include <array>

namespace cofferly {

std::optional<BusyCaption> BusyCaptionFor(int mode) {
    static constexpr std::array<BusyCaption, 9> kCaptions = {{
        {"Import Records", "Import is in progress..."},
        {"Export Records", "Export is in progress..."},
        {"Reload Database", "Database reload is in progress..."},
        {"Delete Records", "Deleting records..."},
        {"Update User", "Updating user..."},
        {"Load Database", "Database load is in progress..."},
        {"Set Master password", "Encrypting database..."},
        {"Set Master password", "Decrypting database..."},
        {"Operation is in progress", "Please wait..."},
    }};
    // Negative numbers and numbers of 9 or more give nothing. Entries 6 and 7 share a title and
    // differ only in status.
    if (mode < 0 || mode >= static_cast<int>(kCaptions.size()))
        return std::nullopt;
    return kCaptions[static_cast<std::size_t>(mode)];
}

} // namespace cofferly
