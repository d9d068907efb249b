#include "core/password/CPasswordGenerator.h"

#include "core/password/CPronounceableGenerator.h"
#include "core/password/CStrongRandomSource.h"
#include "core/password/PasswordCharsets.h"

#include <algorithm>
#include <cstdint>

#include <sodium.h>

namespace cofferly {

namespace {

// The smallest set (digits) accepts 10 of 256 bytes, about 26 draws per character on average;
// this allowance is never reached by a working source but stops a stuck one.
constexpr std::uint64_t kDrawsPerCharacter = 4096;

bool IsAccepted(std::uint8_t byte, unsigned charsets) {
    const char c = static_cast<char>(byte);
    const auto in = [c](std::string_view set) { return set.find(c) != std::string_view::npos; };
    return ((charsets & kGenLower) && in(kLowerChars)) ||
           ((charsets & kGenUpper) && in(kUpperChars)) ||
           ((charsets & kGenDigits) && in(kDigitChars)) ||
           ((charsets & kGenSymbols) && in(kSymbolChars)) ||
           ((charsets & kGenExtended) && in(kExtendedChars));
}

} // namespace

CPasswordGenerator::CPasswordGenerator() : m_source(CStrongRandomSource::Instance()) {}

CPasswordGenerator::CPasswordGenerator(IRandomSource& source) : m_source(source) {}

std::string CPasswordGenerator::Generate(unsigned length, unsigned flags) {
    const unsigned charsets = flags & kGenCharsetMask;
    if (charsets == 0 || length == 0) {
        return {};
    }
    if (flags & kGenPronounceable) {
        return CPronounceableGenerator(m_source).Generate(length, flags).password;
    }
    return GenerateRandom(std::min(length, kMaxLength), charsets);
}

std::string CPasswordGenerator::GenerateAttachmentKey() {
    return Generate(kAttachmentKeyLength, kAttachmentKeyFlags);
}

std::string CPasswordGenerator::GenerateRandom(unsigned length, unsigned charsets) {
    std::string password;
    password.reserve(length);
    std::uint64_t drawsLeft = kDrawsPerCharacter * length;
    while (password.size() < length) {
        if (drawsLeft == 0) {
            sodium_memzero(password.data(), password.size());
            return {};
        }
        --drawsLeft;
        // A zero byte is never a member of any set, so it is discarded with the rest.
        const std::uint8_t byte = m_source.NextByte();
        if (IsAccepted(byte, charsets)) {
            password.push_back(static_cast<char>(byte));
        }
    }
    return password;
}

} // namespace cofferly
