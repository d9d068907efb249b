/*
 * Implements the owning item list. Joins and removals bump the revision, while lookups walk the
 * list in order and return the first match.
 */
#include "core/model/CObjectList.h"

#include <algorithm>

namespace cofferly {

bool CObjectList::Accepts(const CBaseItem& item) const {
    return GetKind() == kKindNone || item.GetKind() == GetKind();
}

CBaseItem* CObjectList::Add(std::unique_ptr<CBaseItem> item) {
    if (!item || !Accepts(*item))
        return nullptr;
    m_items.push_back(std::move(item));
    // The revision changes only when membership changes; MarkDeleted leaves it alone because the
    // item stays in the list.
    ++m_revision;
    return m_items.back().get();
}

void CObjectList::Remove(const CBaseItem* item) {
    if (item == nullptr)
        return;
    // Matches by address, so an equal item held elsewhere is never removed.
    const auto it = std::find_if(m_items.begin(), m_items.end(),
                                 [item](const auto& owned) { return owned.get() == item; });
    if (it != m_items.end()) {
        m_items.erase(it);
        ++m_revision;
    }
}

void CObjectList::MarkDeleted(CBaseItem* item) {
    if (item == nullptr)
        return;
    item->SetDeleted(true);
    item->SetModified(true);
}

CBaseItem* CObjectList::FindByKey(const CUID& key) const {
    // A null key never matches, not even an item whose own key is null.
    if (key.IsNull())
        return nullptr;
    for (const auto& item : m_items) {
        if (item->GetKey() == key)
            return item.get();
    }
    return nullptr;
}

CBaseItem* CObjectList::FindByID(const CUID& id) const {
    if (id.IsNull())
        return nullptr;
    for (const auto& item : m_items) {
        if (item->GetID() == id)
            return item.get();
    }
    return nullptr;
}

bool CObjectList::Contains(const CBaseItem* item) const {
    // Compares addresses, not ids or keys.
    return item != nullptr &&
           std::any_of(m_items.begin(), m_items.end(),
                       [item](const auto& owned) { return owned.get() == item; });
}

} // namespace cofferly
