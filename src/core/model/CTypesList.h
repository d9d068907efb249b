#pragma once

#include "core/model/CTypeItem.h"
#include "core/model/CUniqueList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cofferly {

// All record types, in name order.
class CTypesList : public CUniqueList {
public:
    int GetKind() const override { return kKindType; }

    static std::unique_ptr<CTypeItem> CreateItem() { return std::make_unique<CTypeItem>(); }

    // The type with that id (deleted ones included), null when none.
    CTypeItem* FindType(const CUID& id) const { return static_cast<CTypeItem*>(Lookup(id)); }
    // The type's name, or "Unfiled" when no type has that id.
    const std::string& GetTypeName(const CUID& id) const;
    // The type's displayed name of field index, or the default name when the type is missing.
    const std::string& GetTypeFieldName(const CUID& id, std::size_t index) const;
    // The ten displayed field names of the type, replacing names.
    void GetTypeFieldNames(const CUID& id, std::vector<std::string>& names) const;
    // The type's masks, 0 when the type is missing.
    std::uint16_t GetTypeMasks(const CUID& id) const;

    Iterator<CTypeItem> begin() const { return Iterator<CTypeItem>(m_items.begin()); }
    Iterator<CTypeItem> end() const { return Iterator<CTypeItem>(m_items.end()); }
};

} // namespace cofferly
