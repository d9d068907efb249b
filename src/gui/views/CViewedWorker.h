#pragma once

#include <QObject>

#include <future>
#include <memory>
#include <vector>

namespace cofferly {

class CRecord;
class CSmartTypesMgr;

// The short workers that report a selected record as viewed to the smart lists (which may call
// the server) while the window goes on. Each worker gets the manager and the record when it
// starts; the record stays valid because the view waits for every worker in Wait() before it
// lets go of the vault.
class CViewedWorker : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~CViewedWorker() override;

    void Start(std::shared_ptr<CSmartTypesMgr> manager, CRecord* record);
    // Returns once every started worker has ended; events go on being handled meanwhile, since
    // a worker's service notice waits for this thread.
    void Wait();

signals:
    // On this object's thread, after a worker has ended.
    void Reported();

private:
    std::vector<std::future<void>> m_running;
};

} // namespace cofferly
