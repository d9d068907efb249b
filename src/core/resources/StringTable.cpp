#include "core/resources/StringTable.h"

#include <string_view>
#include <unordered_map>

namespace cofferly {

namespace {

struct StringEntry {
    unsigned id;
    std::string_view text;
};

// One entry per resource number, in ascending order.
constexpr StringEntry kStrings[] = {
    {211, "Operation failed. Please reload the database first."},
    {2101, "Field 1"},
    {2102, "Field 2"},
    {2103, "Field 3"},
    {2104, "Field 4"},
    {2105, "Field 5"},
    {2106, "Field 6"},
    {2107, "Field 7"},
    {2108, "Field 8"},
    {2109, "Field 9"},
    {2110, "Date Mod"},
    {2111, "Unfiled"},
};

// Built once so callers can hold references for the life of the process.
const std::unordered_map<unsigned, std::string>& Table() {
    static const std::unordered_map<unsigned, std::string> table = [] {
        std::unordered_map<unsigned, std::string> map;
        for (const StringEntry& entry : kStrings)
            map.emplace(entry.id, std::string(entry.text));
        return map;
    }();
    return table;
}

} // namespace

const std::string& LoadString(unsigned id) {
    static const std::string empty;
    const auto& table = Table();
    const auto it = table.find(id);
    return it == table.end() ? empty : it->second;
}

} // namespace cofferly
