/*
 * Flags text holding an HTML tag opener by searching a lower-cased copy for each listed tag name
 * written after "<" and after "&lt;", a plain substring match.
 */
#include "core/edit/TagScriptCheck.h"

#include "core/platform/TextCodec.h"

#include <array>
#include <string>

namespace cofferly {

namespace {

constexpr std::array<std::string_view, 20> kTagNames{
    "applet",   "meta",   "xml",   "blink",   "link",   "div",    "p",
    "style",    "script", "embed", "img",     "object", "iframe", "frame",
    "frameset", "ilayer", "layer", "bgsound", "title",  "base",
};

constexpr std::array<std::string_view, 2> kOpeners{"&lt;", "<"};

} // namespace

bool ContainsTagOrScript(std::string_view text) {
    // Every needle starts with '<' or '&', so text with neither cannot match and skips the
    // lowering and all 40 searches.
    if (text.find('<') == std::string_view::npos && text.find('&') == std::string_view::npos)
        return false;
    const std::string lower = Cp1252ToLower(text);
    for (std::string_view tag : kTagNames) {
        for (std::string_view opener : kOpeners) {
            std::string needle(opener);
            needle += tag;
            if (lower.find(needle) != std::string::npos)
                return true;
        }
    }
    return false;
}

} // namespace cofferly
