#pragma once

#include "core/exchange/ExchangeLine.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace cofferly {

class CCategoryItem;
class CRecord;
class CTypeItem;

// Values of one CSV record line: type name, ten fields, note, group name.
inline constexpr std::size_t kCsvValueCount = 13;

// Appends the CSV line of the record: its type's name ("Unfiled" when type is null), the ten
// field values as stored (masks do not apply), the note and its group's name ("Unfiled" when
// group is null).
void WriteCsvLine(std::string& buffer, const CRecord& record, const CTypeItem* type,
                  const CCategoryItem* group);

// Reads the next CSV record from pos, after skipping a "Cofferly Export File" line (or the two
// header lines of a v1.0 cvx file) and blank lines. out.values holds the type name and up to
// eleven further values (fields and note); a thirteenth value goes to out.groupName. Values
// beyond the thirteenth are skipped, so they never start a record of their own. Returns the
// position at the end of the line; out.values is empty when no line is left.
std::size_t ReadCsvLine(std::string_view text, std::size_t pos, ExchangeLine& out);

} // namespace cofferly
