/*
 * Ends the process with std::_Exit, which runs no destructors or exit handlers, unless a
 * replacement was set, which gets the code instead.
 */
#include "gui/platform/ExitAtOnce.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace cofferly {

namespace {

std::mutex g_exitMutex;
std::function<void(int)> g_exit;

} // namespace

void ExitAtOnce(int code) {
    std::function<void(int)> replacement;
    {
        std::lock_guard lock(g_exitMutex);
        replacement = g_exit;
    }
    if (replacement) {
        replacement(code);
        return;
    }
    // _Exit does not flush stdio, so all streams are flushed first.
    std::fflush(nullptr);
    std::_Exit(code);
}

void SetExitAtOnce(std::function<void(int code)> exit) {
    std::lock_guard lock(g_exitMutex);
    g_exit = std::move(exit);
}

} // namespace cofferly
