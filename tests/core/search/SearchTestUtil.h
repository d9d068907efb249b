#pragma once

#include "core/model/CRecordList.h"

#include <cstdint>
#include <memory>
#include <string>

namespace cofferly::search_testing {

// An id whose last byte is n, so tests can name ids by small numbers.
inline CUID IdOf(std::uint8_t n, std::uint8_t high = 0x10) {
    return CUID({high, 0, 0, 0, 0, 0, 0, n});
}

// Appends a record with the given field 1 value, record id, type and group; returns it.
inline CRecord* AddRecord(CRecordList& records, std::string field1, CUID recordID = CUID(),
                          CUID typeID = IdOf(1, 0x20), CUID groupID = IdOf(1, 0x30)) {
    auto record = CRecordList::CreateItem();
    record->SetField(0, std::move(field1));
    record->SetID(recordID);
    record->SetTypeID(typeID);
    record->SetGroupID(groupID);
    return static_cast<CRecord*>(records.Add(std::move(record)));
}

} // namespace cofferly::search_testing
