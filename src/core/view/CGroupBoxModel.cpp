/*
 * Builds the group box entries in one rebuild. Fill counts the records that are not deleted per
 * group id with a hash map, sorts the groups that are not deleted by case-insensitive name, and
 * stores labelled entries between the wildcard "All Groups" entry and the edit-marker entry. IdAt,
 * IndexOf and Resolve then map between box positions and group ids using only the stored entries.
 */
#include "core/view/CGroupBoxModel.h"

#include "core/model/CCategoryList.h"
#include "core/model/CRecordList.h"
#include "core/platform/Collation.h"

#include <algorithm>
#include <unordered_map>

namespace cofferly {

namespace {

struct UidHash {
    std::size_t operator()(const CUID& id) const {
        std::size_t value = 0;
        for (const std::uint8_t byte : id.Bytes())
            value = value * 131 + byte;
        return value;
    }
};

std::string Counted(const std::string& name, std::size_t count) {
    return name + " (" + std::to_string(count) + ")";
}

} // namespace

void CGroupBoxModel::Fill(const CCategoryList& groups, const CRecordList& records) {
    std::unordered_map<CUID, std::size_t, UidHash> perGroup;
    std::size_t total = 0;
    // Deleted records count nowhere. A live record whose group is deleted or unknown still counts
    // in the total, so "All Groups" can exceed the sum of the shown groups.
    for (const CRecord* record : records) {
        if (record->IsDeleted())
            continue;
        ++total;
        ++perGroup[record->GetGroupID()];
    }

    std::vector<const CCategoryItem*> shown;
    for (const CCategoryItem* group : groups) {
        if (!group->IsDeleted())
            shown.push_back(group);
    }
    // Stable, so groups whose names tie keep the list's order.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const CCategoryItem* a, const CCategoryItem* b) {
                         return CollateNoCase(a->GetName(), b->GetName()) < 0;
                     });

    m_entries.clear();
    // Two extra slots for the "All Groups" entry and the "Edit Groups..." entry.
    m_entries.reserve(shown.size() + 2);
    m_entries.push_back({Counted(kAllGroups, total), CUID::Wildcard()});
    for (const CCategoryItem* group : shown) {
        const auto found = perGroup.find(group->GetID());
        // A group without live records still appears, with a zero count, for example "Work (0)".
        m_entries.push_back({Counted(group->GetName(), found == perGroup.end() ? 0 : found->second),
                             group->GetID()});
    }
    m_entries.push_back({kEditGroups, CUID::EditMarker()});
}

CUID CGroupBoxModel::IdAt(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_entries.size())
        return CUID::Wildcard();
    return m_entries[static_cast<std::size_t>(index)].id;
}

int CGroupBoxModel::IndexOf(const CUID& groupID) const {
    // i + 1 < size skips the last entry, the edit marker, and runs no steps on an empty model
    // without underflow.
    for (std::size_t i = 0; i + 1 < m_entries.size(); ++i) {
        if (m_entries[i].id == groupID)
            return static_cast<int>(i);
    }
    return -1;
}

CUID CGroupBoxModel::Resolve(const CUID& groupID) const {
    // After Fill the wildcard maps to itself through the first entry. Before any Fill, every id,
    // the wildcard included, gives the wildcard.
    return IndexOf(groupID) >= 0 ? groupID : CUID::Wildcard();
}

} // namespace cofferly
