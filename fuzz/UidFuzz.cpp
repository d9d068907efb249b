// Identifiers as sixteen hexadecimal digits, from the server and from exchange files.
#include "core/model/CUID.h"
#include "fuzz/FuzzInput.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The whole input is the id text, with no length prefix.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace cofferly;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    bool ok = true;
    const CUID id = CUID::FromText(text, &ok);
    // A refused text must yield the null id, so callers can rely on IsNull as well as on the flag.
    if (!ok) {
        fuzz::Require(id.IsNull(), "a refused text gave an id");
        return 0;
    }
    // Accepted text must come back from ToText upper-cased. For example, "00000000000000ab" must
    // return "00000000000000AB", so lower-case digits are accepted but never produced.
    std::string upper(text);
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    fuzz::Require(id.ToText() == upper, "an accepted text does not come back");
    return 0;
}
