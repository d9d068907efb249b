/*
 * Supplies the record list's rows, columns, headers and cells. Collect keeps the records that
 * CRecordList::Matches accepts for the type and group filters. ColumnsFor picks a live current
 * type's column set or else the user's, and VisibleColumns lists its visible ids in order. KindOf,
 * CellText and HasMarker then decide how each cell of a visible column is drawn. CellText reads
 * m_types and m_groups, so they must point at live lists whenever it is called.
 */
#include "core/view/CRecordListContent.h"

#include "core/model/CCategoryList.h"
#include "core/model/CRecordList.h"
#include "core/model/CShowColumns.h"
#include "core/model/CTypesList.h"

namespace cofferly {

namespace {

bool IsFieldColumn(int columnId) {
    // Every id from kColumnField1 through kColumnDateModified counts as a field column;
    // FieldIndexOf maps each one to a field index by its offset, so kColumnField1 gives 0.
    return columnId >= kColumnField1 && columnId <= kColumnDateModified;
}

std::size_t FieldIndexOf(int columnId) {
    return static_cast<std::size_t>(columnId - kColumnField1);
}

} // namespace

std::vector<CRecord*> CRecordListContent::Collect(const CRecordList& records,
                                                  const CUID& typeFilter, const CUID& groupFilter) {
    std::vector<CRecord*> matching;
    // The full count is an upper bound on the matches, so the vector never reallocates.
    matching.reserve(records.GetCount());
    for (CRecord* record : records) {
        if (CRecordList::Matches(*record, typeFilter, groupFilter))
            matching.push_back(record);
    }
    return matching;
}

CRecordListContent::CellKind CRecordListContent::KindOf(int columnId) {
    switch (columnId) {
    case kColumnIcon:
        return CellKind::Icon;
    case kColumnNote:
        return CellKind::NoteMarker;
    case kColumnAttachment:
        return CellKind::AttachmentMarker;
    default:
        return CellKind::Text;
    }
}

std::string CRecordListContent::CellText(const CRecord& record, int columnId, bool unmasked) const {
    if (columnId == kColumnType)
        return m_types->GetTypeName(record.GetTypeID());
    if (columnId == kColumnGroup) {
        const CCategoryItem* group = m_groups->FindGroup(record.GetGroupID());
        return group != nullptr ? group->GetName() : std::string();
    }
    if (IsFieldColumn(columnId))
        return record.GetDisplayValue(FieldIndexOf(columnId), !unmasked);
    // Icon, note and attachment columns have no text; KindOf and HasMarker decide what they draw.
    return std::string();
}

bool CRecordListContent::HasMarker(const CRecord& record, int columnId) {
    if (columnId == kColumnNote)
        return !record.GetNote().empty();
    if (columnId == kColumnAttachment)
        return record.HasAttachment();
    return false;
}

const CShowColumns& CRecordListContent::ColumnsFor(const CUID& currentType, const CTypesList& types,
                                                   const CShowColumns& userColumns) {
    // Only a type that exists and is not deleted supplies its own columns. The wildcard and a
    // missing or deleted type fall back to the user's set. The reference returned lives as long as
    // that type item or userColumns.
    if (currentType != CUID::Wildcard()) {
        const CTypeItem* type = types.FindType(currentType);
        if (type != nullptr && !type->IsDeleted())
            return type->GetColumns();
    }
    return userColumns;
}

std::vector<int> CRecordListContent::VisibleColumns(const CShowColumns& columns) {
    std::vector<int> ids;
    // Visible ids in display order, as CShowColumns numbers them from 0.
    for (int n = 0; n < columns.CountVisible(); ++n)
        ids.push_back(columns.VisibleColumnId(n));
    return ids;
}

std::string CRecordListContent::HeaderText(int columnId, const CUID& currentType,
                                           const CTypesList& types) {
    switch (columnId) {
    case kColumnType:
        return "Type";
    case kColumnGroup:
        return "Group";
    default:
        break;
    }
    if (!IsFieldColumn(columnId))
        return std::string();
    // Here a type that is marked deleted still supplies its field names, unlike in ColumnsFor;
    // only a missing type or the wildcard falls back to the default names.
    if (currentType != CUID::Wildcard() && types.FindType(currentType) != nullptr)
        return types.GetTypeFieldName(currentType, FieldIndexOf(columnId));
    return DefaultFieldName(FieldIndexOf(columnId));
}

} // namespace cofferly
