#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace cofferly {

// A lock shared by every process of the user on this machine under one name: an exclusive
// flock on a file named after it in the user's runtime directory. The system drops the
// lock when the holding process dies, so a crash never leaves it taken. Within the process
// all objects of one name share one lock, whichever thread asks.
class CNamedMutex {
public:
    explicit CNamedMutex(std::string name);
    // Takes the lock file from `directory` instead of the runtime directory.
    CNamedMutex(std::string name, const std::filesystem::path& directory);
    ~CNamedMutex();

    CNamedMutex(const CNamedMutex&) = delete;
    CNamedMutex& operator=(const CNamedMutex&) = delete;

    // Waits at most `timeout` for the lock; false when it stayed taken or the lock file
    // could not be opened. Taking it again through the same object before Unlock waits
    // like any other taker.
    bool Lock(std::chrono::milliseconds timeout);
    // Releases the lock when this object holds it; otherwise does nothing.
    void Unlock();

    const std::filesystem::path& LockFile() const { return m_lockFile; }

    struct Shared;

private:
    std::filesystem::path m_lockFile;
    std::shared_ptr<Shared> m_shared;
};

} // namespace cofferly
