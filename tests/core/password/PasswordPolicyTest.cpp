/*
 * Table-driven tests for the password policy helpers. They cover IsPasswordAllowed against a
 * minimum length with letter and digit requirements, the sentences DescribePasswordPolicy builds,
 * PolicyFromServer's mapping of a server flag and minimum length, and the export-file password
 * checks. Each failing case prints its input.
 */
#include "core/password/PasswordPolicy.h"

#include <gtest/gtest.h>

namespace cofferly {
namespace {

struct PolicyCase {
    PasswordPolicy policy;
    std::string_view password;
    bool allowed;
};

TEST(PasswordPolicy, AcceptsAndRefuses) {
    // A policy is written as {minLength, lettersRequired, digitsRequired}, matching the field
    // checks in FromServerValues.
    const PasswordPolicy lettersAndDigits{6, true, true};
    const PasswordPolicy nothing{0, false, false};
    // Length and each requirement are checked separately. 'abcdef' meets the length but has no
    // digit, and 'ab123' has both kinds but is one character short. With nothing required, the
    // empty password is still refused even at minimum 0.
    const PolicyCase cases[] = {
        {lettersAndDigits, "abcdef", false},
        {lettersAndDigits, "abc123", true},
        {lettersAndDigits, "ab123", false},
        // Umlauts are letters, but not ASCII ones.
        {lettersAndDigits,
         "\xE4\xF6\xFC"
         "123",
         false},
        {lettersAndDigits, "123456", false},
        {nothing, "", false},
        {nothing, "x", true},
        {{4, false, false}, "abc", false},
        {{4, false, false}, "!!!!", true},
        {{0, true, false}, "1234", false},
        {{0, true, false}, "Z", true},
        {{0, false, true}, "abcd", false},
        {{0, false, true}, "9", true},
        {{255, false, false}, std::string_view("aaaaaaaaaa"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsPasswordAllowed(c.policy, c.password), c.allowed)
            << c.password << " min " << int{c.policy.minLength};
    }
}

TEST(PasswordPolicy, Messages) {
    // The sentence shape depends on which requirements are set, and with neither set the sentence
    // ends after the length.
    EXPECT_EQ(DescribePasswordPolicy({6, true, true}),
              "Password must be at least 6 characters in length with at least one alpha and one "
              "numberic character.");
    EXPECT_EQ(DescribePasswordPolicy({8, true, false}),
              "Password must be at least 8 characters in length with at least one alpha "
              "character.");
    EXPECT_EQ(DescribePasswordPolicy({5, false, true}),
              "Password must be at least 5 characters in length and at least one numberic "
              "character.");
    EXPECT_EQ(DescribePasswordPolicy({12, false, false}),
              "Password must be at least 12 characters in length");
}

TEST(PasswordPolicy, FromServerValues) {
    struct Case {
        std::optional<long long> flag;
        std::optional<long long> minLength;
        PasswordPolicy expected;
    };
    // Flag bit 1 requires letters and bit 4 requires digits, so 5 and 7 require both. A missing
    // flag or minimum leaves that part unset.
    const Case cases[] = {
        {5, 6, {6, true, true}},
        {1, 8, {8, true, false}},
        {4, 0, {0, false, true}},
        // Bit value 2 (upper case) is carried by the server but requires nothing.
        {2, 4, {4, false, false}},
        {std::nullopt, std::nullopt, {0, false, false}},
        // Out-of-range minimums are clamped to the 8-bit field, never wrapped.
        {0, 300, {255, false, false}},
        {7, -1, {0, true, true}},
    };
    for (const auto& c : cases) {
        const PasswordPolicy policy = PolicyFromServer(c.flag, c.minLength);
        EXPECT_EQ(policy.minLength, c.expected.minLength);
        EXPECT_EQ(policy.lettersRequired, c.expected.lettersRequired);
        EXPECT_EQ(policy.digitsRequired, c.expected.digitsRequired);
    }
}

TEST(PasswordPolicy, ExportFilePassword) {
    // The empty password passes. Every refused case is a non-empty run of one repeated character,
    // and 'aab' shows that a single different character is enough.
    const std::pair<std::string_view, bool> cases[] = {
        {"", true}, {"a", false}, {"aaaa", false}, {"ab", true}, {"aab", true}, {"  ", false},
    };
    for (const auto& [password, allowed] : cases) {
        EXPECT_EQ(IsExportPasswordAllowed(password), allowed) << password;
    }
    // CheckExportPasswordEntries returns the first message that applies, or an empty string when
    // the two entries match and the password is allowed.
    EXPECT_EQ(CheckExportPasswordEntries("ab", "ba"), kPasswordMismatchMessage);
    // The mismatch is reported first, even when the password would be refused anyway.
    EXPECT_EQ(CheckExportPasswordEntries("a", ""), kPasswordMismatchMessage);
    EXPECT_EQ(CheckExportPasswordEntries("aaaa", "aaaa"), kExportPasswordRefusal);
    EXPECT_EQ(CheckExportPasswordEntries("", ""), "");
    EXPECT_EQ(CheckExportPasswordEntries("x1", "x1"), "");
}

} // namespace
} // namespace cofferly
