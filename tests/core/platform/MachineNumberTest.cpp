/*
 * Tests Crc16 and MachineNumber, which derive a 16-bit machine number from the CRC of a hardware
 * address. Crc16 is checked against fixed values and against a bit-by-bit reference.
 * MachineNumberFrom is checked on chosen address lists, and MachineNumber must stay stable within
 * a process and agree with the live addresses.
 */
#include "core/platform/MachineNumber.h"

#include <gtest/gtest.h>

#include <random>
#include <string_view>

namespace cofferly {
namespace {

// Shifts the message in one bit at a time, independently of the table-driven code.
std::uint16_t BitwiseCrc16(const std::vector<unsigned char>& data) {
    // The register starts at the same value that Crc16 returns for empty input in KnownValues.
    unsigned crc = 0x0DE5;
    for (const unsigned char byte : data) {
        for (int bit = 7; bit >= 0; --bit) {
            // Shifting goes most significant bit first: the register's top bit is compared with
            // the next message bit, and on a mismatch the shifted register is XORed with 0x1021.
            const bool feedback = ((crc >> 15) & 1u) != ((byte >> bit) & 1u);
            // The mask keeps the register at 16 bits after the shift.
            crc = (crc << 1) & 0xFFFFu;
            if (feedback) {
                crc ^= 0x1021u;
            }
        }
    }
    return static_cast<std::uint16_t>(crc);
}

std::uint16_t CrcOf(std::string_view text) {
    return Crc16(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

TEST(Crc16Test, KnownValues) {
    EXPECT_EQ(Crc16(nullptr, 0), 0x0DE5);
    EXPECT_EQ(CrcOf(std::string_view("\0", 1)), 0x34AD);
    EXPECT_EQ(CrcOf("A"), 0x6C48);
    EXPECT_EQ(CrcOf("123456789"), 0x5777);
}

TEST(Crc16Test, MatchesBitwiseReferenceAndVanishesWithItsOwnCrcAppended) {
    std::mt19937 random(7);
    // The lengths run 1, 38, 75 and so on up to 667, which is 19 sizes in all.
    for (std::size_t length = 1; length <= 700; length += 37) {
        std::vector<unsigned char> data(length);
        for (unsigned char& byte : data) {
            byte = static_cast<unsigned char>(random());
        }
        const std::uint16_t crc = Crc16(data.data(), data.size());
        ASSERT_EQ(crc, BitwiseCrc16(data)) << "length " << length;
        // A CRC without final inversion leaves no remainder once it follows its message.
        data.push_back(static_cast<unsigned char>(crc >> 8));
        // The CRC is appended high byte first, matching the order in which bits are shifted in.
        data.push_back(static_cast<unsigned char>(crc & 0xFF));
        EXPECT_EQ(Crc16(data.data(), data.size()), 0) << "length " << length;
    }
}

TEST(MachineNumberTest, TakesTheFirstUsableAddress) {
    const HardwareAddress zero(6, 0);
    const HardwareAddress first = {0x02, 0xFC, 0x00, 0x00, 0x00, 0x01};
    const HardwareAddress second = {0xB6, 0xA4, 0xAC, 0xB9, 0x2A, 0xBA};
    // Four bytes followed by their own CRC give a zero CRC.
    HardwareAddress zeroCrc = {0x12, 0x34, 0x56, 0x78};
    const std::uint16_t prefixCrc = Crc16(zeroCrc.data(), zeroCrc.size());
    zeroCrc.push_back(static_cast<unsigned char>(prefixCrc >> 8));
    zeroCrc.push_back(static_cast<unsigned char>(prefixCrc & 0xFF));
    ASSERT_EQ(Crc16(zeroCrc.data(), zeroCrc.size()), 0);

    const std::uint16_t firstCrc = Crc16(first.data(), first.size());
    // The first address is usable, so it alone decides the number.
    EXPECT_EQ(MachineNumberFrom({first, second}), firstCrc);
    // An all-zero address, an empty address and one whose CRC is 0 are all skipped, so the number
    // comes from the fourth address.
    EXPECT_EQ(MachineNumberFrom({zero, HardwareAddress{}, zeroCrc, first}), firstCrc);
    // When no address is usable, or the list is empty, there is no result.
    EXPECT_EQ(MachineNumberFrom({zero, zeroCrc}), std::nullopt);
    EXPECT_EQ(MachineNumberFrom({}), std::nullopt);
}

TEST(MachineNumberTest, StaysTheSameWithinTheProcessAndFollowsTheAddresses) {
    const std::uint16_t number = MachineNumber();
    // A second call must return the same value within the process.
    EXPECT_EQ(MachineNumber(), number);
    const std::vector<HardwareAddress> addresses = HardwareAddresses();
    for (const HardwareAddress& address : addresses) {
        EXPECT_FALSE(address.empty());
    }
    // If no live address is usable, MachineNumber's value is not compared.
    if (const auto fromAddress = MachineNumberFrom(addresses)) {
        EXPECT_EQ(number, *fromAddress);
    }
}

} // namespace
} // namespace cofferly
