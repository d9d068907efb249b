#pragma once

#include <string_view>

namespace cofferly {

// What a copy from the client leaves on the clipboard, and when the client takes it off again.
struct ClipboardRules {
    // An exchange file's first line; "Clear Clipboard" offers itself for such a text too.
    static constexpr std::string_view kExchangeFirstLine = "Cofferly cvx File -v3.0";

    // The clearing timer and clearing at exit take the text off only while it is still the one
    // the client put there: a later copy by another program is left alone.
    static bool ShouldClear(std::string_view current, std::string_view ours, bool cleared) {
        return !cleared && !current.empty() && current == ours;
    }
    // "Clear Clipboard" is enabled while the clipboard holds text that is an exchange file's
    // or was not cleared since the client's last copy.
    static bool ClearCommandEnabled(std::string_view current, bool cleared) {
        return !current.empty() &&
               (current.substr(0, kExchangeFirstLine.size()) == kExchangeFirstLine || !cleared);
    }
};

} // namespace cofferly
