#pragma once

#include "core/password/IRandomSource.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace cofferly::test {

// A reproducible source that keeps the plain draw rules (low byte, modulo n).
class CSeededSource : public IRandomSource {
public:
    explicit CSeededSource(std::uint32_t seed) : m_engine(seed) {}
    std::uint32_t Next() override { return m_engine(); }

private:
    std::mt19937 m_engine;
};

// Replays a fixed list of outputs, then repeats the last one for ever.
class CScriptedSource : public IRandomSource {
public:
    explicit CScriptedSource(std::vector<std::uint32_t> values) : m_values(std::move(values)) {}
    std::uint32_t Next() override {
        const std::uint32_t value = m_values[std::min(m_next, m_values.size() - 1)];
        ++m_next;
        return value;
    }

private:
    std::vector<std::uint32_t> m_values;
    std::size_t m_next = 0;
};

// A broken source whose index draws ignore the bound it is given.
class COutOfRangeSource : public IRandomSource {
public:
    std::uint32_t Next() override { return 0xFFFFFFFFu; }
    std::uint32_t Below(std::uint32_t n) override { return n + 7; }
};

} // namespace cofferly::test
