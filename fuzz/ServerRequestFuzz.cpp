// Service request bodies as the server takes them apart: the form or multipart parameters, the
// boundary of the Content-Type header and the hexadecimal credentials, all straight from the
// network before anyone is signed in.
#include "core/crypto/CDBEncrypter.h"
#include "core/crypto/ServiceCredentials.h"
#include "fuzz/FuzzInput.h"
#include "server/CRequestParams.h"
#include "server/CVaultService.h"
#include "server/WireCodec.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace {

using namespace cofferly;

// After a failed parse the parameter list must be empty. After a successful one it must hold at
// most kMaxParams entries with non-empty, unique names. Get on each name must return the very
// object that All lists, which is checked by comparing addresses, so lookup and listing cannot
// disagree.
void CheckParams(const CRequestParams& params, CRequestParams::ParseResult result) {
    if (result != CRequestParams::ParseResult::Ok) {
        fuzz::Require(params.All().empty(), "parameters kept after a failed parse");
        return;
    }
    fuzz::Require(params.All().size() <= CRequestParams::kMaxParams, "too many parameters kept");
    std::set<std::string_view> names;
    for (const auto& [name, value] : params.All()) {
        fuzz::Require(!name.empty(), "a parameter without a name");
        fuzz::Require(names.insert(name).second, "a parameter name kept twice");
        fuzz::Require(&params.Get(name) == &value, "Get does not find the parameter");
    }
}

// A failed hex decoding must leave no bytes behind. A successful one must give exactly half as
// many bytes as digits, so an odd digit count can never decode. Only whole cipher blocks within
// kMaxCredentialBytes are then decrypted, under both service keys, and the plain text may not be
// longer than the cipher text.
void OpenCredential(const std::string& hex) {
    std::string bytes;
    if (!DecodeHex(hex, bytes)) {
        fuzz::Require(bytes.empty(), "bytes left after a failed decoding");
        return;
    }
    fuzz::Require(bytes.size() * 2 == hex.size(), "decoded size does not match the digits");
    if (bytes.size() % CDBEncrypter::kBlockSize != 0 ||
        bytes.size() > CVaultService::kMaxCredentialBytes) {
        return;
    }
    const std::span<const unsigned char> blocks(
        reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    for (std::string_view keyText : {kSelfHostedServiceKeyText, kHostedServiceKeyText}) {
        CDBEncrypter encrypter(keyText);
        fuzz::Require(encrypter.DecryptText(blocks).size() <= bytes.size(),
                      "a decrypted credential longer than its cipher text");
    }
}

// Each parameter value goes through the value parsers. The Base64 length must be four characters
// per started group of three bytes; for example, 4 bytes give (4 + 2) / 3 * 4 = 8. The IsIdText
// result is thrown away, so that call only runs for crashes.
void CheckValue(const std::string& value) {
    std::string bytes;
    if (Decode0xHex(value, bytes)) {
        fuzz::Require(Base64Encode(bytes).size() == (bytes.size() + 2) / 3 * 4,
                      "Base64 of the wrong length");
    }
    long long number = 0;
    if (ParseInteger(value, -1000, 1000, number)) {
        fuzz::Require(number >= -1000 && number <= 1000, "number outside its range");
    }
    static_cast<void>(IsIdText(value));
}

} // namespace

// The input is split as follows: the low bit of the first byte picks multipart; the second byte is
// the length of the Content-Type text; everything after it is the body. For example, 01 05 "abcde"
// followed by the body gives a multipart request with Content-Type "abcde".
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const bool multipart = (input.TakeByte() & 1) != 0;
    const std::string_view contentType = input.Take(input.TakeByte());
    const std::string_view body = input.Rest();

    CRequestParams params;
    CRequestParams::ParseResult result = CRequestParams::ParseResult::Malformed;
    if (multipart) {
        const auto boundary = CRequestParams::BoundaryFromContentType(contentType);
        // A Content-Type with no boundary ends the run. Any boundary that is returned must have 1
        // to 70 characters.
        if (!boundary) {
            return 0;
        }
        fuzz::Require(!boundary->empty() && boundary->size() <= 70, "unusable boundary accepted");
        result = params.ParseMultipart(body, *boundary);
    } else {
        result = params.ParseForm(body);
    }
    CheckParams(params, result);
    // The three credential parameters are fetched by name whether the parse succeeded or not, and
    // each is fed to the hex and decryption path.
    for (const char* name : {"user_name", "pwd", "masterpwd"}) {
        OpenCredential(params.Get(name));
    }
    for (const auto& [name, value] : params.All()) {
        CheckValue(value);
    }
    return 0;
}
