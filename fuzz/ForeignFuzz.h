#pragma once

#include "core/exchange/ExchangeKind.h"
#include "core/exchange/ExchangeLine.h"
#include "core/exchange/ForeignReaderCommon.h"
#include "fuzz/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cofferly::fuzz {

// Reads every record of another manager's export file the way the import does, through the
// dispatcher, checking that each record moves on and stays inside the text. capValues also
// checks the limit of collected values, for the readers that collect every value.
inline int FuzzForeignReader(ExchangeKind kind, const std::uint8_t* data, std::size_t size,
                             bool capValues) {
    constexpr std::size_t kMaxRecords = 100000;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t pos = 0;
    for (std::size_t records = 0; records < kMaxRecords; ++records) {
        ExchangeLine line;
        const std::size_t next = ReadForeignLine(kind, text, pos, line);
        Require(next <= text.size(), "position past the end of the text");
        if (line.values.empty()) {
            break;
        }
        Require(next > pos, "a record read without moving on");
        if (capValues) {
            for (const std::string& value : line.values) {
                Require(value.size() <= kMaxForeignValue, "a value longer than the limit");
            }
        }
        pos = next;
    }
    return 0;
}

} // namespace cofferly::fuzz
