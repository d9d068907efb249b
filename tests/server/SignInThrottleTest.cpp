#include "server/CSignInThrottle.h"

#include <gtest/gtest.h>

namespace cofferly {
namespace {

using Clock = CSignInThrottle::Clock;
using std::chrono::seconds;

// Fails the account from the address until it is refused; the failures that were checked.
int FailUntilRefused(CSignInThrottle& throttle, const std::string& account,
                     const std::string& address, Clock::time_point now) {
    int failures = 0;
    while (failures < 100 && throttle.Allows(account, address, now)) {
        throttle.Failed(account, address, now);
        ++failures;
    }
    return failures;
}

TEST(SignInThrottleTest, DelaysDoubleAfterTheFreeFailuresUpToTheCap) {
    CSignInThrottle throttle;
    Clock::time_point now{};
    EXPECT_EQ(FailUntilRefused(throttle, "Amy@x.com", "10.0.0.1", now),
              CSignInThrottle::kFreeAccountFailures + 1);
    // The account is the e-mail without letter case, from any new address.
    EXPECT_FALSE(throttle.Allows("amy@X.COM", "10.0.0.2", now));
    // 1 s, then 2 s, 4 s, ... after each further failure, never above the cap.
    seconds expected = CSignInThrottle::kFirstDelay;
    for (int round = 0; round < 10; ++round) {
        EXPECT_FALSE(throttle.Allows("amy@x.com", "10.0.0.2", now + expected - seconds(1)))
            << round;
        now += expected;
        ASSERT_TRUE(throttle.Allows("amy@x.com", "10.0.0.2", now)) << round;
        throttle.Failed("amy@x.com", "10.0.0." + std::to_string(3 + round), now);
        expected = std::min(expected * 2, seconds(CSignInThrottle::kMaxAccountDelay));
    }
    EXPECT_EQ(expected, CSignInThrottle::kMaxAccountDelay);
    // A quiet spell forgets the count.
    now += CSignInThrottle::kForgetAfter + seconds(1);
    EXPECT_EQ(FailUntilRefused(throttle, "amy@x.com", "10.0.0.1", now),
              CSignInThrottle::kFreeAccountFailures + 1);
}

TEST(SignInThrottleTest, GuessingElsewhereDoesNotLockTheRealUserOut) {
    CSignInThrottle throttle;
    const Clock::time_point now{};
    throttle.Succeeded("amy@x.com", "10.0.0.1", now);
    FailUntilRefused(throttle, "amy@x.com", "203.0.113.9", now);
    EXPECT_FALSE(throttle.Allows("amy@x.com", "203.0.113.10", now));
    // The address amy signed in from is not held up by the account's back-off.
    EXPECT_TRUE(throttle.Allows("amy@x.com", "10.0.0.1", now));
    // A success clears the account's count.
    throttle.Succeeded("amy@x.com", "10.0.0.1", now);
    EXPECT_TRUE(throttle.Allows("amy@x.com", "203.0.113.10", now));
}

TEST(SignInThrottleTest, OneAddressGuessingManyAccountsIsHeldUp) {
    CSignInThrottle throttle;
    const Clock::time_point now{};
    int failures = 0;
    for (int account = 0; failures < 100; ++account) {
        const std::string name = "user" + std::to_string(account) + "@x.com";
        if (!throttle.Allows(name, "203.0.113.9", now)) {
            break;
        }
        throttle.Failed(name, "203.0.113.9", now);
        ++failures;
    }
    EXPECT_EQ(failures, CSignInThrottle::kFreeAddressFailures + 1);
    EXPECT_TRUE(throttle.Allows("fresh@x.com", "10.0.0.1", now));
}

} // namespace
} // namespace cofferly
