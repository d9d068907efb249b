#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cofferly {

// One change notice for the external listener program.
struct NotifyEntry {
    std::uint16_t code = 0;
    std::uint16_t detail = 0;
    std::int64_t parameter = 0;

    // The message's first argument: detail in the high 16 bits, code in the low 16 bits.
    std::uint32_t PackedCodeAndDetail() const {
        return static_cast<std::uint32_t>(detail) << 16 | code;
    }
};

// The change notices a command collects while it changes records, forwarded in order when the
// command is done.
class CNotifyProviderList {
public:
    void Add(std::uint16_t code, std::uint16_t detail, std::int64_t parameter) {
        m_entries.push_back({code, detail, parameter});
    }
    void RemoveAll() { m_entries.clear(); }
    std::size_t GetCount() const { return m_entries.size(); }
    bool IsEmpty() const { return m_entries.empty(); }

    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

private:
    std::vector<NotifyEntry> m_entries;
};

} // namespace cofferly
