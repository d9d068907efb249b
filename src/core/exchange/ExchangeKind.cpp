/*
 * Maps each exchange kind to the header line the writers emit, and classifies an import file from
 * its first 512 bytes. Detection first rejects any head holding a control byte that text never
 * has. It then tests the four versioned cvx headers, then the bare cvx magic for a newer version,
 * then CSV and the other managers' headers in a fixed order. A head that matches none of these
 * gives Detect.
 */
#include "core/exchange/ExchangeKind.h"

#include <algorithm>

namespace cofferly {

namespace {

// Control characters other than tab, LF, VT, FF, CR and the group separator 0x1D never occur
// in an exchange text.
bool IsNonTextByte(unsigned char c) {
    // Of the bytes from 14 to 31, only 29 (0x1D) is let through.
    return c <= 8 || (c >= 14 && c <= 28) || c == 30 || c == 31;
}

} // namespace

std::string_view ExchangeFirstLine(ExchangeKind kind) {
    switch (kind) {
    case ExchangeKind::CvxV1:
        return "Cofferly cvx File -v1.0";
    case ExchangeKind::CvxV2:
        return "Cofferly cvx File -v2.0";
    case ExchangeKind::CvxV3:
        return "Cofferly cvx File -v3.0";
    case ExchangeKind::CvxV4:
        return "Cofferly cvx File -v4.0";
    default:
        return kCsvFirstLine;
    }
}

ExchangeKind DetectExchangeKind(std::string_view firstBytes) {
    const std::string_view head = firstBytes.substr(0, std::min(firstBytes.size(), kDetectLength));
    if (std::any_of(head.begin(), head.end(),
                    [](char c) { return IsNonTextByte(static_cast<unsigned char>(c)); })) {
        return ExchangeKind::NotText;
    }
    // The versioned headers are tried before kCvxMagic because each one begins with it. For
    // example, "Cofferly cvx File -v5.0" matches none of them and falls through to CvxFuture.
    for (const auto kind :
         {ExchangeKind::CvxV1, ExchangeKind::CvxV2, ExchangeKind::CvxV3, ExchangeKind::CvxV4}) {
        if (head.starts_with(ExchangeFirstLine(kind))) {
            return kind;
        }
    }
    if (head.starts_with(kCvxMagic)) {
        return ExchangeKind::CvxFuture;
    }
    if (head.starts_with(kCsvFirstLine)) {
        return ExchangeKind::Csv;
    }
    if (head.starts_with("CryptInfo Export")) {
        return ExchangeKind::CryptInfo;
    }
    if (head.starts_with("#Yaps Data")) {
        return ExchangeKind::Yaps;
    }
    if (head.starts_with("Mobile AM Export:")) {
        return ExchangeKind::MobileSafe;
    }
    if (head.starts_with(kUserListFirstLine)) {
        return ExchangeKind::UserList;
    }
    return ExchangeKind::Detect;
}

} // namespace cofferly
