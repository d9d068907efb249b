/*
 * Builds what panel and tree mode show from the vault's lists. Passing runs the search filter once
 * over all records, with any type and the caller's group. TypeRows counts the passing records per
 * type id and keeps the types that are not deleted and have at least one, in list order. Branches
 * groups the passing record pointers by type, sorts the shown types and each type's records by
 * case-insensitive name, and moves each record vector into its branch. The label helpers build the
 * "(N)" texts and map the three smart rows to their kinds.
 */
#include "core/view/CPanelContent.h"

#include "core/model/CRecordList.h"
#include "core/model/CTypesList.h"
#include "core/platform/Collation.h"
#include "core/search/CSearchFilter.h"
#include "core/search/CSmartType.h"

#include <algorithm>
#include <unordered_map>

namespace cofferly {

namespace {

// Same byte hash as the group box's, so CUID can key an unordered_map here.
struct UidHash {
    std::size_t operator()(const CUID& id) const {
        std::size_t value = 0;
        for (const std::uint8_t byte : id.Bytes())
            value = value * 131 + byte;
        return value;
    }
};

// One pass over the records (the filter scans the whole list as one block), the passing ones
// handed out by type.
std::unordered_map<CUID, std::vector<CRecord*>, UidHash>
ByType(const std::vector<CRecord*>& passing) {
    std::unordered_map<CUID, std::vector<CRecord*>, UidHash> byType;
    // Records are appended in the order the filter returned them, so each type's vector keeps that
    // order until it is sorted.
    for (CRecord* record : passing)
        byType[record->GetTypeID()].push_back(record);
    return byType;
}

std::vector<CRecord*> Passing(const CRecordList& records, const CUID& groupFilter,
                              const CSearchFilter& filter) {
    std::vector<CRecord*> passing;
    // The wildcard is passed for the type, so one pass serves every type row and branch.
    filter.Collect(records, CUID::Wildcard(), groupFilter, passing);
    return passing;
}

} // namespace

std::string CPanelContent::TypeLabel(const std::string& name, std::size_t count) {
    return name + " (" + std::to_string(count) + ")";
}

std::string CPanelContent::SmartRowLabel(int row, std::size_t count) {
    static const char* const kNames[kSmartRowCount] = {"Recently Modified", "Recently Viewed",
                                                       "Most Viewed"};
    // Rows outside 0 to 2 give an empty label rather than reading past kNames.
    if (row < 0 || row >= kSmartRowCount)
        return {};
    // No space before the parenthesis, unlike TypeLabel: row 1 with 4 records gives "Recently
    // Viewed(4)".
    return std::string(kNames[row]) + "(" + std::to_string(count) + ")";
}

int CPanelContent::SmartKindOfRow(int row) {
    switch (row) {
    case 0:
        return SmartKind::RecentlyModified;
    case 1:
        return SmartKind::RecentlyViewed;
    case 2:
        return SmartKind::MostViewed;
    default:
        // Matches SmartRowLabel's range: only rows 0 to 2 are smart rows.
        return -1;
    }
}

const std::string& CPanelContent::RecordLabel(const CRecord& record) {
    // Returns a reference into the record, so it is valid only while the record lives.
    return record.GetField(0);
}

std::vector<CPanelContent::TypeRow> CPanelContent::TypeRows(const CTypesList& types,
                                                            const CRecordList& records,
                                                            const CUID& groupFilter,
                                                            const CSearchFilter& filter) {
    return TypeRows(types, Passing(records, groupFilter, filter));
}

std::vector<CPanelContent::TypeRow> CPanelContent::TypeRows(const CTypesList& types,
                                                            const std::vector<CRecord*>& passing) {
    std::unordered_map<CUID, std::size_t, UidHash> byType;
    for (const CRecord* record : passing)
        ++byType[record->GetTypeID()];
    std::vector<TypeRow> rows;
    // Deleted types are skipped, and a type with no passing records has no map key and gets no
    // row.
    for (const CTypeItem* type : types) {
        if (type->IsDeleted())
            continue;
        const auto found = byType.find(type->GetID());
        if (found != byType.end())
            rows.push_back({type, TypeLabel(type->GetName(), found->second)});
    }
    return rows;
}

std::vector<CPanelContent::Branch> CPanelContent::Branches(const CTypesList& types,
                                                           const CRecordList& records,
                                                           const CUID& groupFilter,
                                                           const CSearchFilter& filter) {
    auto byType = ByType(Passing(records, groupFilter, filter));
    std::vector<const CTypeItem*> shown;
    for (const CTypeItem* type : types) {
        // count avoids inserting empty entries; the later byType[] lookup only finds keys that
        // already exist.
        if (!type->IsDeleted() && byType.count(type->GetID()) != 0)
            shown.push_back(type);
    }
    std::stable_sort(shown.begin(), shown.end(), [](const CTypeItem* a, const CTypeItem* b) {
        return CollateNoCase(a->GetName(), b->GetName()) < 0;
    });
    std::vector<Branch> branches;
    branches.reserve(shown.size());
    for (const CTypeItem* type : shown) {
        // A reference into the map's vector, sorted in place and then moved into the branch, which
        // leaves the map's entry empty; the map is thrown away on return.
        std::vector<CRecord*>& children = byType[type->GetID()];
        // Stable, so records with equal labels keep the filter's order.
        std::stable_sort(children.begin(), children.end(), [](const CRecord* a, const CRecord* b) {
            return CollateNoCase(RecordLabel(*a), RecordLabel(*b)) < 0;
        });
        branches.push_back(
            {type, TypeLabel(type->GetName(), children.size()), std::move(children)});
    }
    return branches;
}

} // namespace cofferly
