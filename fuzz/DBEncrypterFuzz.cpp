// Decryption of vault values that arrive as arbitrary bytes.
#include "core/crypto/CDBEncrypter.h"
#include "fuzz/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace cofferly;
    fuzz::FuzzInput input(data, size);
    // Byte 0 gives the key text's length (past 16 tests the cut); the key text follows, then
    // the cipher bytes.
    const std::string_view keyText = input.Take(input.TakeByte() % 24);
    CDBEncrypter encrypter;
    const bool keyed = (input.TakeByte() & 1) == 0 && encrypter.SetKeyFromText(keyText);
    const std::string_view rest = input.Rest();
    const std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(rest.data()),
                                               rest.size());

    const std::string text = encrypter.DecryptText(bytes);
    fuzz::Require(text.size() <= bytes.size(), "decrypted text longer than its bytes");
    fuzz::Require(text.find('\0') == std::string::npos, "decrypted text holds a zero byte");
    const SecureBytes plain = encrypter.DecryptBytes(bytes);
    fuzz::Require(plain.size() == bytes.size(), "decryption changed the size");

    if (keyed) {
        // Whatever decrypts must encrypt back to the same text.
        const std::vector<unsigned char> again = encrypter.EncryptText(text);
        fuzz::Require(encrypter.DecryptText(again) == text, "text does not survive a round trip");
    }
    return 0;
}
