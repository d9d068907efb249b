#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace cofferly {

// Passwords and the company key are kept only as libsodium Argon2id hashes.
// Minimal strength exists for tests, which hash many secrets.
enum class HashStrength { Interactive, Minimal };

// The encoded hash, or an empty text when hashing failed (out of memory).
std::string HashSecret(std::string_view secret, HashStrength strength);
bool VerifySecret(std::string_view hash, std::string_view secret);
// How many verifications ran in this process; sign-in costs are counted by it.
std::uint64_t SecretChecksRun();

// Bounds how many Argon2id computations run at once: each takes tens of
// megabytes and a noticeable fraction of a second, so a burst of sign-ins
// waits here instead of exhausting memory and every core.
class CHashSlots {
public:
    explicit CHashSlots(int slots);

    // Holds one slot for its lifetime.
    class Slot {
    public:
        explicit Slot(CHashSlots& owner);
        ~Slot();
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

    private:
        CHashSlots& m_owner;
    };

    // Callers waiting for a slot right now.
    int Waiting() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    int m_free;
    int m_waiting = 0;
};

} // namespace cofferly
