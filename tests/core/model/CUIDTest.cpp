/*
 * Tests the 8-byte id: its 16-digit hexadecimal text in both directions, the null and reserved
 * ids, and the two named constants. It also tests generation, which packs a machine number, a
 * 16-bit sequence and a seconds clock into the bytes. The fixture restores the real clock after
 * each generation test, so later tests do not see an injected one.
 */
#include "core/model/CUID.h"

#include "core/platform/MachineNumber.h"

#include <gtest/gtest.h>

#include <ctime>
#include <set>
#include <thread>
#include <vector>

namespace cofferly {
namespace {

TEST(CUID, TextRoundTrip) {
    const CUID id({0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF});
    EXPECT_EQ(id.ToText(), "0123456789ABCDEF");
    bool ok = false;
    // Parsing accepts either letter case, while ToText writes uppercase.
    EXPECT_EQ(CUID::FromText("0123456789ABCDEF", &ok), id);
    EXPECT_TRUE(ok);
    EXPECT_EQ(CUID::FromText("0123456789abcdef"), id);
    EXPECT_EQ(CUID().ToText(), "0000000000000000");
}

TEST(CUID, MalformedTextGivesNullId) {
    // Each case is malformed by its length, or by a non-hex character such as ':' just after '9',
    // '@' just before 'A' or 'G' just after 'F', or by a leading space, or by a byte above 0x7F;
    // each must give the null id and clear ok.
    const char* cases[] = {"",
                           "0123456789ABCDE",
                           "0123456789ABCDEF0",
                           "0123456789ABCDEG",
                           "0123456789ABCD:F",
                           "@123456789ABCDEF",
                           " 123456789ABCDEF",
                           "0123456789ABCDE\xC9"};
    for (const char* text : cases) {
        bool ok = true;
        EXPECT_TRUE(CUID::FromText(text, &ok).IsNull()) << text;
        EXPECT_FALSE(ok) << text;
    }
}

TEST(CUID, SpecialIds) {
    struct Case {
        const char* text;
        bool null;
        bool reserved;
    };
    // Ids up to 00000000000000FF count as reserved here, while the wildcard and the edit marker
    // are neither null nor reserved.
    const Case cases[] = {
        {"0000000000000000", true, true},   {"00000000000000FF", false, true},
        {"000000000000FFFF", false, false}, {"000000000000FFFE", false, false},
        {"0100000000000000", false, false},
    };
    for (const Case& c : cases) {
        const CUID id = CUID::FromText(c.text);
        EXPECT_EQ(id.IsNull(), c.null) << c.text;
        EXPECT_EQ(id.IsReserved(), c.reserved) << c.text;
    }
    EXPECT_EQ(CUID::Wildcard().ToText(), "000000000000FFFF");
    EXPECT_EQ(CUID::EditMarker().ToText(), "000000000000FFFE");
    EXPECT_NE(CUID::Wildcard(), CUID::EditMarker());
}

class CUIDGeneration : public ::testing::Test {
protected:
    // An empty function puts the real clock back.
    void TearDown() override { uid_testing::SetClock({}); }
};

TEST_F(CUIDGeneration, LayoutAndSequenceWrap) {
    uid_testing::SetClock([] { return 0x11223344u; });
    // With the sequence set to 0xFFFE, the first id carries 0xFFFF and the second wraps to 0x0000,
    // so the counter is advanced before it is written.
    uid_testing::SetSequence(0xFFFE);
    const auto a = CUID::Generate().Bytes();
    const auto b = CUID::Generate().Bytes();
    const std::uint16_t machine = MachineNumber();
    // Bytes 0-1 hold the machine number high byte first, bytes 2-3 the sequence, and bytes 4-7 the
    // clock value high byte first.
    for (const auto& bytes : {a, b}) {
        EXPECT_EQ(bytes[0], machine >> 8);
        EXPECT_EQ(bytes[1], machine & 0xFF);
        EXPECT_EQ(bytes[4], 0x11);
        EXPECT_EQ(bytes[5], 0x22);
        EXPECT_EQ(bytes[6], 0x33);
        EXPECT_EQ(bytes[7], 0x44);
    }
    EXPECT_EQ(a[2], 0xFF);
    EXPECT_EQ(a[3], 0xFF);
    EXPECT_EQ(b[2], 0x00);
    EXPECT_EQ(b[3], 0x00);
}

TEST_F(CUIDGeneration, SameSecondIdsDifferAcrossThreads) {
    // With the clock frozen, only the shared sequence can tell ids apart, so all 8000 ids from
    // four threads must differ; 8000 is below 65536, so the sequence cannot wrap into a repeat.
    uid_testing::SetClock([] { return 42u; });
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    std::vector<std::vector<CUID>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kPerThread; ++i)
                made[t].push_back(CUID::Generate());
        });
    }
    for (auto& thread : threads)
        thread.join();
    std::set<std::string> texts;
    for (const auto& ids : made) {
        for (const CUID& id : ids)
            texts.insert(id.ToText());
    }
    EXPECT_EQ(texts.size(), static_cast<std::size_t>(kThreads * kPerThread));
}

TEST(CUIDClock, LocalSecondsSince1904) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    constexpr std::int64_t kSeconds1904To1970 = 2082844800;
    // The expected value is Unix seconds plus the 1904-to-1970 offset plus the local offset from
    // UTC, cut to 32 bits.
    const auto expected = static_cast<std::uint32_t>(now + kSeconds1904To1970 + local.tm_gmtoff);
    const std::uint32_t actual = LocalSecondsSince1904();
    // Unsigned subtraction lets actual be up to 2 seconds later; an earlier actual wraps to a huge
    // number and fails.
    EXPECT_LE(actual - expected, 2u);
}

} // namespace
} // namespace cofferly
