// Records of a TopSecret export file offered for import.
#include "core/exchange/ExchangeKind.h"
#include "fuzz/ForeignFuzz.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return cofferly::fuzz::FuzzForeignReader(cofferly::ExchangeKind::TopSecret, data, size, false);
}
