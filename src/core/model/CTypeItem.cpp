/*
 * Reads and sets a type's field names, falling back to default names where the stored name is
 * empty.
 */
#include "core/model/CTypeItem.h"

namespace cofferly {

const std::string& CTypeItem::GetFieldName(std::size_t index) const {
    const std::string& stored = GetField(index);
    return stored.empty() ? DefaultFieldName(index) : stored;
}

void CTypeItem::SetDefaultFieldNames() {
    // Overwrites custom names as well.
    for (std::size_t i = 0; i < kFieldCount; ++i)
        m_fields[i] = DefaultFieldName(i);
}

void CTypeItem::SetFieldNames(const std::vector<std::string>& names) {
    for (std::size_t i = 0; i < kFieldCount; ++i)
        m_fields[i] = i < names.size() ? names[i] : std::string();
}

} // namespace cofferly
