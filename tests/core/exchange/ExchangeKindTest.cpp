/*
 * Checks DetectExchangeKind, which classifies exchange text by its first line and rejects non-text
 * data, and ExchangeFirstLine, which gives the header an exporter writes. The cases cover each
 * known header, version numbers past the known ones, case-sensitive prefixes, text with no known
 * header, and control bytes inside the first 512 bytes.
 */
#include "core/exchange/ExchangeKind.h"

#include <gtest/gtest.h>

#include <string>

namespace cofferly {
namespace {

// Input text and the kind expected from it.
struct KindCase {
    std::string text;
    ExchangeKind kind;
};

TEST(ExchangeKindTest, ClassifiesByFirstLineInOrder) {
    const KindCase cases[] = {
        {"Cofferly cvx File -v1.0\r\nF\r\n", ExchangeKind::CvxV1},
        {"Cofferly cvx File -v2.0\r\n", ExchangeKind::CvxV2},
        {"Cofferly cvx File -v3.0", ExchangeKind::CvxV3},
        {"Cofferly cvx File -v4.0\r\nT,00\r\n", ExchangeKind::CvxV4},
        {"Cofferly cvx File -v5.0\r\n", ExchangeKind::CvxFuture},
        {"Cofferly cvx File", ExchangeKind::CvxFuture},
        {"Cofferly cvx File -v3.1", ExchangeKind::CvxFuture},
        {"Cofferly Export File\r\nA,b\r\n", ExchangeKind::Csv},
        {"CryptInfo Export\r\n", ExchangeKind::CryptInfo},
        {"#Yaps Data\r\n", ExchangeKind::Yaps},
        {"Mobile AM Export: x\r\n", ExchangeKind::MobileSafe},
        {std::string(kUserListFirstLine) + "\r\nbob,x,x\r\n", ExchangeKind::UserList},
        // Prefixes are compared with their case.
        {"cofferly cvx file -v3.0\r\n", ExchangeKind::Detect},
        {"Name,User,Password\r\n", ExchangeKind::Detect},
        {"", ExchangeKind::Detect},
        // Tab, LF, VT, FF, CR, 0x1D and high bytes are text.
        {"a\t\n\x0b\x0c\r\x1d\x80\xff", ExchangeKind::Detect},
    };
    for (const auto& c : cases) {
        // Prints the text on failure so the failing case can be seen.
        EXPECT_EQ(DetectExchangeKind(c.text), c.kind) << c.text;
    }
}

TEST(ExchangeKindTest, ControlBytesInTheFirst512MakeANonTextFile) {
    // Each of these bytes after a valid header is enough to make the whole text NotText.
    for (const int byte : {0, 1, 8, 14, 20, 28, 30, 31}) {
        std::string text = "Cofferly cvx File -v3.0\r\nF\r\n";
        text += static_cast<char>(byte);
        EXPECT_EQ(DetectExchangeKind(text), ExchangeKind::NotText) << byte;
    }
    // A control byte at index 512, just past the first 512 bytes, is not examined, so the text
    // stays unclassified. Moved to index 511, the same byte makes it NotText.
    std::string late(512, 'a');
    late += '\x1f';
    EXPECT_EQ(DetectExchangeKind(late), ExchangeKind::Detect);
    late[511] = '\x1f';
    EXPECT_EQ(DetectExchangeKind(late), ExchangeKind::NotText);
}

TEST(ExchangeKindTest, WrittenFirstLines) {
    EXPECT_EQ(ExchangeFirstLine(ExchangeKind::CvxV3), "Cofferly cvx File -v3.0");
    EXPECT_EQ(ExchangeFirstLine(ExchangeKind::CvxV4), "Cofferly cvx File -v4.0");
    EXPECT_EQ(ExchangeFirstLine(ExchangeKind::Csv), "Cofferly Export File");
    // Yaps exports share the CSV header line.
    EXPECT_EQ(ExchangeFirstLine(ExchangeKind::Yaps), "Cofferly Export File");
}

} // namespace
} // namespace cofferly
