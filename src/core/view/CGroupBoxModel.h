#pragma once

#include "core/model/CUID.h"

#include <cstddef>
#include <string>
#include <vector>

namespace cofferly {

class CCategoryList;
class CRecordList;

// The entries of the main view's group box: "All Groups (N)", every group not marked deleted as
// "Name (N)" in name order, and "Edit Groups..." last. Holds copies of names and ids only, so
// it stays valid while a worker replaces the vault's lists.
class CGroupBoxModel {
public:
    struct Entry {
        std::string label; // Windows-1252
        CUID id;           // wildcard for the first entry, the edit marker for the last
    };

    static constexpr const char* kAllGroups = "All Groups";
    static constexpr const char* kEditGroups = "Edit Groups...";

    // Rebuilds the entries from the lists: one pass over the records for all the counts.
    void Fill(const CCategoryList& groups, const CRecordList& records);
    void Clear() { m_entries.clear(); }

    const std::vector<Entry>& Entries() const { return m_entries; }
    // The id the box gives for an entry: the wildcard when nothing (-1) or no such entry is
    // selected, the edit marker for the last entry, the group's id otherwise.
    CUID IdAt(int index) const;
    // The entry that shows the group, among all but the last; -1 when none does.
    int IndexOf(const CUID& groupID) const;
    // The id itself when an entry shows it, else the wildcard (a group deleted meanwhile).
    CUID Resolve(const CUID& groupID) const;

private:
    std::vector<Entry> m_entries;
};

} // namespace cofferly
