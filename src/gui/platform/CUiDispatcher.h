#pragma once

#include "core/platform/IUiDispatch.h"

namespace cofferly {

// Runs work on the thread of the application object with a blocking queued call. The
// user-interface thread must never wait for a worker that dispatches (it would wait for itself);
// it keeps its event loop running instead, as the busy window does.
class CUiDispatcher : public IUiDispatch {
public:
    void RunAndWait(const std::function<void()>& task) override;

    // The process-wide dispatcher.
    static CUiDispatcher& Instance();
};

} // namespace cofferly
