/*
 * Implements a named lock shared across processes in two stages. Threads of this process first
 * claim the per-name Shared record under its std::mutex, and only the claimant then polls for an
 * exclusive flock on the lock file. SharedFor gives every object with the same lock-file path the
 * same record while any of them lives. Lock sets holder before taking the file lock and clears it
 * again if that fails. Unlock releases the flock, closes the descriptor and wakes one waiter. One
 * deadline bounds both stages.
 */
#include "core/platform/CNamedMutex.h"

#include "core/platform/XdgPaths.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace cofferly {

// flock excludes open file descriptions, not threads, so the threads of this process
// first agree among themselves on who may hold the file lock.
struct CNamedMutex::Shared {
    std::mutex mutex;
    std::condition_variable released;
    // The object that holds the lock, or has claimed it and is still polling for the file; nullptr
    // when free.
    const CNamedMutex* holder = nullptr;
    // The descriptor holding the flock while the lock is held, -1 otherwise. Unlock checks it, so
    // a claim still polling for the file is not released there.
    int descriptor = -1;
};

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(10);
constexpr auto kNoWait = std::chrono::milliseconds(0);
constexpr auto kLongestWait = std::chrono::milliseconds(std::chrono::hours(24 * 365));

std::string FileNameFor(const std::string& name) {
    std::string fileName;
    for (const char c : name) {
        // Anything other than ASCII letters, digits, '-' and '_' becomes '_', so the name cannot
        // point into another directory. As a result, "a.b" and "a_b" share one file.
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_';
        fileName += plain ? c : '_';
    }
    return fileName + ".lock";
}

std::shared_ptr<CNamedMutex::Shared> SharedFor(const std::filesystem::path& lockFile) {
    static std::mutex registryMutex;
    static std::map<std::filesystem::path, std::weak_ptr<CNamedMutex::Shared>> registry;
    std::lock_guard lock(registryMutex);
    // The map keeps only weak pointers, so a record lives while some object holds it, and an
    // expired entry gets a fresh record. Entries are never erased from the map.
    std::weak_ptr<CNamedMutex::Shared>& entry = registry[lockFile];
    std::shared_ptr<CNamedMutex::Shared> shared = entry.lock();
    if (!shared) {
        shared = std::make_shared<CNamedMutex::Shared>();
        entry = shared;
    }
    return shared;
}

// Polls for the file lock until the deadline; returns the locked descriptor or -1.
int LockFileUntil(const std::filesystem::path& lockFile,
                  std::chrono::steady_clock::time_point deadline) {
    // O_NOFOLLOW refuses a symbolic link in the lock file's place. The file is created with mode
    // 0600 and is left in place after unlocking.
    const int descriptor = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        return -1;
    }
    while (true) {
        if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            return descriptor;
        }
        const int error = errno;
        const auto now = std::chrono::steady_clock::now();
        // EWOULDBLOCK means another process holds the lock and EINTR means the call was
        // interrupted; both are retried until the deadline. Any other error gives up at once.
        if ((error != EWOULDBLOCK && error != EINTR) || now >= deadline) {
            close(descriptor);
            return -1;
        }
        // Sleeps no later than the deadline, so a short timeout is not overshot by a full poll
        // interval.
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(kPollInterval, deadline - now));
    }
}

} // namespace

CNamedMutex::CNamedMutex(std::string name) : CNamedMutex(std::move(name), RuntimeDir()) {}

// An empty directory leaves m_lockFile empty, and Lock then always returns false.
CNamedMutex::CNamedMutex(std::string name, const std::filesystem::path& directory)
    : m_lockFile(directory.empty() ? std::filesystem::path() : directory / FileNameFor(name)),
      m_shared(SharedFor(m_lockFile)) {}

CNamedMutex::~CNamedMutex() {
    Unlock();
}

bool CNamedMutex::Lock(std::chrono::milliseconds timeout) {
    if (m_lockFile.empty()) {
        return false;
    }
    // Bounded so that an "endless" timeout cannot overflow the clock arithmetic.
    const auto bounded = std::clamp<std::chrono::milliseconds>(timeout, kNoWait, kLongestWait);
    const auto deadline = std::chrono::steady_clock::now() + bounded;
    {
        std::unique_lock lock(m_shared->mutex);
        // Returns false when the deadline passes while another object still holds the claim; a
        // zero timeout checks once.
        if (!m_shared->released.wait_until(lock, deadline,
                                           [this] { return m_shared->holder == nullptr; })) {
            return false;
        }
        m_shared->holder = this;
    }
    // The file is polled without the mutex held, so other threads can wait on the condition in the
    // meantime.
    const int descriptor = LockFileUntil(m_lockFile, deadline);
    std::lock_guard lock(m_shared->mutex);
    if (descriptor < 0) {
        // Dropping the claim and notifying lets the next waiting thread try.
        m_shared->holder = nullptr;
        m_shared->released.notify_one();
        return false;
    }
    m_shared->descriptor = descriptor;
    return true;
}

void CNamedMutex::Unlock() {
    std::lock_guard lock(m_shared->mutex);
    if (m_shared->holder != this || m_shared->descriptor < 0) {
        return;
    }
    flock(m_shared->descriptor, LOCK_UN);
    close(m_shared->descriptor);
    m_shared->descriptor = -1;
    m_shared->holder = nullptr;
    m_shared->released.notify_one();
}

} // namespace cofferly
