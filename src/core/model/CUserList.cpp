/*
 * Owns users in a vector of unique pointers, kept ordered by InsertSorted and searched linearly by
 * name or id.
 */
#include "core/model/CUserList.h"

#include "core/model/CUniqueList.h"
#include "core/platform/Collation.h"

#include <algorithm>

namespace cofferly {

CUserItem* CUserList::InsertSorted(std::unique_ptr<CUserItem> user) {
    if (!user) {
        return nullptr;
    }
    const std::string& name = user->GetUserName();
    // The new user goes before any existing user with an equal name. With "Bob" and "Dave" listed,
    // "carl" lands between them at position 1.
    auto at = std::find_if(m_users.begin(), m_users.end(), [&name](const auto& other) {
        return CollateNoCase(other->GetUserName(), name) >= 0;
    });
    // The returned pointer stays valid when the vector grows, since only the owning pointers move;
    // it lasts until DeleteAll.
    return m_users.insert(at, std::move(user))->get();
}

CUserItem* CUserList::FindByName(std::string_view name) const {
    auto it = std::find_if(m_users.begin(), m_users.end(), [name](const auto& user) {
        return EqualsNoCase(user->GetUserName(), name);
    });
    return it == m_users.end() ? nullptr : it->get();
}

CUserItem* CUserList::FindByUserID(std::string_view userID) const {
    auto it = std::find_if(m_users.begin(), m_users.end(),
                           [userID](const auto& user) { return user->GetUserID() == userID; });
    return it == m_users.end() ? nullptr : it->get();
}

CUserItem* CUserList::GetAt(std::size_t index) const {
    return index < m_users.size() ? m_users[index].get() : nullptr;
}

} // namespace cofferly
