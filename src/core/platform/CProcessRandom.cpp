/*
 * Keeps one mt19937 for the whole process in a function-local static. A mutex guards seeding and
 * every draw, so concurrent callers take distinct outputs from one stream.
 */
#include "core/platform/CProcessRandom.h"

#include "core/platform/TickCount.h"

#include <mutex>
#include <random>

namespace cofferly {

namespace {

struct GeneratorState {
    std::mutex mutex;
    std::mt19937 generator;
    bool seeded = false;
};

GeneratorState& State() {
    static GeneratorState state;
    return state;
}

} // namespace

void CProcessRandom::Seed(std::uint32_t seed) {
    GeneratorState& state = State();
    std::lock_guard lock(state.mutex);
    state.generator.seed(seed);
    state.seeded = true;
}

bool CProcessRandom::IsSeeded() {
    GeneratorState& state = State();
    std::lock_guard lock(state.mutex);
    return state.seeded;
}

std::uint32_t CProcessRandom::Next() {
    GeneratorState& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.seeded) {
        // A draw before any Seed call seeds from the tick count, and a later Seed restarts the
        // stream.
        state.generator.seed(GetTickCount());
        state.seeded = true;
    }
    return static_cast<std::uint32_t>(state.generator());
}

} // namespace cofferly
