#pragma once

#include "core/model/CUserItem.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace cofferly {

// The company's users, owned by the list and kept in user-name order (case-insensitive locale
// collation).
class CUserList {
public:
    CUserList() = default;
    CUserList(const CUserList&) = delete;
    CUserList& operator=(const CUserList&) = delete;

    // Inserts before the first user whose name sorts at or after the new user's name and returns
    // the inserted user; a null user is ignored and gives null.
    CUserItem* InsertSorted(std::unique_ptr<CUserItem> user);
    // The first user whose name equals `name` ignoring case; null when none.
    CUserItem* FindByName(std::string_view name) const;
    // The first user whose id equals `userID` exactly; null when none.
    CUserItem* FindByUserID(std::string_view userID) const;
    void DeleteAll() { m_users.clear(); }

    std::size_t GetCount() const { return m_users.size(); }
    bool IsEmpty() const { return m_users.empty(); }
    // Null for a position outside the list.
    CUserItem* GetAt(std::size_t index) const;

private:
    std::vector<std::unique_ptr<CUserItem>> m_users;
};

} // namespace cofferly
