/*
 * Builds a test vault in memory. Each helper adds a type, group or record to a CDatabaseObj with
 * an id made by IdOf and returns a typed pointer to the stored item, so tests can keep it and
 * change it later.
 */
#pragma once

#include "core/model/CDatabaseObj.h"

#include <cstdint>
#include <memory>
#include <string>

namespace cofferly::view_testing {

// An id whose last byte is n and whose first byte tells types (0x20) from groups (0x30).
inline CUID IdOf(std::uint8_t n, std::uint8_t high) {
    return CUID({high, 0, 0, 0, 0, 0, 0, n});
}

inline CTypeItem* AddType(CDatabaseObj& db, std::uint8_t n, std::string name) {
    auto type = CTypesList::CreateItem();
    type->SetID(IdOf(n, 0x20));
    type->SetName(std::move(name));
    return static_cast<CTypeItem*>(db.GetTypes().Insert(std::move(type)));
}

inline CCategoryItem* AddGroup(CDatabaseObj& db, std::uint8_t n, std::string name) {
    auto group = CCategoryList::CreateItem();
    group->SetID(IdOf(n, 0x30));
    group->SetName(std::move(name));
    return static_cast<CCategoryItem*>(db.GetGroups().Insert(std::move(group)));
}

inline CRecord* AddRecord(CDatabaseObj& db, const CBaseItem* type, const CBaseItem* group,
                          std::string field1) {
    auto record = CRecordList::CreateItem();
    record->SetType(static_cast<const CTypeItem*>(type));
    record->SetGroupID(group->GetID());
    record->SetField(0, std::move(field1));
    // Add returns the stored item as a base pointer, and the cast holds because a CRecordList item
    // went in.
    return static_cast<CRecord*>(db.GetRecords().Add(std::move(record)));
}

} // namespace cofferly::view_testing
