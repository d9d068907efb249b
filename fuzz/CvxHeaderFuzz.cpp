// Line 2 of a cvx text: the protection flag and the password check against its phrase.
#include "core/exchange/CBlowfish.h"
#include "core/exchange/CvxHeader.h"
#include "fuzz/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace cofferly;
    fuzz::FuzzInput input(data, size);
    // Byte 0 gives the password length; the password follows, then the file text.
    const std::size_t keyLength = 1 + input.TakeByte() % 16;
    const CBlowfish key(input.Take(keyLength));
    const std::string_view text = input.Rest();

    const std::string_view line2 = ExchangeLine2(text);
    fuzz::Require(line2.size() <= kMaxLine2Length, "line 2 longer than its limit");
    fuzz::Require(line2.empty() || (line2.data() >= text.data() &&
                                    line2.data() + line2.size() <= text.data() + text.size()),
                  "line 2 outside the text");
    if (IsProtectedExchangeFile(text)) {
        (void)TestExchangePassword(text, key);
    }
    return 0;
}
