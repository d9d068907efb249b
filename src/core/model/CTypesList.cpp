/*
 * Looks up types by id and supplies their names, field names and masks, falling back to a string
 * resource, default field names or 0 when no type has the id.
 */
#include "core/model/CTypesList.h"

#include "core/resources/StringTable.h"

namespace cofferly {

namespace {
constexpr unsigned kUnfiledString = 2111;
} // namespace

const std::string& CTypesList::GetTypeName(const CUID& id) const {
    // FindType also finds deleted types, so a deleted type still gives its own name.
    const CTypeItem* type = FindType(id);
    return type != nullptr ? type->GetName() : LoadString(kUnfiledString);
}

const std::string& CTypesList::GetTypeFieldName(const CUID& id, std::size_t index) const {
    const CTypeItem* type = FindType(id);
    return type != nullptr ? type->GetFieldName(index) : DefaultFieldName(index);
}

void CTypesList::GetTypeFieldNames(const CUID& id, std::vector<std::string>& names) const {
    names.clear();
    // Each index does its own FindType; names ends with exactly kFieldCount entries.
    for (std::size_t i = 0; i < CBaseItem::kFieldCount; ++i)
        names.push_back(GetTypeFieldName(id, i));
}

std::uint16_t CTypesList::GetTypeMasks(const CUID& id) const {
    const CTypeItem* type = FindType(id);
    return type != nullptr ? type->GetMasks() : 0;
}

} // namespace cofferly
