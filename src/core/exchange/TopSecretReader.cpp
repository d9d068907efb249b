#include "core/exchange/TopSecretReader.h"

#include "core/exchange/CvxValueCoding.h"
#include "core/exchange/ForeignReaderCommon.h"

#include <algorithm>

namespace cofferly {

namespace {

// Type slot and fields 1 to 7.
constexpr std::size_t kTopSecretSlots = 8;
// Where the first, second and third value of a line go.
constexpr std::size_t kTopSecretTargets[] = {1, 7, 0};

} // namespace

std::size_t ReadTopSecretLine(std::string_view text, std::size_t pos, ExchangeLine& out) {
    out = ExchangeLine();
    // Blanks as well as line breaks: a trailing line of spaces must not make an empty record.
    pos = SkipBlank(text, std::min(pos, text.size()));
    if (pos >= text.size()) {
        return pos;
    }
    out.values.resize(kTopSecretSlots);
    for (const std::size_t target : kTopSecretTargets) {
        if (AtLineEnd(text, pos)) {
            break;
        }
        out.values[target] = ReadValue(text, pos, nullptr);
    }
    CutForeignTypeName(out.values);
    return SkipRemainingValues(text, pos);
}

} // namespace cofferly
