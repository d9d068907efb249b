/*
 * Runs a task on the application object's thread: directly when already there or when no
 * application exists, else through a blocking queued call.
 */
#include "gui/platform/CUiDispatcher.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace cofferly {

void CUiDispatcher::RunAndWait(const std::function<void()>& task) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread()) {
        task();
        return;
    }
    // The task is captured by reference because the call blocks until it has run.
    QMetaObject::invokeMethod(
        app, [&task] { task(); }, Qt::BlockingQueuedConnection);
}

CUiDispatcher& CUiDispatcher::Instance() {
    static CUiDispatcher dispatcher;
    return dispatcher;
}

} // namespace cofferly
