/*
 * Tests the first lines of exchange files. A cvx header is the title line followed by a second
 * line: F when unprotected, or T plus 80 upper-case hex digits when a key is given.
 * TestExchangePassword decrypts those digits with the key to check it. The CSV header is a single
 * title line and never carries protection.
 */
#include "core/exchange/CvxHeader.h"

#include "core/exchange/CBlowfish.h"

#include <gtest/gtest.h>

#include <string>

namespace cofferly {
namespace {

TEST(CvxHeaderTest, HeaderLinesByKindAndProtection) {
    const CBlowfish key("Ferry-41");
    std::string plain;
    WriteExchangeHeader(plain, ExchangeKind::CvxV3, nullptr);
    EXPECT_EQ(plain, "Cofferly cvx File -v3.0\r\nF\r\n");

    std::string csv;
    WriteExchangeHeader(csv, ExchangeKind::Csv, &key);
    // The key is ignored for CSV.
    EXPECT_EQ(csv, "Cofferly Export File\r\n");

    std::string prot;
    WriteExchangeHeader(prot, ExchangeKind::CvxV4, &key);
    const std::string first = "Cofferly cvx File -v4.0\r\nT,";
    ASSERT_TRUE(prot.starts_with(first));
    ASSERT_TRUE(prot.ends_with("\r\n"));
    const std::string digits = prot.substr(first.size(), prot.size() - first.size() - 2);
    // 80 hex digits are 40 bytes, five 8-byte blocks.
    EXPECT_EQ(digits.size(), 80u);
    EXPECT_EQ(digits.find_first_not_of("0123456789ABCDEF"), std::string::npos);

    EXPECT_FALSE(IsProtectedExchangeFile(plain));
    EXPECT_TRUE(IsProtectedExchangeFile(prot));
    EXPECT_TRUE(TestExchangePassword(prot, key));
    // The key is compared with case.
    EXPECT_FALSE(TestExchangePassword(prot, CBlowfish("ferry-41")));
    EXPECT_FALSE(TestExchangePassword(plain, key));
}

TEST(CvxHeaderTest, PasswordTestRejectsDamagedLine2) {
    const CBlowfish key("Ferry-41");
    std::string good;
    WriteExchangeHeader(good, ExchangeKind::CvxV3, &key);
    const std::size_t line2 = good.find("\r\n") + 2;
    // Skips the "T," prefix to take the 80 digits.
    const std::string digits = good.substr(line2 + 2, 80);
    const std::string head = good.substr(0, line2);

    const std::string damaged[] = {
        head + "T," + digits.substr(0, 72) + "\r\n",          // one block short
        head + "T," + digits + digits.substr(0, 16) + "\r\n", // one block too many
        head + "T," + digits + digits + digits + "\r\n",      // decodes to more than 99 bytes
        head + "T\r\n",
        head,
        "",
    };
    for (const auto& text : damaged) {
        EXPECT_FALSE(TestExchangePassword(text, key)) << text;
    }
    // Only the first 200 characters of line 2 count; what follows the phrase is ignored.
    EXPECT_TRUE(TestExchangePassword(head + "T," + digits + ",extra\r\n", key));
    EXPECT_TRUE(TestExchangePassword(head + "T," + digits, key));
}

TEST(CvxHeaderTest, Line2IsProtectedOnlyWhenItsFirstValueBeginsWithT) {
    const std::pair<std::string, bool> cases[] = {
        {"Cofferly cvx File -v3.0\r\nF\r\nT,1,x\r\n", false},
        {"Cofferly cvx File -v3.0\r\nTrue\r\n", true},
        {"Cofferly cvx File -v3.0\r\n\r\n", false},
        {"Cofferly cvx File -v3.0\r\nt,00\r\n", false},
        {"Cofferly cvx File -v3.0", false},
    };
    for (const auto& [text, isProtected] : cases) {
        EXPECT_EQ(IsProtectedExchangeFile(text), isProtected) << text;
    }
}

} // namespace
} // namespace cofferly
