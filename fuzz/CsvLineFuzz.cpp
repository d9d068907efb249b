// Reads every record of a CSV text.
#include "core/exchange/CsvLine.h"
#include "core/exchange/ExchangeLine.h"
#include "fuzz/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Bounds the loop; with each record forced past the last, the text's end normally stops it first.
constexpr std::size_t kMaxLines = 100000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace cofferly;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t pos = 0;
    for (std::size_t lines = 0; lines < kMaxLines; ++lines) {
        ExchangeLine line;
        const std::size_t next = ReadCsvLine(text, pos, line);
        fuzz::Require(next <= text.size(), "position past the end of the text");
        // A record with no values marks the end of the text, so reading stops there.
        if (line.values.empty()) {
            break;
        }
        // A record must keep fewer than kCsvValueCount values.
        fuzz::Require(line.values.size() < kCsvValueCount, "more than twelve values kept");
        // Each record must move the position on, or the loop could repeat one record forever.
        fuzz::Require(next > pos, "a record read without moving on");
        pos = next;
    }
    return 0;
}
