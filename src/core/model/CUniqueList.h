#pragma once

#include "core/model/CObjectList.h"

#include <string_view>

namespace cofferly {

// A list kept in name order in which every item has a non-null id; the base of the types and
// groups lists.
class CUniqueList : public CObjectList {
public:
    // Gives a null-id item a fresh id, then places it before the first item whose name sorts at
    // or after its own (case-insensitive locale collation). Returns the item, or null when it was
    // refused (null or of another kind).
    CBaseItem* Insert(std::unique_ptr<CBaseItem> item);
    // The first item whose id equals id (no null check).
    CBaseItem* Lookup(const CUID& id) const;
    // The first item not deleted whose name equals name, ignoring letter case.
    CBaseItem* FindByName(std::string_view name) const;
    // The id of the n-th item not deleted (from 0), the null id when there are fewer.
    CUID GetIDAt(std::size_t n) const;
    bool ContainsID(const CUID& id) const;
};

// Whether two Windows-1252 texts are equal apart from letter case.
bool EqualsNoCase(std::string_view a, std::string_view b);

} // namespace cofferly
