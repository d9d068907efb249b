// The value coding under the cvx readers: raw values, numbers, decoding and line skipping.
#include "core/exchange/CBlowfish.h"
#include "core/exchange/CvxValueCoding.h"
#include "fuzz/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Runs one reader step that must consume input from a position inside the text.
template <typename Step> void Walk(std::string_view text, Step step) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t before = pos;
        step(pos);
        cofferly::fuzz::Require(pos <= text.size(), "position past the end of the text");
        if (pos == before) {
            // Only a line break may stop a value reader; step over it as a line reader would.
            cofferly::fuzz::Require(cofferly::AtLineEnd(text, pos), "value reader stuck");
            ++pos;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace cofferly;
    fuzz::FuzzInput input(data, size);
    const std::uint8_t choice = input.TakeByte();
    std::optional<CBlowfish> key;
    if ((choice & 1) != 0) {
        key.emplace(input.Take(1 + input.TakeByte() % 16));
    }
    const CBlowfish* keyPointer = key ? &*key : nullptr;
    const std::string_view text = input.Rest();

    Walk(text, [&](std::size_t& pos) {
        const std::string raw = ReadRawValue(text, pos);
        fuzz::Require(raw.size() <= kMaxReadValue, "raw value longer than the read limit");
        (void)DecodeValue(raw, keyPointer);
    });
    Walk(text, [&](std::size_t& pos) { (void)ReadNumber(text, pos); });
    Walk(text, [&](std::size_t& pos) { pos = SkipRemainingValues(text, pos); });

    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t next = SkipLine(text, SkipBlank(text, pos));
        fuzz::Require(next > pos && next <= text.size(), "line skipping stuck or overran");
        pos = next;
    }

    const std::string decoded = HexUpperDecodePrefix(text);
    fuzz::Require(decoded.size() <= text.size() / 2, "hex decoding grew");
    const std::string encoded = EncodeValue(text, keyPointer);
    if (keyPointer == nullptr) {
        (void)DecodeValue(encoded, nullptr);
    } else {
        fuzz::Require(HexUpperDecodePrefix(encoded).size() * 2 == encoded.size(),
                      "protected value is not all hexadecimal");
    }
    return 0;
}
