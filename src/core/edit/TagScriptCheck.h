#pragma once

#include <string_view>

namespace cofferly {

inline constexpr std::string_view kTagsAndScriptsMessage =
    "Due to security reasons, Cofferly does not support tags and scripts in data. Kindly remove "
    "it and save.";

// True when the text, lower-cased as Windows-1252, contains "<" or "&lt;" directly followed by
// one of the HTML tag names the web client would act on. A plain substring test without word
// boundaries: "<pre" is caught through "<p", while "a < b" and "p>" pass.
bool ContainsTagOrScript(std::string_view text);

} // namespace cofferly
