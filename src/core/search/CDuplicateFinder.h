#pragma once

#include <cstdint>
#include <vector>

namespace cofferly {

class CRecord;
class CRecordList;

// Finds the records that repeat an earlier record of the vault. Two records are equal when
// neither is deleted and field 1, type, group, fields 2 to 9, attachment name and note hold the
// same bytes; field 10, titles, masks, icon, counts and ids do not matter.
class CDuplicateFinder {
public:
    static bool IsDuplicate(const CRecord& a, const CRecord& b);
    // A hash of exactly the compared values: equal records hash alike.
    static std::uint64_t Hash(const CRecord& record);
    // Every record that equals an earlier one, grouped by the earliest record of each set (in
    // list order of those) and in list order within a group: the order of comparing each
    // remaining record with every later one, reached in one hashing pass.
    static std::vector<CRecord*> FindDuplicates(const CRecordList& records);
};

} // namespace cofferly
