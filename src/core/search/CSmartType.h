#pragma once

#include <cstddef>
#include <vector>

namespace cofferly {

class CRecord;
class CRecordList;
class CUID;

// Kinds of smart list, as the server numbers them.
namespace SmartKind {
enum : int {
    RecentlyAdded = 0,
    RecentlyModified = 1,
    RecentlyViewed = 2,
    MostViewed = 3,
};
inline constexpr int kCount = 4;
} // namespace SmartKind

// One short list of records kept in first-in-first-out order. The records belong to the
// database; a record is in the list at most once, known by its record id (or, while it has
// none, by the object itself). The list does no locking and no server calls: the smart-types
// manager does both around it.
class CSmartType {
public:
    static constexpr std::size_t kCapacity = 10;

    explicit CSmartType(int kind, std::size_t capacity = kCapacity);
    CSmartType(const CSmartType&) = delete;
    CSmartType& operator=(const CSmartType&) = delete;
    virtual ~CSmartType() = default;

    // The add rule; true when the record entered the list. A record already listed keeps its
    // place; when the list is full the oldest entry goes.
    virtual bool Add(CRecord* record);
    void Remove(const CRecord& record);
    // Appends the entries, in list order.
    void AppendTo(std::vector<CRecord*>& out) const;
    // Empties the list and forgets that it was loaded.
    void Reset();
    bool Contains(const CRecord& record) const;
    // Only the recently-viewed list tells the server about additions, and only once it holds
    // the server's list.
    bool ReportsAdditions() const;
    // Takes the server's list: each id's record, unless missing or deleted, goes in by the add
    // rule; the list is marked loaded even when recordIDs is empty.
    void Load(const std::vector<CUID>& recordIDs, const CRecordList& records);

    int GetKind() const { return m_kind; }
    bool IsLoaded() const { return m_loaded; }
    std::size_t GetCount() const { return m_entries.size(); }
    std::size_t GetCapacity() const { return m_capacity; }

protected:
    // The position of the record's entry, or GetCount() when it is not listed.
    std::size_t IndexOf(const CRecord& record) const;

    std::vector<CRecord*> m_entries;
    std::size_t m_capacity;

private:
    int m_kind;
    bool m_loaded = false;
};

} // namespace cofferly
