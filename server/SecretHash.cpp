/*
 * Hashes and checks secrets in libsodium's crypto_pwhash string form, and limits how many such
 * computations run at once. HashSecret picks the minimal or interactive cost limits and returns
 * the encoded text. VerifySecret counts every call in a process-wide atomic that SecretChecksRun
 * reads. CHashSlots works as a counting semaphore: a Slot takes one free slot in its constructor,
 * waiting on m_released while none is free, and hands it back in its destructor.
 */
#include "server/SecretHash.h"

#include <sodium.h>

#include <atomic>

namespace cofferly {

namespace {

std::atomic<std::uint64_t> g_secretChecks{0};

} // namespace

std::string HashSecret(std::string_view secret, HashStrength strength) {
    if (sodium_init() < 0) {
        return std::string();
    }
    char hash[crypto_pwhash_STRBYTES] = {};
    const bool minimal = strength == HashStrength::Minimal;
    if (crypto_pwhash_str(hash, secret.data(), secret.size(),
                          minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          minimal ? crypto_pwhash_MEMLIMIT_MIN
                                  : crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        return std::string();
    }
    return std::string(hash);
}

bool VerifySecret(std::string_view hash, std::string_view secret) {
    g_secretChecks.fetch_add(1, std::memory_order_relaxed);
    // The call is counted before these checks, so a malformed hash counts too. A hash of
    // crypto_pwhash_STRBYTES characters or more could not fit, with its terminator, in the buffer
    // size the library works with.
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES || sodium_init() < 0) {
        return false;
    }
    // The library wants a zero-terminated hash.
    const std::string terminated(hash);
    return crypto_pwhash_str_verify(terminated.c_str(), secret.data(), secret.size()) == 0;
}

std::uint64_t SecretChecksRun() {
    return g_secretChecks.load(std::memory_order_relaxed);
}

// A count below 1 becomes 1, so at least one caller can proceed.
CHashSlots::CHashSlots(int slots) : m_free(slots < 1 ? 1 : slots) {}

CHashSlots::Slot::Slot(CHashSlots& owner) : m_owner(owner) {
    std::unique_lock lock(m_owner.m_mutex);
    ++m_owner.m_waiting;
    m_owner.m_released.wait(lock, [this] { return m_owner.m_free > 0; });
    --m_owner.m_waiting;
    --m_owner.m_free;
}

CHashSlots::Slot::~Slot() {
    {
        const std::lock_guard lock(m_owner.m_mutex);
        ++m_owner.m_free;
    }
    m_owner.m_released.notify_one();
}

int CHashSlots::Waiting() const {
    const std::lock_guard lock(m_mutex);
    return m_waiting;
}

} // namespace cofferly
