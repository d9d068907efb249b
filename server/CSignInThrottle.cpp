/*
 * Counts failed sign-ins in two tables, one keyed by the lower-cased account and one by address.
 * Each failure beyond a free allowance becomes a block that doubles up to a cap. Allows refuses
 * while the address is blocked, and while the account is blocked unless that address recently
 * signed in to it. Succeeded clears both counts and remembers the address. Every public method
 * holds m_mutex.
 */
#include "server/CSignInThrottle.h"

#include <algorithm>

namespace cofferly {

namespace {

// Makes room for one more entry: forgotten entries go first, then the stalest.
template <typename Table, typename Stale>
void MakeRoom(Table& table, std::size_t limit, Stale stale) {
    if (table.size() < limit) {
        return;
    }
    // Stale entries go first; then the entry with the oldest last failure is removed until a slot
    // frees, so the caller's insert stays within limit.
    std::erase_if(table, [&](const auto& entry) { return stale(entry.second); });
    while (table.size() >= limit) {
        table.erase(std::min_element(table.begin(), table.end(), [&](const auto& a, const auto& b) {
            return a.second.last < b.second.last;
        }));
    }
}

} // namespace

std::string CSignInThrottle::AccountKey(std::string_view account) {
    // User names compare without letter case, so their counts do too.
    std::string key(account);
    // Only ASCII A to Z are folded.
    std::transform(key.begin(), key.end(), key.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return key;
}

bool CSignInThrottle::Blocked(std::map<std::string, Count>& table, const std::string& key,
                              Clock::time_point now) {
    const auto found = table.find(key);
    if (found == table.end()) {
        return false;
    }
    // An idle entry is erased during the lookup.
    if (now - found->second.last > kForgetAfter) {
        table.erase(found);
        return false;
    }
    return now < found->second.blockedUntil;
}

void CSignInThrottle::AddFailure(std::map<std::string, Count>& table, const std::string& key,
                                 int free, std::chrono::seconds cap, Clock::time_point now) {
    auto found = table.find(key);
    if (found == table.end()) {
        MakeRoom(table, kMaxEntries,
                 [now](const Count& count) { return now - count.last > kForgetAfter; });
        found = table.emplace(key, Count{}).first;
    } else if (now - found->second.last > kForgetAfter) {
        found->second = {};
    }
    Count& count = found->second;
    ++count.failures;
    count.last = now;
    // With free at 3, the fourth failure blocks for kFirstDelay and the fifth for twice that,
    // until cap.
    if (count.failures > free) {
        // Doubling from the first delay; the shift is bounded before it can overflow.
        const int doublings = std::min(count.failures - free - 1, 16);
        count.blockedUntil =
            now + std::min<std::chrono::seconds>(kFirstDelay * (1 << doublings), cap);
    }
}

bool CSignInThrottle::IsKnown(const std::string& account, std::string_view address,
                              Clock::time_point now) {
    const auto found = m_known.find(account);
    if (found == m_known.end()) {
        return false;
    }
    return std::any_of(found->second.begin(), found->second.end(), [&](const Known& known) {
        return known.address == address && now < known.until;
    });
}

bool CSignInThrottle::Allows(std::string_view account, std::string_view address,
                             Clock::time_point now) {
    const std::lock_guard lock(m_mutex);
    const std::string key = AccountKey(account);
    if (Blocked(m_addresses, std::string(address), now)) {
        return false;
    }
    // An account block is waived for an address already known to the account; an address block has
    // no such exception.
    return !Blocked(m_accounts, key, now) || IsKnown(key, address, now);
}

void CSignInThrottle::Failed(std::string_view account, std::string_view address,
                             Clock::time_point now) {
    const std::lock_guard lock(m_mutex);
    AddFailure(m_accounts, AccountKey(account), kFreeAccountFailures, kMaxAccountDelay, now);
    AddFailure(m_addresses, std::string(address), kFreeAddressFailures, kMaxAddressDelay, now);
}

void CSignInThrottle::Succeeded(std::string_view account, std::string_view address,
                                Clock::time_point now) {
    const std::lock_guard lock(m_mutex);
    const std::string key = AccountKey(account);
    m_accounts.erase(key);
    m_addresses.erase(std::string(address));
    // A new account in a full table first drops accounts that have no unexpired address, then, if
    // the table is still full, the entry at its beginning.
    if (m_known.find(key) == m_known.end() && m_known.size() >= kMaxEntries) {
        std::erase_if(m_known, [now](const auto& entry) {
            return std::none_of(entry.second.begin(), entry.second.end(),
                                [now](const Known& known) { return now < known.until; });
        });
        if (m_known.size() >= kMaxEntries) {
            m_known.erase(m_known.begin());
        }
    }
    std::vector<Known>& known = m_known[key];
    // Appending keeps the oldest entry at the front, and the address is stored once with a fresh
    // lifetime.
    std::erase_if(
        known, [&](const Known& entry) { return entry.address == address || now >= entry.until; });
    if (known.size() >= kKnownAddressesPerAccount) {
        known.erase(known.begin());
    }
    known.push_back({std::string(address), now + kKnownAddressLifetime});
}

} // namespace cofferly
