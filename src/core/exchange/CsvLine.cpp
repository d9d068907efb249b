/*
 * Writes and reads one CSV record line: the type name, ten fields, the note and the group name,
 * all coded with no key.
 */
#include "core/exchange/CsvLine.h"

#include "core/exchange/CvxLineWriter.h"
#include "core/exchange/CvxValueCoding.h"
#include "core/exchange/ExchangeKind.h"
#include "core/model/CCategoryItem.h"
#include "core/model/CRecord.h"
#include "core/model/CTypeItem.h"

#include <algorithm>

namespace cofferly {

void WriteCsvLine(std::string& buffer, const CRecord& record, const CTypeItem* type,
                  const CCategoryItem* group) {
    // A missing type or group is written as UnfiledName(), so every line has all thirteen columns.
    buffer += EncodeValue(type != nullptr ? type->GetName() : UnfiledName(), nullptr);
    for (std::size_t i = 0; i < CBaseItem::kFieldCount; ++i) {
        buffer += ',';
        buffer += EncodeValue(record.GetField(i), nullptr);
    }
    buffer += ',';
    buffer += EncodeValue(record.GetNote(), nullptr);
    buffer += ',';
    buffer += EncodeValue(group != nullptr ? group->GetName() : UnfiledName(), nullptr);
    buffer += "\r\n";
}

std::size_t ReadCsvLine(std::string_view text, std::size_t pos, ExchangeLine& out) {
    out = ExchangeLine();
    const std::string_view rest = text.substr(std::min(pos, text.size()));
    if (rest.starts_with(kCsvFirstLine)) {
        pos = SkipLine(text, pos);
    } else if (rest.starts_with(ExchangeFirstLine(ExchangeKind::CvxV1))) {
        pos = SkipLine(text, SkipLine(text, pos));
    }
    pos = SkipBlank(text, pos);
    if (pos >= text.size()) {
        return pos;
    }
    // Values stop at twelve or at the line end. A line of fourteen values gives twelve in values
    // and the thirteenth in groupName, and SkipRemainingValues skips the fourteenth.
    while (out.values.size() < kCsvValueCount - 1 && !AtLineEnd(text, pos)) {
        out.values.push_back(ReadValue(text, pos, nullptr));
    }
    if (!AtLineEnd(text, pos)) {
        out.groupName = ReadValue(text, pos, nullptr);
    }
    return SkipRemainingValues(text, pos);
}

} // namespace cofferly
