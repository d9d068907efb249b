// The two base64 decoders: vault values and icons from the server, and attachment contents.
#include "core/crypto/Encodings.h"
#include "fuzz/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace cofferly;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Four characters give at most three bytes, whatever is skipped.
    const std::size_t bound = (size / 4) * 3 + 2;

    const std::vector<unsigned char> field = DecodeFieldBase64(text);
    fuzz::Require(field.size() <= bound, "field decoding longer than its text allows");
    const std::vector<unsigned char> attachment = DecodeAttachmentBase64(text);
    fuzz::Require(attachment.size() <= bound, "attachment decoding longer than its text allows");
    (void)HexUpper(field);
    (void)Hex0xLower(attachment);
    return 0;
}
