// Classification of a file offered for import, from its leading bytes.
#include "core/exchange/ExchangeKind.h"
#include "fuzz/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace cofferly;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ExchangeKind kind = DetectExchangeKind(text);
    // Only the first kDetectLength bytes may decide the kind.
    if (text.size() > kDetectLength) {
        fuzz::Require(DetectExchangeKind(text.substr(0, kDetectLength)) == kind,
                      "kind depends on bytes past the detection length");
    }
    (void)ExchangeFirstLine(kind);
    return 0;
}
