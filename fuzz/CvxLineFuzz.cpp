// Reads every line of a cvx text of each version, plain and protected.
#include "core/exchange/CBlowfish.h"
#include "core/exchange/CvxLineReader.h"
#include "core/exchange/ExchangeKind.h"
#include "core/exchange/ExchangeLine.h"
#include "fuzz/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace {

// Past the real file limits, so a large input only slows the fuzzer, never the reader's checks.
constexpr std::size_t kMaxLines = 100000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace cofferly;
    fuzz::FuzzInput input(data, size);
    // Byte 0: bits 0-2 pick the kind (the four cvx versions first, then kinds the reader must
    // refuse), bit 3 asks for a protected file. With protection, byte 1 gives the length of the
    // password that follows.
    const std::uint8_t choice = input.TakeByte();
    const int kindNumber = static_cast<int>(ExchangeKind::CvxV1) + (choice & 7);
    const ExchangeKind kind = kindNumber <= static_cast<int>(ExchangeKind::CvxFuture)
                                  ? static_cast<ExchangeKind>(kindNumber)
                                  : ExchangeKind::Csv;
    std::optional<CBlowfish> key;
    if ((choice & 8) != 0) {
        const std::size_t keyLength = 1 + input.TakeByte() % 16;
        key.emplace(input.Take(keyLength));
    }
    const std::string_view text = input.Rest();
    const CBlowfish* keyPointer = key ? &*key : nullptr;

    std::size_t pos = 0;
    for (std::size_t lines = 0; lines < kMaxLines; ++lines) {
        ExchangeLine line;
        const std::size_t next = ReadCvxLine(text, pos, kind, keyPointer, line);
        fuzz::Require(next <= text.size(), "position past the end of the text");
        if (line.values.empty()) {
            break;
        }
        fuzz::Require(IsCvxKind(kind), "a line read for a kind that is not cvx");
        fuzz::Require(next > pos, "a line read without moving on");
        fuzz::Require(line.titles.size() == ExchangeLine::kFieldCount, "titles not ten");
        pos = next;
    }
    return 0;
}
