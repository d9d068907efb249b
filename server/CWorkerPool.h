#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace cofferly {

// The HTTPS server's connection workers. A connection holds its worker from the TLS handshake to
// its last request, idle time included, so a fixed handful of workers lets a few silent
// connections stall every other client. This pool hands each connection an idle worker, starts a
// new one when none is idle, and only queues connections once maxWorkers are busy.
class CWorkerPool : public httplib::TaskQueue {
public:
    explicit CWorkerPool(std::size_t maxWorkers) : m_maxWorkers(maxWorkers) {}
    ~CWorkerPool() override;
    CWorkerPool(const CWorkerPool&) = delete;
    CWorkerPool& operator=(const CWorkerPool&) = delete;

    void enqueue(std::function<void()> job) override;
    // Runs the queued jobs to the end, then joins every worker; later jobs are dropped.
    void shutdown() override;

    std::size_t WorkerCount() const;

private:
    void Work();

    const std::size_t m_maxWorkers;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_workers;
    std::size_t m_idle = 0;
    bool m_stopping = false;
};

} // namespace cofferly
