#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cofferly {

// What a line reader gives back for one line of an import file.
struct ExchangeLine {
    static constexpr std::size_t kFieldCount = 10;

    // Empty only at the end of the data. Record line of a cvx file: the ten field values
    // followed by the note. Type line: the type name followed by the ten field names. CSV and
    // other managers' files: the values as read, the type name first.
    std::vector<std::string> values;
    bool isType = false;
    // As read, not narrowed to 16 bits, so that the import's clamp of icons above 64 also
    // catches numbers that would wrap.
    std::uint32_t icon = 0;
    std::uint16_t masks = 0;
    // The record's ten field titles (empty where the file has none), in the form the import
    // hands to CDatabaseObj::AddImportedRecord.
    std::vector<std::string> titles = std::vector<std::string>(kFieldCount);
    // Read but not used by the import: records land in the view's current group.
    std::string groupName;
    // cvx v4.0 only: the attachment's name and key text and the exporting record's id text,
    // which names the attachment's ".cfa" file.
    std::string attachmentName;
    std::string attachmentKey;
    std::string attachmentID;
};

} // namespace cofferly
