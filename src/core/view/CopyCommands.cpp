/*
 * Builds the detail pane's copy menu: one Group entry, one entry per field and one Note entry,
 * each enabled from the record's values. It also gives the plain value that a chosen entry puts on
 * the clipboard.
 */
#include "core/view/CopyCommands.h"

#include "core/model/CRecord.h"
#include "core/model/CTypesList.h"

namespace cofferly {

std::string CopyFieldLabel(const std::string& fieldName, int fieldIndex) {
    // The digit is (fieldIndex + 1) % 10: index 0 shows Ctrl+1, and index 9 gives 10 % 10 and
    // shows Ctrl+0.
    return "Copy " + fieldName + "...\tCtrl+" + std::to_string((fieldIndex + 1) % 10);
}

std::vector<CopyCommand> CopyCommandsFor(const CRecord* record, const CTypesList& types) {
    std::vector<CopyCommand> commands;
    commands.push_back({CopyCommand::Kind::Group, -1, kCopyGroupLabel, record != nullptr});
    for (int i = 0; i < static_cast<int>(CBaseItem::kFieldCount); ++i) {
        const auto index = static_cast<std::size_t>(i);
        // With a record, names come from its type through types; without one, the default names
        // fill the labels while every entry stays disabled.
        const std::string& name = record != nullptr
                                      ? types.GetTypeFieldName(record->GetTypeID(), index)
                                      : DefaultFieldName(index);
        commands.push_back({CopyCommand::Kind::Field, i, CopyFieldLabel(name, i),
                            record != nullptr && !record->GetField(index).empty()});
    }
    commands.push_back({CopyCommand::Kind::Note, -1, kCopyNoteLabel,
                        record != nullptr && !record->GetNote().empty()});
    return commands;
}

std::string CopyValue(const CRecord& record, const CopyCommand& command,
                      const std::string& groupName) {
    switch (command.kind) {
    // The group's name is not read from the record; the caller passes it in.
    case CopyCommand::Kind::Group:
        return groupName;
    case CopyCommand::Kind::Field:
        return record.GetField(static_cast<std::size_t>(command.fieldIndex));
    case CopyCommand::Kind::Note:
        return record.GetNote();
    }
    // All three kinds return above; this line is reached only for a value outside the enum.
    return {};
}

} // namespace cofferly
