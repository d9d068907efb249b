#pragma once

#include "core/model/CUID.h"
#include "core/platform/LocaleInfo.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cofferly {

class CCategoryList;
class CRecord;
class CRecordList;
class CTypesList;

// The rows of the list-mode record list: pointers to the vault's records in display order.
//
// Threads: the rows hold record pointers only between a Fill and the next Release. A worker
// that changes the vault's lists (reload, import, delete, backup) is started only after
// Release, and the rows are filled again only after that worker has finished; in between
// nothing here touches a record.
class CRecordListRows {
public:
    // The records that match the type and the group, in list order.
    void Fill(const CRecordList& records, const CUID& typeFilter, const CUID& groupFilter);
    // Rows chosen elsewhere (a search), in the order given.
    void Fill(std::vector<CRecord*> rows) { m_rows = std::move(rows); }
    void Release() { m_rows.clear(); }

    std::size_t Count() const { return m_rows.size(); }
    // Null for a row past the end.
    CRecord* At(std::size_t row) const { return row < m_rows.size() ? m_rows[row] : nullptr; }
    // The record's row, -1 when it is not shown.
    int RowOf(const CRecord* record) const;
    const std::vector<CRecord*>& Rows() const { return m_rows; }

    // Orders the rows by the sort key (stable). Returns, for each old row, its new row.
    std::vector<std::size_t> Sort(std::uint32_t sortKey, const LocaleInfo& locale,
                                  const CTypesList& types, const CCategoryList& groups);

private:
    std::vector<CRecord*> m_rows;
};

} // namespace cofferly
