/*
 * Keeps the list-mode rows as record pointers: Fill takes them from CRecordListContent's type and
 * group filter or from a caller's list, and Sort reorders them with a CRecordComparer. Sort
 * returns where each old row went, so the caller can move per-row state such as the selection to
 * the new rows.
 */
#include "core/view/CRecordListRows.h"

#include "core/prefs/CRecordComparer.h"
#include "core/view/CRecordListContent.h"

#include <algorithm>

namespace cofferly {

void CRecordListRows::Fill(const CRecordList& records, const CUID& typeFilter,
                           const CUID& groupFilter) {
    m_rows = CRecordListContent::Collect(records, typeFilter, groupFilter);
}

// Linear search for the first pointer equal to record; the distance from begin is the row index.
int CRecordListRows::RowOf(const CRecord* record) const {
    const auto found = std::find(m_rows.begin(), m_rows.end(), record);
    return found == m_rows.end() ? -1 : static_cast<int>(found - m_rows.begin());
}

// The comparer works on a const copy of the pointers and returns order, where order[newRow] is the
// old row that goes to newRow. The loop fills the sorted rows and the inverse map together.
// Example: order {2, 0, 1} puts old row 2 first, so newRowOf becomes {1, 2, 0}.
std::vector<std::size_t> CRecordListRows::Sort(std::uint32_t sortKey, const LocaleInfo& locale,
                                               const CTypesList& types,
                                               const CCategoryList& groups) {
    const CRecordComparer comparer(sortKey, locale, &types, &groups);
    const std::vector<const CRecord*> view(m_rows.begin(), m_rows.end());
    const std::vector<std::size_t> order = comparer.SortedOrder(view);
    std::vector<std::size_t> newRowOf(m_rows.size());
    std::vector<CRecord*> sorted(m_rows.size());
    for (std::size_t newRow = 0; newRow < order.size(); ++newRow) {
        sorted[newRow] = m_rows[order[newRow]];
        newRowOf[order[newRow]] = newRow;
    }
    // Swapping in the sorted vector replaces the rows in one step, without copying the pointers
    // again.
    m_rows.swap(sorted);
    return newRowOf;
}

} // namespace cofferly
