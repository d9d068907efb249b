#pragma once

#include "core/search/CSearchPattern.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace cofferly {

class CRecord;
class CRecordList;
class CUID;

// The user's search preferences as the main view holds them.
struct SearchOptions {
    bool caseSensitive = false;
    bool wholeWord = false;
    std::uint32_t columnMask = kSearchAllFields;
};

// CSAESENSITIVESEARCH, WHOLEWORDSEARCH and SEARCHCOLUMN as stored: only the value 1 switches
// case sensitivity, whole words or "field 1 only" on.
SearchOptions SearchOptionsFromPreferences(int caseSensitiveValue, int wholeWordValue,
                                           int searchColumnValue);
// The SEARCHCOLUMN value the options page stores: -1 for all fields, 1 for any other mask.
int SearchColumnPreference(std::uint32_t columnMask);

// One re-filter of the record display: the search text and options prepared once, applied to
// every record the list, tree and panel views walk.
class CSearchFilter {
public:
    CSearchFilter(std::string_view searchText, const SearchOptions& options);

    // An empty search text passes every record.
    bool IsEmpty() const { return m_pattern.IsEmpty(); }
    // The search alone (smart lists show their records whatever their type and group).
    bool Passes(const CRecord& record) const;
    // Not deleted, of the type and group (the wildcard passes every type or group), and the
    // search.
    bool Passes(const CRecord& record, const CUID& typeFilter, const CUID& groupFilter) const;
    // Appends the records that pass, in record-list order.
    void Collect(const CRecordList& records, const CUID& typeFilter, const CUID& groupFilter,
                 std::vector<CRecord*>& out) const;
    // How many records pass (the count after a type's name in the panel view).
    std::size_t Count(const CRecordList& records, const CUID& typeFilter,
                      const CUID& groupFilter) const;

private:
    // Calls visit(record) for each record that passes, in record-list order.
    template <typename Visit>
    void ForEachPassing(const CRecordList& records, const CUID& typeFilter, const CUID& groupFilter,
                        Visit visit) const;

    CSearchPattern m_pattern;
    std::uint32_t m_columnMask;
};

} // namespace cofferly
