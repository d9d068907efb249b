/*
 * Runs each report of a viewed record on its own std::async thread and keeps its future, so Wait()
 * can join them all while this thread keeps handling queued events. The destructor waits too,
 * since every worker captures this and posts Reported to it.
 */
#include "gui/views/CViewedWorker.h"

#include "core/search/CSmartTypesMgr.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <chrono>

namespace cofferly {

CViewedWorker::~CViewedWorker() {
    Wait();
}

void CViewedWorker::Start(std::shared_ptr<CSmartTypesMgr> manager, CRecord* record) {
    // A zero-length wait never blocks; it only drops the futures whose work has already ended, so
    // the list holds only running workers.
    std::erase_if(m_running, [](const std::future<void>& worker) {
        return worker.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    m_running.push_back(
        std::async(std::launch::async, [this, manager = std::move(manager), record] {
            manager->RecordViewed(record);
            QMetaObject::invokeMethod(this, &CViewedWorker::Reported, Qt::QueuedConnection);
        }));
}

void CViewedWorker::Wait() {
    for (std::future<void>& worker : m_running) {
        // Polls in 5 ms slices and pumps events between them, because a plain blocking wait could
        // stall a worker that needs this thread.
        while (worker.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    m_running.clear();
}

} // namespace cofferly
