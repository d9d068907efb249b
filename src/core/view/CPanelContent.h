#pragma once

#include "core/model/CUID.h"

#include <cstddef>
#include <string>
#include <vector>

namespace cofferly {

class CRecord;
class CRecordList;
class CSearchFilter;
class CTypeItem;
class CTypesList;

// What panel and tree mode show: type rows and top items labelled with their counts, the three
// smart rows and records by the plain value of field 1. Reads the vault's lists; the caller
// keeps them alive and unchanged while it asks.
class CPanelContent {
public:
    static constexpr int kSmartRowCount = 3;

    struct TypeRow {
        const CTypeItem* type;
        std::string label;
    };
    struct Branch {
        const CTypeItem* type;
        std::string label;
        std::vector<CRecord*> records;
    };

    // "Name (N)".
    static std::string TypeLabel(const std::string& name, std::size_t count);
    // "Recently Modified(N)", "Recently Viewed(N)", "Most Viewed(N)" for rows 0 to 2.
    static std::string SmartRowLabel(int row, std::size_t count);
    // The smart list kind a row shows; -1 for any other row.
    static int SmartKindOfRow(int row);
    // Field 1 as it is, masked or not.
    static const std::string& RecordLabel(const CRecord& record);

    // Panel mode: the types, in list order, with at least one record of the group that passes
    // the filter; types without one are left out also while the search is empty.
    static std::vector<TypeRow> TypeRows(const CTypesList& types, const CRecordList& records,
                                         const CUID& groupFilter, const CSearchFilter& filter);
    // The same from the records that already passed the group and the search.
    static std::vector<TypeRow> TypeRows(const CTypesList& types,
                                         const std::vector<CRecord*>& passing);
    // Tree mode: the same types in name order, each with its passing records sorted by label.
    static std::vector<Branch> Branches(const CTypesList& types, const CRecordList& records,
                                        const CUID& groupFilter, const CSearchFilter& filter);
};

} // namespace cofferly
