#pragma once

#include "core/model/CCategoryItem.h"
#include "core/model/CUniqueList.h"

#include <memory>

namespace cofferly {

// All groups, in name order.
class CCategoryList : public CUniqueList {
public:
    int GetKind() const override { return kKindGroup; }

    static std::unique_ptr<CCategoryItem> CreateItem() { return std::make_unique<CCategoryItem>(); }

    // The group with that id (deleted ones included), null when none.
    CCategoryItem* FindGroup(const CUID& id) const {
        return static_cast<CCategoryItem*>(Lookup(id));
    }

    Iterator<CCategoryItem> begin() const { return Iterator<CCategoryItem>(m_items.begin()); }
    Iterator<CCategoryItem> end() const { return Iterator<CCategoryItem>(m_items.end()); }
};

} // namespace cofferly
