/*
 * Tests CNamedMutex, a named lock shared between objects, threads and processes, kept as a file
 * called <name>.lock in a given folder. Each test gets a fresh ScopedTempDir as that folder, so
 * lock files from different tests never meet. The lock is checked through the mutex's own Lock and
 * Unlock calls and through separate flock probes on the same file. Covered cases are timeouts,
 * Unlock by a non-holder, release on destruction, name sanitising, bad timeouts and folders, and
 * exclusion of a forked process.
 */
#include "core/platform/CNamedMutex.h"

#include "core/platform/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cofferly {
namespace {

using namespace std::chrono_literals;
using testing::ScopedEnv;
using testing::ScopedTempDir;

class CNamedMutexTest : public ::testing::Test {
protected:
    // True when a separate open of the lock file can take the lock right now.
    bool FileLockIsFree(const std::filesystem::path& lockFile) {
        // A separate open gets its own open file description, so this flock competes with the
        // mutex's lock instead of sharing it, and LOCK_NB makes the probe answer at once.
        const int descriptor = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_GE(descriptor, 0);
        const bool free = flock(descriptor, LOCK_EX | LOCK_NB) == 0;
        // Closing drops the probe's own lock if it got one, so the probe never leaves the file
        // held.
        close(descriptor);
        return free;
    }

    ScopedTempDir m_temp;
};

TEST_F(CNamedMutexTest, SecondTakerTimesOutWhileHeldAndSucceedsAfterRelease) {
    CNamedMutex first("CofferlyDatabaseMutex", m_temp.Path());
    CNamedMutex second("CofferlyDatabaseMutex", m_temp.Path());
    EXPECT_EQ(first.LockFile(), m_temp.Path() / "CofferlyDatabaseMutex.lock");

    // A zero timeout is a single try, which succeeds here because nothing else holds the file.
    ASSERT_TRUE(first.Lock(0ms));
    EXPECT_FALSE(FileLockIsFree(first.LockFile()));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(second.Lock(150ms));
    const auto waited = std::chrono::steady_clock::now() - start;
    // The wait must last at least the full timeout but end well before 5 s, so Lock(150ms) neither
    // gives up early nor hangs.
    EXPECT_GE(waited, 150ms);
    EXPECT_LT(waited, 5s);

    second.Unlock(); // not the holder: must not release the lock of `first`
    // This failed try shows that first still holds the lock after second's Unlock.
    EXPECT_FALSE(second.Lock(0ms));

    first.Unlock();
    EXPECT_TRUE(FileLockIsFree(first.LockFile()));
    EXPECT_TRUE(second.Lock(0ms));
}

// The vault load takes this mutex; a stale runtime folder from sudo or ssh must not make every
// load fail.
TEST_F(CNamedMutexTest, DefaultFolderWorksWhenTheRuntimeFolderIsMissing) {
    // XDG_RUNTIME_DIR names a folder that does not exist, yet the constructor without a folder
    // must still give a lock file that can be taken.
    ScopedEnv runtime("XDG_RUNTIME_DIR", (m_temp.Path() / "gone").c_str());
    CNamedMutex mutex("CofferlyTestMutexWithoutRuntimeDir");
    ASSERT_TRUE(mutex.Lock(0ms));
    EXPECT_TRUE(std::filesystem::exists(mutex.LockFile()));
    mutex.Unlock();
}

TEST_F(CNamedMutexTest, DestructionReleasesAndAWaitingThreadGetsIt) {
    auto holder = std::make_unique<CNamedMutex>("vault", m_temp.Path());
    ASSERT_TRUE(holder->Lock(0ms));
    std::atomic<bool> obtained{false};
    // The waiter has its own CNamedMutex object, so exclusion must hold between objects in one
    // process, not only between processes.
    std::thread waiter([this, &obtained] {
        CNamedMutex mine("vault", m_temp.Path());
        obtained = mine.Lock(5s);
    });
    // This gives the waiter time to start blocking on the held lock before checking that it has
    // not got it.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(obtained);
    // Destroying the holder without calling Unlock must release the lock, waking the waiter well
    // inside its 5 s timeout.
    holder.reset();
    waiter.join();
    EXPECT_TRUE(obtained);
    EXPECT_TRUE(FileLockIsFree(m_temp.Path() / "vault.lock"));
}

TEST_F(CNamedMutexTest, NamesBecomePlainFileNamesAndOddTimeoutsAndDirectoriesFail) {
    CNamedMutex odd("../a/b c", m_temp.Path());
    // Each '.', '/' and ' ' in "../a/b c" becomes '_', giving "___a_b_c", so the name cannot leave
    // the folder.
    EXPECT_EQ(odd.LockFile(), m_temp.Path() / "___a_b_c.lock");
    EXPECT_TRUE(odd.Lock(0ms));

    CNamedMutex other("../a/b c", m_temp.Path());
    // Negative timeouts, including the smallest duration, must fail instead of being treated as a
    // wait.
    EXPECT_FALSE(other.Lock(-5ms));
    EXPECT_FALSE(other.Lock(std::chrono::milliseconds::min()));
    odd.Unlock();
    // The largest duration is accepted, and because odd has released the lock it is taken at once.
    EXPECT_TRUE(other.Lock(std::chrono::milliseconds::max()));

    // With a folder that does not exist, Lock fails after its timeout, and the Unlock that
    // follows, with nothing held, must not crash.
    CNamedMutex lost("vault", m_temp.Path() / "missing");
    EXPECT_FALSE(lost.Lock(20ms));
    lost.Unlock();
}

TEST_F(CNamedMutexTest, ExcludesAnotherProcessUntilThatProcessDies) {
    // Two pipes running in opposite directions let the parent wait until the child holds the lock,
    // and then tell the child when to exit.
    int toParent[2];
    int toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CNamedMutex mutex("shared", m_temp.Path());
        // The child sends its result as one byte, and exit code 2 marks a pipe failure for the
        // parent's WEXITSTATUS check.
        const char taken = mutex.Lock(1s) ? 'y' : 'n';
        char ignored = 0;
        // The blocking read keeps the child here, still holding the lock, until the parent sends
        // its byte.
        if (write(toParent[1], &taken, 1) != 1 || read(toChild[0], &ignored, 1) < 0) {
            _exit(2);
        }
        _exit(0); // dies holding the lock
    }
    char taken = 0;
    ASSERT_EQ(read(toParent[0], &taken, 1), 1);
    ASSERT_EQ(taken, 'y');

    CNamedMutex mutex("shared", m_temp.Path());
    // While the child is alive and holds the lock, a separate object in this process cannot take
    // it within 100 ms.
    EXPECT_FALSE(mutex.Lock(100ms));

    const char go = 'x';
    ASSERT_EQ(write(toChild[1], &go, 1), 1);
    int status = 0;
    // Reaping the child means its descriptors are closed and its flock released, and only then is
    // Lock(1s) expected to succeed.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(mutex.Lock(1s));
    for (int descriptor : {toParent[0], toParent[1], toChild[0], toChild[1]}) {
        close(descriptor);
    }
}

} // namespace
} // namespace cofferly
