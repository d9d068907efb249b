#pragma once

#include <functional>

namespace cofferly {

// Carries work from a worker over to the user-interface thread.
class IUiDispatch {
public:
    virtual ~IUiDispatch() = default;
    // Runs task on the user-interface thread and returns once it has run; called on that thread
    // itself it runs the task directly (waiting for itself would never end).
    virtual void RunAndWait(const std::function<void()>& task) = 0;
};

} // namespace cofferly
