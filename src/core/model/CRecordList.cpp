/*
 * Filters, counts and indexes the list's records by type and group, passes type edits on to the
 * matching records, drops empty records and hands out a cached search block. Every filtered walk
 * goes through Matches, so counting, indexing and type propagation all skip deleted records alike.
 * The search block is rebuilt under its mutex whenever the process-wide search-text generation or
 * m_revision, which RemoveEmptyRecords bumps, differs from the values saved at the last build.
 */
#include "core/model/CRecordList.h"

#include "core/model/CTypeItem.h"

namespace cofferly {

bool CRecordList::Matches(const CRecord& record, const CUID& typeFilter, const CUID& groupFilter) {
    // The deleted check comes first, so even a filter of two wildcards leaves deleted records out.
    if (record.IsDeleted())
        return false;
    const CUID wildcard = CUID::Wildcard();
    if (typeFilter == wildcard && groupFilter == wildcard)
        return true;
    // Each filter is checked on its own: a type filter with a wildcard group passes every group of
    // that type.
    if (typeFilter != wildcard && typeFilter != record.GetTypeID())
        return false;
    if (groupFilter != wildcard && groupFilter != record.GetGroupID())
        return false;
    return true;
}

std::size_t CRecordList::CountMatching(const CUID& typeFilter, const CUID& groupFilter) const {
    std::size_t count = 0;
    for (const CRecord* record : *this) {
        if (Matches(*record, typeFilter, groupFilter))
            ++count;
    }
    return count;
}

CRecord* CRecordList::GetMatchingAt(const CUID& typeFilter, const CUID& groupFilter,
                                    std::size_t n) const {
    for (CRecord* record : *this) {
        if (!Matches(*record, typeFilter, groupFilter))
            continue;
        // Counts down over matching records only: with n = 2 the third match is returned, and a
        // list with two matches gives null.
        if (n == 0)
            return record;
        --n;
    }
    return nullptr;
}

void CRecordList::MarkDeleted(CBaseItem* item) {
    // Null and items of any other kind are ignored rather than passed to the base list.
    if (item != nullptr && item->GetKind() == kKindRecord)
        CObjectList::MarkDeleted(item);
}

CRecord* CRecordList::FindRecordByID(const CUID& recordID) const {
    // FindByID searches the base list; the cast treats whatever it finds as a CRecord.
    return static_cast<CRecord*>(FindByID(recordID));
}

void CRecordList::PropagateTypeChange(const CTypeItem& type, std::uint16_t clearMask,
                                      std::uint16_t maskMask, bool copyIcon) {
    const CUID typeID = type.GetID();
    for (CRecord* record : *this) {
        // Filtering by the type id with a wildcard group also leaves deleted records untouched.
        if (!Matches(*record, typeID, CUID::Wildcard()))
            continue;
        for (std::size_t i = 0; i < CBaseItem::kFieldCount; ++i) {
            // Bit i of each mask stands for field i: clearMask 0x0005 clears the custom titles of
            // fields 0 and 2.
            if ((clearMask >> i & 1u) != 0)
                record->SetCustomTitle(i, std::string());
            if ((maskMask >> i & 1u) != 0)
                record->SetFieldMasked(i, type.IsFieldMasked(i));
        }
        if (copyIcon)
            record->SetIcon(type.GetIcon());
        record->SetModified(true);
    }
}

std::size_t CRecordList::RemoveEmptyRecords() {
    // Bumping the revision makes the next GetSearchBlock call build a new block without the
    // removed records.
    ++m_revision;
    return m_items.remove_if([](const auto& item) { return item->IsEmpty(); });
}

std::shared_ptr<const CSearchBlock> CRecordList::GetSearchBlock() const {
    const std::lock_guard lock(m_searchBlockMutex);
    // Read before the texts are copied: a change made meanwhile leaves the block out of date.
    const std::uint64_t generation = CSearchText::Generation();
    // Any one of three conditions rebuilds: no block yet, some search text changed since the last
    // build, or the list's revision moved.
    if (!m_searchBlock || generation != m_searchBlockGeneration ||
        m_revision != m_searchBlockRevision) {
        m_searchBlock = std::make_shared<const CSearchBlock>(*this);
        m_searchBlockGeneration = generation;
        m_searchBlockRevision = m_revision;
    }
    return m_searchBlock;
}

} // namespace cofferly
