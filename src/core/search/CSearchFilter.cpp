#include "core/search/CSearchFilter.h"

#include "core/model/CRecordList.h"

namespace cofferly {

SearchOptions SearchOptionsFromPreferences(int caseSensitiveValue, int wholeWordValue,
                                           int searchColumnValue) {
    SearchOptions options;
    options.caseSensitive = caseSensitiveValue == 1;
    options.wholeWord = wholeWordValue == 1;
    options.columnMask = searchColumnValue == 1 ? kSearchFirstField : kSearchAllFields;
    return options;
}

int SearchColumnPreference(std::uint32_t columnMask) {
    return columnMask == kSearchAllFields ? -1 : 1;
}

CSearchFilter::CSearchFilter(std::string_view searchText, const SearchOptions& options)
    : m_pattern(searchText, options.caseSensitive, options.wholeWord),
      m_columnMask(options.columnMask) {}

bool CSearchFilter::Passes(const CRecord& record) const {
    return m_pattern.IsEmpty() || m_pattern.MatchesRecord(record, m_columnMask);
}

bool CSearchFilter::Passes(const CRecord& record, const CUID& typeFilter,
                           const CUID& groupFilter) const {
    return CRecordList::Matches(record, typeFilter, groupFilter) && Passes(record);
}

void CSearchFilter::Collect(const CRecordList& records, const CUID& typeFilter,
                            const CUID& groupFilter, std::vector<CRecord*>& out) const {
    for (CRecord* record : records) {
        if (Passes(*record, typeFilter, groupFilter))
            out.push_back(record);
    }
}

std::size_t CSearchFilter::Count(const CRecordList& records, const CUID& typeFilter,
                                 const CUID& groupFilter) const {
    std::size_t count = 0;
    for (const CRecord* record : records) {
        if (Passes(*record, typeFilter, groupFilter))
            ++count;
    }
    return count;
}

} // namespace cofferly
