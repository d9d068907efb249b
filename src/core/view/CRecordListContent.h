#pragma once

#include "core/model/CUID.h"

#include <string>
#include <vector>

namespace cofferly {

class CCategoryList;
class CRecord;
class CRecordList;
class CShowColumns;
class CTypesList;

// What the record list shows in list mode: which records, which columns and the text of each
// cell. Reads the vault's lists; the caller keeps them alive and unchanged while it asks.
class CRecordListContent {
public:
    // How a column is drawn: as text or as a picture of the record.
    enum class CellKind { Text, Icon, NoteMarker, AttachmentMarker };

    // The lists may not be null while cells are asked for.
    CRecordListContent(const CTypesList& types, const CCategoryList& groups)
        : m_types(&types), m_groups(&groups) {}

    // Every record that matches the type and the group, in list order. The search text is not
    // applied: a refill after a group change shows the whole group.
    static std::vector<CRecord*> Collect(const CRecordList& records, const CUID& typeFilter,
                                         const CUID& groupFilter);

    static CellKind KindOf(int columnId);
    // Column 1 the type's name, 2 the group's name, 3 to 12 the display value of fields 1 to
    // 10 ("****" for a masked, non-empty value unless unmasked). Picture columns and unknown
    // ids give an empty text.
    std::string CellText(const CRecord& record, int columnId, bool unmasked) const;
    // Whether the picture column shows a marker for the record: a note, an attachment.
    static bool HasMarker(const CRecord& record, int columnId);

    // The column set of the view: the current type's own set when it names a type, else the
    // user's set.
    static const CShowColumns& ColumnsFor(const CUID& currentType, const CTypesList& types,
                                          const CShowColumns& userColumns);
    // The ids of the visible columns in id order.
    static std::vector<int> VisibleColumns(const CShowColumns& columns);
    // The header text of a column, for the user's set (no type): "Type", "Group", "Field 1" ..
    // "Date Mod"; the field columns of a real type show its field names.
    static std::string HeaderText(int columnId, const CUID& currentType, const CTypesList& types);

private:
    const CTypesList* m_types;
    const CCategoryList* m_groups;
};

} // namespace cofferly
