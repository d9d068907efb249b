/*
 * Grows a thread pool on demand for the HTTPS library's task queue. enqueue adds a job under
 * m_mutex and starts a thread when queued jobs outnumber idle workers, up to m_maxWorkers. Each
 * thread runs Work, taking jobs until shutdown sets m_stopping.
 */
#include "server/CWorkerPool.h"

namespace cofferly {

CWorkerPool::~CWorkerPool() {
    shutdown();
}

void CWorkerPool::enqueue(std::function<void()> job) {
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopping) {
            return;
        }
        m_jobs.push_back(std::move(job));
        // With two jobs queued and one idle worker, a second thread starts; once m_maxWorkers
        // exist, jobs only wait in m_jobs.
        if (m_jobs.size() > m_idle && m_workers.size() < m_maxWorkers) {
            m_workers.emplace_back([this] { Work(); });
        }
    }
    m_wake.notify_one();
}

void CWorkerPool::shutdown() {
    std::vector<std::thread> workers;
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        workers.swap(m_workers);
    }
    m_wake.notify_all();
    for (std::thread& worker : workers) {
        worker.join();
    }
}

std::size_t CWorkerPool::WorkerCount() const {
    const std::lock_guard lock(m_mutex);
    return m_workers.size();
}

void CWorkerPool::Work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idle;
        m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        --m_idle;
        // The queue is empty here only when m_stopping is set, so every job queued before shutdown
        // still runs before a worker exits.
        if (m_jobs.empty()) {
            return;
        }
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

} // namespace cofferly
