#include "core/exchange/CvxHeader.h"

#include "core/exchange/CBlowfish.h"
#include "core/exchange/CvxValueCoding.h"

namespace cofferly {

void WriteExchangeHeader(std::string& buffer, ExchangeKind kind, const CBlowfish* key) {
    buffer += ExchangeFirstLine(kind);
    buffer += "\r\n";
    if (!IsCvxKind(kind)) {
        return;
    }
    if (key == nullptr) {
        buffer += "F\r\n";
        return;
    }
    // The phrase is encrypted in place in ECB mode and written as uppercase hex after "T,".
    std::string phrase(kCheckPhrase);
    key->EncryptEcb(reinterpret_cast<unsigned char*>(phrase.data()), phrase.size());
    buffer += "T,";
    buffer += HexUpperEncode(phrase);
    buffer += "\r\n";
}

std::string_view ExchangeLine2(std::string_view text) {
    const std::size_t start = SkipLine(text, 0);
    std::size_t end = start;
    // Scanning stops at the line end or after kMaxLine2Length characters, so a file without a line
    // break is never scanned whole.
    while (!AtLineEnd(text, end) && end - start < kMaxLine2Length) {
        ++end;
    }
    return text.substr(start, end - start);
}

bool IsProtectedExchangeFile(std::string_view text) {
    std::size_t pos = 0;
    return ReadRawValue(ExchangeLine2(text), pos).starts_with('T');
}

bool TestExchangePassword(std::string_view text, const CBlowfish& key) {
    const std::string_view line2 = ExchangeLine2(text);
    std::size_t pos = 0;
    if (!ReadRawValue(line2, pos).starts_with('T')) {
        return false;
    }
    // Only the hex prefix after the first value is decoded. More than 99 bytes is rejected before
    // decryption, and a match needs the decrypted bytes to equal kCheckPhrase exactly.
    std::string phrase = HexUpperDecodePrefix(line2.substr(pos));
    if (phrase.size() > kMaxCheckPhraseBytes) {
        return false;
    }
    key.DecryptEcb(reinterpret_cast<unsigned char*>(phrase.data()), phrase.size());
    return phrase == kCheckPhrase;
}

} // namespace cofferly
