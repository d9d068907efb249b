#include "core/exchange/YapsReader.h"

#include "core/exchange/CvxValueCoding.h"
#include "core/exchange/ForeignReaderCommon.h"

#include <algorithm>

namespace cofferly {

namespace {

constexpr std::string_view kYapsFirstLine = "#Yaps Data";
// Yaps has no counterpart of field 6: the value that would land there moves on to field 7.
constexpr std::size_t kSkippedFieldSlot = 6;

} // namespace

std::size_t ReadYapsLine(std::string_view text, std::size_t pos, ExchangeLine& out) {
    out = ExchangeLine();
    pos = std::min(pos, text.size());
    if (pos == 0 && text.starts_with(kYapsFirstLine)) {
        std::string_view line;
        ReadForeignTextLine(text, pos, line);
    }
    if (pos < text.size() && text[pos] == '#') {
        ++pos;
    }
    pos = SkipBlank(text, pos);
    if (pos >= text.size()) {
        return pos;
    }
    out.values.reserve(ExchangeLine::kFieldCount + 1);
    while (pos < text.size() && text[pos] != '#') {
        std::size_t end = text.find_first_of(",#", pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string value;
        AppendForeignValue(value, text.substr(pos, end - pos));
        // The last value of a record runs on to the next "#" and would keep the line break in
        // front of it.
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) {
            value.pop_back();
        }
        if (out.values.size() == kSkippedFieldSlot) {
            out.values.emplace_back();
        }
        out.values.push_back(std::move(value));
        pos = end < text.size() && text[end] == ',' ? end + 1 : end;
        pos = SkipBlank(text, pos);
    }
    if (out.values.empty()) {
        // "##": a record without values, which the import skips.
        out.values.emplace_back();
    }
    CutForeignTypeName(out.values);
    return pos;
}

} // namespace cofferly
