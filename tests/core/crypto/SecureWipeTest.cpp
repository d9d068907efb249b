/*
 * Checks that SecureWipe zeroes a raw buffer, returns on a null pointer with a nonzero length, and
 * empties both a long and a short string.
 */
#include "core/crypto/SecureWipe.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace cofferly {
namespace {

TEST(SecureWipeTest, ZeroesBuffersAndEmptiesStrings) {
    unsigned char buffer[64];
    std::fill(std::begin(buffer), std::end(buffer), 0xA5);
    SecureWipe(buffer, sizeof buffer);
    EXPECT_TRUE(std::all_of(std::begin(buffer), std::end(buffer), [](auto b) { return b == 0; }));
    SecureWipe(nullptr, 16);

    std::string secret(100, 's');
    const auto capacity = secret.capacity();
    // The capacity check shows the string's storage is kept rather than released.
    SecureWipe(secret);
    EXPECT_TRUE(secret.empty());
    EXPECT_EQ(secret.capacity(), capacity);
    std::string shortSecret = "pin";
    SecureWipe(shortSecret);
    EXPECT_TRUE(shortSecret.empty());
}

} // namespace
} // namespace cofferly
