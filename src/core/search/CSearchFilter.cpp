/*
 * Turns the stored search preferences into SearchOptions. It then applies a prepared
 * CSearchPattern, together with the type and group filter, to a record list. Collect and Count
 * share ForEachPassing, and so get the same records. When the pattern uses the list's combined
 * search text, ForEachPassing visits only the records that a scan of that text hits; otherwise it
 * tests every record.
 */
#include "core/search/CSearchFilter.h"

#include "core/model/CRecordList.h"

namespace cofferly {

SearchOptions SearchOptionsFromPreferences(int caseSensitiveValue, int wholeWordValue,
                                           int searchColumnValue) {
    SearchOptions options;
    options.caseSensitive = caseSensitiveValue == 1;
    options.wholeWord = wholeWordValue == 1;
    // Any value other than 1, including -1, means all fields.
    options.columnMask = searchColumnValue == 1 ? kSearchFirstField : kSearchAllFields;
    return options;
}

int SearchColumnPreference(std::uint32_t columnMask) {
    // A mask stored as 1 reads back as kSearchFirstField, so only the two named masks keep their
    // value through a save and load.
    return columnMask == kSearchAllFields ? -1 : 1;
}

CSearchFilter::CSearchFilter(std::string_view searchText, const SearchOptions& options)
    : m_pattern(searchText, options.caseSensitive, options.wholeWord),
      m_columnMask(options.columnMask) {}

bool CSearchFilter::Passes(const CRecord& record) const {
    // The empty test comes first, so an empty pattern passes a record without looking at it.
    return m_pattern.IsEmpty() || m_pattern.MatchesRecord(record, m_columnMask);
}

bool CSearchFilter::Passes(const CRecord& record, const CUID& typeFilter,
                           const CUID& groupFilter) const {
    // The search runs only on records that pass the type and group test.
    return CRecordList::Matches(record, typeFilter, groupFilter) && Passes(record);
}

template <typename Visit>
void CSearchFilter::ForEachPassing(const CRecordList& records, const CUID& typeFilter,
                                   const CUID& groupFilter, Visit visit) const {
    // Without the search text, every record is tested in full, in list order.
    if (!m_pattern.UsesSearchText()) {
        for (CRecord* record : records) {
            if (Passes(*record, typeFilter, groupFilter))
                visit(record);
        }
        return;
    }
    // One scan over every record's folded text; only the records it hits are visited, and
    // each of those is then judged by all the rules.
    const std::shared_ptr<const CSearchBlock> block = records.GetSearchBlock();
    const std::string_view text = block->Text();
    std::size_t at = m_pattern.FindInSearchText(text, 0);
    while (at != std::string_view::npos) {
        // Maps the hit position to the record whose text contains it.
        const std::size_t index = block->IndexOf(at);
        CRecord* record = block->GetRecord(index);
        if (Passes(*record, typeFilter, groupFilter))
            visit(record);
        // The scan resumes at the end of that record's text, so each record is visited at most
        // once, however many hits it has.
        at = m_pattern.FindInSearchText(text, block->End(index));
    }
}

void CSearchFilter::Collect(const CRecordList& records, const CUID& typeFilter,
                            const CUID& groupFilter, std::vector<CRecord*>& out) const {
    ForEachPassing(records, typeFilter, groupFilter,
                   [&out](CRecord* record) { out.push_back(record); });
}

std::size_t CSearchFilter::Count(const CRecordList& records, const CUID& typeFilter,
                                 const CUID& groupFilter) const {
    std::size_t count = 0;
    // Count reuses the same walk, so it always equals the number of records Collect would append.
    ForEachPassing(records, typeFilter, groupFilter, [&count](CRecord*) { ++count; });
    return count;
}

} // namespace cofferly
