/*
 * Gives categories a name that copies, packs and unpacks as a zero-terminated string.
 */
#include "core/model/CCategory.h"

#include <cstring>

namespace cofferly {

void CCategory::CopyFrom(const CBaseItem& other) {
    CBaseItem::CopyFrom(other);
    // When the source is not a category, only the base state is copied and this item keeps its own
    // name.
    if (const auto* category = dynamic_cast<const CCategory*>(&other))
        m_name = category->m_name;
}

std::size_t CCategory::PackName(char*& cursor, const char* end) const {
    const std::size_t size = GetPackedNameSize();
    // A name of "Bank" needs 5 bytes, its text plus the zero, and is refused when fewer remain
    // before end.
    if (cursor == nullptr || end == nullptr || end < cursor ||
        static_cast<std::size_t>(end - cursor) < size)
        return 0;
    std::memcpy(cursor, m_name.data(), m_name.size());
    cursor[m_name.size()] = '\0';
    cursor += size;
    return size;
}

bool CCategory::UnpackName(const char*& cursor, const char* end) {
    if (cursor == nullptr || end == nullptr || end <= cursor)
        return false;
    // The search stops at end, so an unterminated name leaves both the name and the cursor
    // unchanged.
    const void* zero = std::memchr(cursor, '\0', static_cast<std::size_t>(end - cursor));
    if (zero == nullptr)
        return false;
    const char* terminator = static_cast<const char*>(zero);
    m_name.assign(cursor, terminator);
    cursor = terminator + 1;
    return true;
}

} // namespace cofferly
