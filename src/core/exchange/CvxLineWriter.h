#pragma once

#include "core/exchange/ExchangeKind.h"

#include <string>

namespace cofferly {

class CBlowfish;
class CCategoryItem;
class CRecord;
class CTypeItem;

// Appends the type line of a v3.0 or v4.0 cvx file (kinds 4 and 5) for the type, or the
// "Unfiled" type line when type is null (no type, or a type no longer in the vault). Text
// values are protected when a key is given. False, with nothing written, for other kinds.
bool WriteCvxTypeLine(std::string& buffer, ExchangeKind kind, const CBlowfish* key,
                      const CTypeItem* type);

// Appends the v3.0 or v4.0 record line of the record. type is the record's type (null when it
// has none or it is missing) and gives the field titles; group is the record's group (null
// when missing, written as "Unfiled"). A v4.0 line carries the attachment name, key and the
// record id text when withAttachments is set, three empty values otherwise. False, with
// nothing written, for kinds other than 4 and 5.
bool WriteCvxRecordLine(std::string& buffer, ExchangeKind kind, const CBlowfish* key,
                        const CRecord& record, const CTypeItem* type, const CCategoryItem* group,
                        bool withAttachments);

// The name written for a missing type or group.
const std::string& UnfiledName();

} // namespace cofferly
