#pragma once

#include "core/model/CObjectList.h"
#include "core/model/CRecord.h"
#include "core/model/CSearchBlock.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace cofferly {

class CTypeItem;

// All records, in the order the server sent them.
class CRecordList : public CObjectList {
public:
    int GetKind() const override { return kKindRecord; }

    static std::unique_ptr<CRecord> CreateItem() { return std::make_unique<CRecord>(); }

    // Whether a record passes the type and group filters; the wildcard id matches every type or
    // group, and deleted records never match.
    static bool Matches(const CRecord& record, const CUID& typeFilter, const CUID& groupFilter);
    std::size_t CountMatching(const CUID& typeFilter, const CUID& groupFilter) const;
    // The n-th matching record (from 0), null when there are fewer.
    CRecord* GetMatchingAt(const CUID& typeFilter, const CUID& groupFilter, std::size_t n) const;
    // Only records are marked.
    void MarkDeleted(CBaseItem* item) override;
    // The first record with that server record id; null for the null id.
    CRecord* FindRecordByID(const CUID& recordID) const;
    // After a type edit: for each of the type's records, clear the custom titles of the fields in
    // clearMask, take the type's mask bits of the fields in maskMask, optionally take its icon,
    // and mark the record modified.
    void PropagateTypeChange(const CTypeItem& type, std::uint16_t clearMask, std::uint16_t maskMask,
                             bool copyIcon);

    Iterator<CRecord> begin() const { return Iterator<CRecord>(m_items.begin()); }
    Iterator<CRecord> end() const { return Iterator<CRecord>(m_items.end()); }

    // Drops every record whose ten fields are empty; returns how many went.
    std::size_t RemoveEmptyRecords();

    // The records' search texts in one block, made again only after a record or the list
    // changed. Safe to call from several threads; each caller keeps the snapshot it got.
    std::shared_ptr<const CSearchBlock> GetSearchBlock() const;

private:
    mutable std::mutex m_searchBlockMutex;
    mutable std::shared_ptr<const CSearchBlock> m_searchBlock;
    mutable std::uint64_t m_searchBlockGeneration = 0;
    mutable std::uint64_t m_searchBlockRevision = 0;
};

} // namespace cofferly
