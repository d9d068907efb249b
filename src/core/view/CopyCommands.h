#pragma once

#include <string>
#include <vector>

namespace cofferly {

class CRecord;
class CTypesList;

// The detail pane's copy commands: their menu texts, and which of them a record allows.
struct CopyCommand {
    enum class Kind { Group, Field, Note };

    Kind kind;
    int fieldIndex = -1; // 0..9 for fields 1 to 10
    std::string label;
    bool enabled = false;
};

inline constexpr const char* kCopyGroupLabel = "Copy Group";
inline constexpr const char* kCopyNoteLabel = "Copy N&ote";

// "Copy %s...\tCtrl+%d": the field's name and its digit (field 10 shows 0).
std::string CopyFieldLabel(const std::string& fieldName, int fieldIndex);
// Copy Group, the ten fields under the names of the record's type (the default names when the
// type is not found; the record's own titles are not used) and Copy Note. Field and note
// entries are enabled only when their value is not empty; without a record nothing is.
std::vector<CopyCommand> CopyCommandsFor(const CRecord* record, const CTypesList& types);

// The values copied are always the plain ones, masked or not.
std::string CopyValue(const CRecord& record, const CopyCommand& command,
                      const std::string& groupName);

} // namespace cofferly
