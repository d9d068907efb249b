#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace cofferly::fuzz {

// Splits one fuzzer input into the parameters of an API: leading bytes become small choices,
// the rest is the text under test.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : m_rest(reinterpret_cast<const char*>(data), size) {}

    // The next byte, or 0 once the input is used up.
    std::uint8_t TakeByte() {
        if (m_rest.empty()) {
            return 0;
        }
        const auto byte = static_cast<std::uint8_t>(m_rest.front());
        m_rest.remove_prefix(1);
        return byte;
    }

    // Up to count bytes.
    std::string_view Take(std::size_t count) {
        const std::string_view part = m_rest.substr(0, count);
        m_rest.remove_prefix(part.size());
        return part;
    }

    std::string_view Rest() const { return m_rest; }

private:
    std::string_view m_rest;
};

// A broken promise of the API under test: reported like a crash so the fuzzer keeps the input.
[[noreturn]] inline void ContractBroken(const char* what) {
    std::fprintf(stderr, "contract broken: %s\n", what);
    std::abort();
}

inline void Require(bool condition, const char* what) {
    if (!condition) {
        ContractBroken(what);
    }
}

} // namespace cofferly::fuzz
