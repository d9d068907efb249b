#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace cofferly {

// Back-off for failed sign-ins, kept per account (the e-mail as typed, known
// or not, so the throttle tells nothing about which accounts exist) and per
// client address. The first failures are free; each further one doubles the
// wait before the next attempt is checked, up to a cap. A success clears the
// account's and the address's count and marks the address as one the account
// signed in from: the account's back-off does not apply there, so guessing
// from elsewhere cannot lock the real user out. Thread-safe.
class CSignInThrottle {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int kFreeAccountFailures = 5;
    static constexpr int kFreeAddressFailures = 10;
    static constexpr std::chrono::seconds kFirstDelay{1};
    static constexpr std::chrono::seconds kMaxAccountDelay{60};
    static constexpr std::chrono::seconds kMaxAddressDelay{120};
    // A count is forgotten this long after its last failure.
    static constexpr std::chrono::minutes kForgetAfter{15};
    // An address stays known for its account this long after a success.
    static constexpr std::chrono::hours kKnownAddressLifetime{24 * 30};
    static constexpr std::size_t kKnownAddressesPerAccount = 8;
    // Each table drops its stalest entries beyond this size.
    static constexpr std::size_t kMaxEntries = 8192;

    // Whether an attempt may be checked now; a refused attempt is not counted.
    bool Allows(std::string_view account, std::string_view address, Clock::time_point now);
    void Failed(std::string_view account, std::string_view address, Clock::time_point now);
    void Succeeded(std::string_view account, std::string_view address, Clock::time_point now);

private:
    struct Count {
        int failures = 0;
        Clock::time_point last;
        Clock::time_point blockedUntil;
    };
    struct Known {
        std::string address;
        Clock::time_point until;
    };

    static std::string AccountKey(std::string_view account);
    static bool Blocked(std::map<std::string, Count>& table, const std::string& key,
                        Clock::time_point now);
    static void AddFailure(std::map<std::string, Count>& table, const std::string& key, int free,
                           std::chrono::seconds cap, Clock::time_point now);
    bool IsKnown(const std::string& account, std::string_view address, Clock::time_point now);

    std::mutex m_mutex;
    std::map<std::string, Count> m_accounts;
    std::map<std::string, Count> m_addresses;
    std::map<std::string, std::vector<Known>> m_known;
};

} // namespace cofferly
