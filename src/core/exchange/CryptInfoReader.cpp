/*
 * Parses one record of a CryptInfo export per call, turning its labelled lines into values that
 * follow an empty type slot.
 */
#include "core/exchange/CryptInfoReader.h"

#include "core/exchange/ForeignReaderCommon.h"

#include <algorithm>

namespace cofferly {

namespace {

constexpr std::string_view kCryptInfoFirstLine = "CryptInfo Export";

} // namespace

std::size_t ReadCryptInfoLine(std::string_view text, std::size_t pos, ExchangeLine& out) {
    out = ExchangeLine();
    // Clamping pos makes a start past the end behave like the end, which yields an empty record.
    pos = std::min(pos, text.size());
    std::string_view line;
    if (text.substr(pos).starts_with(kCryptInfoFirstLine)) {
        ReadForeignTextLine(text, pos, line);
    }
    if (SkipForeignBreaks(text, pos) >= text.size()) {
        return text.size();
    }
    // This empty first value is the type slot, so the first labelled value lands in values[1].
    out.values.emplace_back();
    while (ReadForeignTextLine(text, pos, line)) {
        if (line.starts_with("Note:")) {
            PadToNote(out.values);
        }
        if (line.find(':') != std::string_view::npos) {
            out.values.push_back(CollectForeignValue(text, pos, line));
        }
        if (AtForeignBlankLine(text, pos)) {
            break;
        }
    }
    return pos;
}

} // namespace cofferly
