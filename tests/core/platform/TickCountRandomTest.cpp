/*
 * Checks two process-wide helpers: the millisecond tick counter follows a real sleep, and the
 * shared random source is a seedable Mersenne Twister whose single stream is handed out across
 * threads. The random tests reseed the shared generator, so the lazy-seeding check runs in a child
 * process that no earlier test has touched.
 */
#include "core/platform/CProcessRandom.h"
#include "core/platform/TickCount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace cofferly {
namespace {

TEST(TickCountTest, AdvancesWithRealTime) {
    const std::uint32_t before = GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    // Unsigned subtraction keeps the difference correct even if the counter wraps between the two
    // reads; the upper bound rejects a jump far beyond the sleep.
    const std::uint32_t elapsed = GetTickCount() - before;
    EXPECT_GE(elapsed, 60u);
    EXPECT_LT(elapsed, 10000u);
}

TEST(CProcessRandomTest, IsTheStandardMersenneTwister) {
    // The 10000th output after the default seed 5489 is the published check value.
    CProcessRandom::Seed(5489);
    EXPECT_TRUE(CProcessRandom::IsSeeded());
    std::uint32_t value = 0;
    for (int i = 0; i < 10000; ++i) {
        value = CProcessRandom::Next();
    }
    EXPECT_EQ(value, 4123659995u);
}

TEST(CProcessRandomTest, ConcurrentDrawsShareOneUnbrokenSequence) {
    constexpr int kThreads = 4;
    constexpr int kDraws = 5000;
    CProcessRandom::Seed(42);
    // Each thread writes only its own vector, so collecting needs no lock and only the generator
    // itself is shared.
    std::vector<std::vector<std::uint32_t>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&drawn, t] {
            for (int i = 0; i < kDraws; ++i) {
                drawn[t].push_back(CProcessRandom::Next());
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::vector<std::uint32_t> all;
    for (const auto& part : drawn) {
        all.insert(all.end(), part.begin(), part.end());
    }
    std::mt19937 reference(42);
    std::vector<std::uint32_t> expected(all.size());
    for (std::uint32_t& value : expected) {
        value = static_cast<std::uint32_t>(reference());
    }
    // Sorting both sides compares them as multisets: the interleaving is free, but the 20000 draws
    // must be exactly the first 20000 outputs of a reference engine with the same seed, so no
    // value is lost or drawn twice.
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);
}

TEST(CProcessRandomDeathTest, FirstDrawSeedsAnUnseededGenerator) {
    // Runs in a freshly started copy of this program, where nothing has seeded yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool seededBefore = CProcessRandom::IsSeeded();
            CProcessRandom::Next();
            std::exit(!seededBefore && CProcessRandom::IsSeeded() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace cofferly
