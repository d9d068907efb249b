// The date forms of field 10, as they arrive from the server and from imported files.
#include "core/model/DateField.h"
#include "fuzz/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace cofferly;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    for (const DateParts& parts :
         {ParseServerDate(text), ParseLongDate(text), ParseShortDate(text)}) {
        (void)IsValidDate(parts);
        (void)FormatLongDate(parts);
        (void)FormatServerDate(parts, true);
        (void)FormatShortDate(parts);
    }
    (void)ServerDateToLong(text);
    const DateParts longParts = ParseLongDate(text);
    // The server form separates its parts with "-", so only years from 0 can come back.
    if (IsValidDate(longParts) && longParts.year >= 0) {
        const std::string server = LongDateToServer(text);
        const DateParts back = ParseServerDate(server);
        fuzz::Require(back.year == longParts.year && back.month == longParts.month &&
                          back.day == longParts.day,
                      "a valid long date does not survive the server form");
    }
    return 0;
}
