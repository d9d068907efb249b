/*
 * Builds the type and record lines of a v3.0 or v4.0 cvx export by appending values to a caller's
 * buffer. Each value is led by a comma: text goes through EncodeValue, protected when a key is
 * given, and numbers are written in decimal. A missing type or group falls back to the
 * string-table Unfiled name, and a missing type also gets icon 31 and zero masks. Both writers
 * return false without touching the buffer for any other kind.
 */
#include "core/exchange/CvxLineWriter.h"

#include "core/exchange/CvxValueCoding.h"
#include "core/model/CCategoryItem.h"
#include "core/model/CRecord.h"
#include "core/model/CTypeItem.h"
#include "core/resources/StringTable.h"

namespace cofferly {

namespace {

constexpr unsigned kUnfiledStringId = 2111;
constexpr std::uint16_t kUnfiledIcon = 31;

bool IsWrittenCvxKind(ExchangeKind kind) {
    return kind == ExchangeKind::CvxV3 || kind == ExchangeKind::CvxV4;
}

// The comma comes before the value, so a line's letter is followed directly by a comma, as in
// "T,31,...".
void AppendText(std::string& buffer, std::string_view value, const CBlowfish* key) {
    buffer += ',';
    buffer += EncodeValue(value, key);
}

void AppendNumber(std::string& buffer, unsigned value) {
    buffer += ',';
    buffer += std::to_string(value);
}

} // namespace

const std::string& UnfiledName() {
    return LoadString(kUnfiledStringId);
}

bool WriteCvxTypeLine(std::string& buffer, ExchangeKind kind, const CBlowfish* key,
                      const CTypeItem* type) {
    if (!IsWrittenCvxKind(kind)) {
        return false;
    }
    buffer += 'T';
    AppendNumber(buffer, type != nullptr ? type->GetIcon() : kUnfiledIcon);
    AppendText(buffer, type != nullptr ? type->GetName() : UnfiledName(), key);
    for (std::size_t i = 0; i < CBaseItem::kFieldCount; ++i) {
        AppendText(buffer, type != nullptr ? type->GetField(i) : std::string_view(), key);
    }
    AppendNumber(buffer, type != nullptr ? type->GetMasks() : 0);
    // The type line ends with a comma before its CR LF, which the record line does not have.
    buffer += ",\r\n";
    return true;
}

bool WriteCvxRecordLine(std::string& buffer, ExchangeKind kind, const CBlowfish* key,
                        const CRecord& record, const CTypeItem* type, const CCategoryItem* group,
                        bool withAttachments) {
    if (!IsWrittenCvxKind(kind)) {
        return false;
    }
    buffer += 'F';
    AppendNumber(buffer, record.GetIcon());
    for (std::size_t i = 0; i < CBaseItem::kFieldCount; ++i) {
        AppendText(buffer, record.GetField(i), key);
    }
    // Only v4.0 lines carry these three values, and without withAttachments they are still
    // written, empty, so the line keeps the same number of values.
    if (kind == ExchangeKind::CvxV4) {
        AppendText(buffer, withAttachments ? record.GetAttachmentName() : std::string(), key);
        AppendText(buffer, withAttachments ? record.GetAttachmentKey() : std::string(), key);
        AppendText(buffer, withAttachments ? record.GetID().ToText() : std::string(), key);
    }
    AppendNumber(buffer, record.GetMasks());
    for (std::size_t i = 0; i < CBaseItem::kFieldCount; ++i) {
        AppendText(buffer, record.GetFieldTitle(i, type, false), key);
    }
    AppendText(buffer, group != nullptr ? group->GetName() : UnfiledName(), key);
    AppendText(buffer, record.GetNote(), key);
    buffer += "\r\n";
    return true;
}

} // namespace cofferly
