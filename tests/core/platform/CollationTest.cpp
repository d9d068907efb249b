/*
 * Tests CollateNoCase, which compares Windows-1252 byte strings without regard to letter case and
 * returns a negative, zero or positive result. It checks case folding across the code page, and a
 * consistent order that includes embedded NULs and prefixes. It also checks for identical sorting
 * from several threads, and for German ordering when a child process runs under a German locale.
 */
#include "core/platform/Collation.h"

#include "core/platform/TestLocales.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

namespace cofferly {
namespace {

TEST(CollationTest, IgnoresLetterCaseAcrossTheCodePage) {
    EXPECT_EQ(CollateNoCase("abc", "ABC"), 0);
    EXPECT_EQ(CollateNoCase("Personal-Group", "personal-group"), 0);
    EXPECT_EQ(CollateNoCase("\xC9t\xE9", "\xE9T\xC9"), 0); // Été
    EXPECT_EQ(CollateNoCase("\x8A\x9F", "\x9A\xFF"), 0);   // Š Ÿ against š ÿ
    EXPECT_EQ(CollateNoCase("", ""), 0);
}

TEST(CollationTest, OrdersTextsConsistently) {
    struct Case {
        std::string a;
        std::string b;
    };
    // Each pair is in ascending order, so swapping the arguments must flip the sign. Embedded NULs
    // take part in the comparison, and a shorter prefix sorts first.
    const Case ordered[] = {
        {"apple", "Banana"},
        {"BANANA", "cherry"},
        {"", "a"},
        {"abc", "abcd"},
        {std::string("x\0a", 3), std::string("x\0b", 3)},
        {"x", std::string("x\0", 2)},
    };
    for (const Case& c : ordered) {
        EXPECT_LT(CollateNoCase(c.a, c.b), 0) << c.a << " / " << c.b;
        EXPECT_GT(CollateNoCase(c.b, c.a), 0) << c.b << " / " << c.a;
    }
}

TEST(CollationTest, SortsTheSameFromManyThreads) {
    const std::vector<std::string> names = {"Zeta", "alpha", "Gamma", "beta", "delta", "Epsilon"};
    auto sorted = [&names] {
        std::vector<std::string> copy = names;
        std::sort(copy.begin(), copy.end(), [](const std::string& a, const std::string& b) {
            return CollateNoCase(a, b) < 0;
        });
        return copy;
    };
    // The expected order is computed once on this thread. Then four threads each sort 200 times,
    // and every result must match it.
    const std::vector<std::string> expected = sorted();
    EXPECT_EQ(expected.front(), "alpha");
    EXPECT_EQ(expected.back(), "Zeta");
    std::vector<std::vector<std::string>> results(4);
    std::vector<std::thread> threads;
    for (auto& result : results) {
        threads.emplace_back([&result, &sorted] {
            for (int i = 0; i < 200; ++i) {
                result = sorted();
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const auto& result : results) {
        EXPECT_EQ(result, expected);
    }
}

TEST(CollationDeathTest, FollowsTheUserLocale) {
    const auto german = testing::GermanLocale();
    if (!german) {
        GTEST_SKIP() << "no German locale installed or buildable";
    }
    // The user's collation is fixed at first use, so a fresh copy of this program started
    // under the German locale does the comparing. Plain code order would put "Äpfel" last.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // LOCPATH and LC_ALL are set before EXPECT_EXIT, so the child program inherits them.
    testing::ScopedLocalePath locPath(*german);
    testing::ScopedEnv lcAll("LC_ALL", german->name.c_str());
    // The child exits with 0 only if all three German comparisons hold, so any failure shows up as
    // the wrong exit code.
    EXPECT_EXIT(
        {
            const bool german = CollateNoCase("\xC4pfel", "Zebra") < 0 &&
                                CollateNoCase("\xC4PFEL", "\xE4pfel") == 0 &&
                                CollateNoCase("apfel", "\xC4pfel") < 0;
            std::exit(german ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace cofferly
