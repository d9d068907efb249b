/*
 * Implements the bounded first-in-first-out smart list. IndexOf drives Contains and Remove. Add
 * rejects duplicates and evicts from the front. Load feeds server ids through the same Add rule
 * before setting the loaded flag that ReportsAdditions reads.
 */
#include "core/search/CSmartType.h"

#include "core/model/CRecordList.h"

namespace cofferly {

namespace {

// The same object always matches. Otherwise both ids must be equal and non-null, so two distinct
// records that both lack an id never count as the same.
bool SameRecord(const CRecord& a, const CRecord& b) {
    if (&a == &b)
        return true;
    const CUID id = a.GetID();
    return !id.IsNull() && id == b.GetID();
}

} // namespace

CSmartType::CSmartType(int kind, std::size_t capacity) : m_capacity(capacity), m_kind(kind) {
    m_entries.reserve(capacity);
}

std::size_t CSmartType::IndexOf(const CRecord& record) const {
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (SameRecord(*m_entries[i], record))
            return i;
    }
    return m_entries.size();
}

bool CSmartType::Contains(const CRecord& record) const {
    return IndexOf(record) < m_entries.size();
}

bool CSmartType::Add(CRecord* record) {
    if (record == nullptr || m_capacity == 0 || Contains(*record))
        return false;
    // With capacity 10 and 10 entries, index 0 is erased and the new record lands at index 9. The
    // loop also trims any entries beyond capacity.
    while (m_entries.size() >= m_capacity)
        m_entries.erase(m_entries.begin());
    m_entries.push_back(record);
    return true;
}

void CSmartType::Remove(const CRecord& record) {
    const std::size_t index = IndexOf(record);
    if (index < m_entries.size())
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(index));
}

void CSmartType::AppendTo(std::vector<CRecord*>& out) const {
    out.insert(out.end(), m_entries.begin(), m_entries.end());
}

void CSmartType::Reset() {
    m_entries.clear();
    m_loaded = false;
}

bool CSmartType::ReportsAdditions() const {
    return m_kind == SmartKind::RecentlyViewed && m_loaded;
}

void CSmartType::Load(const std::vector<CUID>& recordIDs, const CRecordList& records) {
    for (const CUID& id : recordIDs) {
        CRecord* record = records.FindRecordByID(id);
        // Ids with no record, or a deleted one, are skipped. Add also drops repeated ids, and it
        // pushes out earlier ones once more than capacity ids arrive.
        if (record != nullptr && !record->IsDeleted())
            Add(record);
    }
    m_loaded = true;
}

} // namespace cofferly
