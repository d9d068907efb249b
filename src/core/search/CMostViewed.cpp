/*
 * Adds records to the most-viewed smart list. The list holds at most its capacity, and once full
 * it can replace its lowest-viewed entry.
 */
#include "core/search/CMostViewed.h"

#include "core/model/CRecord.h"

namespace cofferly {

CMostViewed::CMostViewed(std::size_t capacity) : CSmartType(SmartKind::MostViewed, capacity) {}

bool CMostViewed::Add(CRecord* record) {
    // Null records are refused, as are all records when the capacity is zero. A record already
    // listed is also refused, so no record appears twice.
    if (record == nullptr || m_capacity == 0 || Contains(*record))
        return false;
    if (m_entries.size() < m_capacity) {
        m_entries.push_back(record);
        return true;
    }
    std::size_t smallest = 0;
    for (std::size_t i = 1; i < m_entries.size(); ++i) {
        // Using <= means a tie picks the later index. With counts 5, 3, 3, index 2 is picked; a
        // record with 3 views is then refused and one with 4 replaces it.
        if (m_entries[i]->GetViewCount() <= m_entries[smallest]->GetViewCount())
            smallest = i;
    }
    if (record->GetViewCount() <= m_entries[smallest]->GetViewCount())
        return false;
    m_entries[smallest] = record;
    return true;
}

} // namespace cofferly
