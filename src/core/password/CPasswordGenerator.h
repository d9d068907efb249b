#pragma once

#include "core/password/IRandomSource.h"

#include <string>

namespace cofferly {

// Makes passwords from the character sets chosen in the generator flags, either as a uniform
// random string or as a pronounceable word.
class CPasswordGenerator {
public:
    // Longest random-method password; longer requests are cut to this length.
    static constexpr unsigned kMaxLength = 1024;

    // Attachment keys: 16 characters of lower case, upper case, digits and symbols.
    static constexpr unsigned kAttachmentKeyLength = 16;
    static constexpr unsigned kAttachmentKeyFlags = 15;

    // Draws from the operating system's cryptographic generator.
    CPasswordGenerator();
    explicit CPasswordGenerator(IRandomSource& source);

    // Random method: exactly min(length, kMaxLength) characters, each equally likely among the
    // union of the chosen sets. Pronounceable method (flag bit 5): exactly min(length, 30)
    // characters. Empty when no character set is chosen, or when the source delivers no usable
    // value within a generous number of draws.
    std::string Generate(unsigned length, unsigned flags);

    std::string GenerateAttachmentKey();

private:
    std::string GenerateRandom(unsigned length, unsigned charsets);

    IRandomSource& m_source;
};

} // namespace cofferly
