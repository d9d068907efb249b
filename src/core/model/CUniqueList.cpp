#include "core/model/CUniqueList.h"

#include "core/platform/Collation.h"

namespace cofferly {

namespace {

// Lower-case partner of a Windows-1252 letter (ASCII, the Latin-1 range and the four letters
// with upper and lower forms in 0x8A..0x9F); other bytes map to themselves.
unsigned char FoldCase(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<unsigned char>(c + 32);
    switch (c) {
    case 0x8A: // S caron
    case 0x8C: // OE
    case 0x8E: // Z caron
        return static_cast<unsigned char>(c + 0x10);
    case 0x9F: // Y diaeresis
        return 0xFF;
    default:
        return c;
    }
}

} // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(static_cast<unsigned char>(a[i])) !=
            FoldCase(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

CBaseItem* CUniqueList::Insert(std::unique_ptr<CBaseItem> item) {
    if (!item || !Accepts(*item))
        return nullptr;
    if (item->GetID().IsNull())
        item->SetID(CUID::Generate());
    const std::string& name = item->GetName();
    auto position = m_items.begin();
    while (position != m_items.end() && CollateNoCase((*position)->GetName(), name) < 0)
        ++position;
    return m_items.insert(position, std::move(item))->get();
}

CBaseItem* CUniqueList::Lookup(const CUID& id) const {
    for (const auto& item : m_items) {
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
    return CUID();
}

bool CUniqueList::ContainsID(const CUID& id) const {
    return Lookup(id) != nullptr;
}

} // namespace cofferly
