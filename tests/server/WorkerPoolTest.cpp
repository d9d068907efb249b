#include "server/CWorkerPool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace cofferly {
namespace {

// Jobs that wait until released, as connections wait for their clients.
class Gate {
public:
    void Pass() {
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
        --m_waiting;
        ++m_passed;
        m_changed.notify_all();
    }
    void Open() {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Waits (at most ten seconds) until count jobs wait at the gate.
    bool WaitForWaiting(int count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10),
                                  [&] { return m_waiting == count; });
    }
    bool WaitForPassed(int count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10),
                                  [&] { return m_passed == count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    int m_waiting = 0;
    int m_passed = 0;
};

TEST(WorkerPoolTest, WaitingJobsDoNotHoldBackTheOthers) {
    CWorkerPool pool(8);
    Gate gate;
    for (int i = 0; i < 6; ++i) {
        pool.enqueue([&gate] { gate.Pass(); });
    }
    ASSERT_TRUE(gate.WaitForWaiting(6));
    std::mutex mutex;
    std::condition_variable done;
    bool ran = false;
    pool.enqueue([&] {
        const std::lock_guard lock(mutex);
        ran = true;
        done.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(done.wait_for(lock, std::chrono::seconds(10), [&] { return ran; }));
    }
    gate.Open();
    EXPECT_TRUE(gate.WaitForPassed(6));
    pool.shutdown();
}

TEST(WorkerPoolTest, QueuesBeyondItsLimitAndRunsEveryJobBeforeShuttingDown) {
    CWorkerPool pool(2);
    Gate gate;
    for (int i = 0; i < 5; ++i) {
        pool.enqueue([&gate] { gate.Pass(); });
    }
    ASSERT_TRUE(gate.WaitForWaiting(2));
    EXPECT_EQ(pool.WorkerCount(), 2u);
    gate.Open();
    pool.shutdown();
    EXPECT_TRUE(gate.WaitForPassed(5));
    // Nothing runs once the pool is shut down.
    bool ran = false;
    pool.enqueue([&ran] { ran = true; });
    EXPECT_FALSE(ran);
}

TEST(WorkerPoolTest, ReusesAnIdleWorker) {
    CWorkerPool pool(8);
    Gate gate;
    gate.Open();
    for (int i = 1; i <= 20; ++i) {
        pool.enqueue([&gate] { gate.Pass(); });
        ASSERT_TRUE(gate.WaitForPassed(i));
    }
    // A worker counts itself idle only once it waits again, so a job may now and then find
    // none idle and start one more; the pool must not grow with every job.
    EXPECT_LE(pool.WorkerCount(), 4u);
    pool.shutdown();
}

} // namespace
} // namespace cofferly
