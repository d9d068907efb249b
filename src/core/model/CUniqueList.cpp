/*
 * Keeps items sorted by case-insensitive collation of their names, gives each inserted item an id
 * if it lacks one, and finds items by id, by name, or by position among the non-deleted ones.
 */
#include "core/model/CUniqueList.h"

#include "core/platform/Collation.h"
#include "core/platform/TextCodec.h"

namespace cofferly {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Folding maps each byte to one byte, so differing lengths can never match.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Cp1252LowerByte(static_cast<unsigned char>(a[i])) !=
            Cp1252LowerByte(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

CBaseItem* CUniqueList::Insert(std::unique_ptr<CBaseItem> item) {
    if (!item || !Accepts(*item))
        return nullptr;
    // Items arriving with the null id get a generated one before insertion.
    if (item->GetID().IsNull())
        item->SetID(CUID::Generate());
    const std::string& name = item->GetName();
    auto position = m_items.begin();
    // Stops at the first item not collating below the name, so a new item goes before existing
    // items of equal name.
    while (position != m_items.end() && CollateNoCase((*position)->GetName(), name) < 0)
        ++position;
    ++m_revision;
    return m_items.insert(position, std::move(item))->get();
}

CBaseItem* CUniqueList::Lookup(const CUID& id) const {
    for (const auto& item : m_items) {
        // Deleted items are found too.
        if (item->GetID() == id)
            return item.get();
    }
    return nullptr;
}

CBaseItem* CUniqueList::FindByName(std::string_view name) const {
    for (const auto& item : m_items) {
        if (!item->IsDeleted() && EqualsNoCase(item->GetName(), name))
            return item.get();
    }
    return nullptr;
}

CUID CUniqueList::GetIDAt(std::size_t n) const {
    for (const auto& item : m_items) {
        if (item->IsDeleted())
            continue;
        if (n == 0)
            return item->GetID();
        --n;
    }
    // The null id when fewer than n + 1 items are not deleted.
    return CUID();
}

bool CUniqueList::ContainsID(const CUID& id) const {
    return Lookup(id) != nullptr;
}

} // namespace cofferly
