/*
 * Builds the detail pane's lines for one record as owned copies. The header is field 0 (masked
 * unless unmasked), followed by the group line, one line per non-empty field 1 to 9 with its
 * title, then optional attachment and note lines.
 */
#include "core/view/CDetailPaneContent.h"

#include "core/model/CCategoryList.h"
#include "core/model/CRecord.h"
#include "core/model/CTypesList.h"

namespace cofferly {

CDetailPaneContent CDetailPaneContent::Build(const CRecord& record, const CTypesList& types,
                                             const CCategoryList& groups, bool unmasked) {
    const bool applyMasks = !unmasked;
    CDetailPaneContent content;
    content.icon = record.GetIcon();
    content.header = record.GetDisplayValue(0, applyMasks);

    const CCategoryItem* group = groups.FindGroup(record.GetGroupID());
    // Always added, even with an empty value when the record's group id finds no group.
    content.lines.push_back(
        {LineKind::Group, "Group:", group != nullptr ? group->GetName() : std::string()});

    const CTypeItem* type = types.FindType(record.GetTypeID());
    // Starts at 1 because field 0 is the header; empty fields get no line, and each field line
    // keeps its index. The type may be null when the id finds none, and it is passed on as it is.
    for (std::size_t i = 1; i < CBaseItem::kFieldCount; ++i) {
        if (record.GetField(i).empty())
            continue;
        content.lines.push_back({LineKind::Field, record.GetFieldTitle(i, type, true),
                                 record.GetDisplayValue(i, applyMasks), static_cast<int>(i)});
    }
    if (record.HasAttachment())
        content.lines.push_back({LineKind::Attachment, "Attachment:", record.GetAttachmentName()});
    if (!record.GetNote().empty())
        content.lines.push_back({LineKind::Note, "Note:", record.GetNote()});
    return content;
}

} // namespace cofferly
