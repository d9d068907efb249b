#include "core/view/DetailLinks.h"

#include <cctype>

namespace cofferly {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // Only the text is lowered, so every prefix passed in must already be lower case.
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

bool LooksLikeEmail(std::string_view text) {
    // Only the first '@' is tested. at == 0 rejects a leading '@', and at + 1 >= size rejects a
    // trailing one.
    const std::size_t at = text.find('@');
    if (at == std::string_view::npos || at == 0 || at + 1 >= text.size())
        return false;
    if (text[at - 1] == ' ' || text[at + 1] == ' ')
        return false;
    return at + 2 < text.size() && text.find('.', at + 2) != std::string_view::npos;
}

} // namespace

std::optional<std::string> LinkTarget(std::string_view value) {
    // Only space characters are trimmed; a value of spaces alone, or an empty value, is not a
    // link.
    const std::size_t first = value.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    // find_last_not_of cannot fail here, because a non-space exists at first.
    const std::string_view text = value.substr(first, value.find_last_not_of(' ') - first + 1);

    std::string target;
    if (StartsWithNoCase(text, "www."))
        target = "http://" + std::string(text);
    else if (StartsWithNoCase(text, "http://") || StartsWithNoCase(text, "https://") ||
             StartsWithNoCase(text, "ftp://") || StartsWithNoCase(text, "mailto:"))
        target = std::string(text);
    else if (LooksLikeEmail(text))
        target = "mailto:" + std::string(text);
    else
        return std::nullopt;
    if (target.back() == '.')
        target.pop_back();
    return target;
}

} // namespace cofferly
