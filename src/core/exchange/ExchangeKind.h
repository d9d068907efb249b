#pragma once

#include <cstddef>
#include <string_view>

namespace cofferly {

// The kind of an import or export file. Kinds 2 to 5 are the versioned cvx kinds and are
// compared by range; kind 5 alone carries attachment data.
enum class ExchangeKind : int {
    LocalDatabase = 0,
    Csv = 1,
    CvxV1 = 2,
    CvxV2 = 3,
    CvxV3 = 4,
    CvxV4 = 5,
    CvxFuture = 6,
    CryptInfo = 7,
    TopSecret = 8,
    Yaps = 9,
    MobileSafe = 10,
    UserList = 11,
    EWallet = 12,
    Detect = 13,
    NotText = 14,
};

inline constexpr std::string_view kCsvFirstLine = "Cofferly Export File";
inline constexpr std::string_view kCvxMagic = "Cofferly cvx File";
inline constexpr std::string_view kUserListFirstLine =
    "Username, Password, Confirm Password, Full Name, Description, Email, Phone, "
    "Group-Permission, Type-Permission, Record-Permission, Data-Permission";

// How many leading bytes of a file DetectExchangeKind looks at.
inline constexpr std::size_t kDetectLength = 512;

constexpr bool IsCvxKind(ExchangeKind kind) {
    return kind >= ExchangeKind::CvxV1 && kind <= ExchangeKind::CvxV4;
}

// Line 1 the writers put in front of a file of the kind; kinds without a line of their own
// get the CSV line.
std::string_view ExchangeFirstLine(ExchangeKind kind);

// Classifies a file offered for import from its first bytes (only the first 512 are looked at).
ExchangeKind DetectExchangeKind(std::string_view firstBytes);

} // namespace cofferly
