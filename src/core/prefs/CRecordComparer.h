#pragma once

#include "core/platform/LocaleInfo.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace cofferly {

class CCategoryList;
class CRecord;
class CTypesList;

// Orders the records of the list by a sort key: the key's column first, then on a tie up to
// three following columns (after column 13 comes column 0; column 14 is compared only as the
// key's own column), the whole result reversed for a descending key. Text cells go through
// the cell comparison; the type and group columns show the names found in the given lists.
class CRecordComparer {
public:
    static constexpr std::size_t kMaxComparedColumns = 4;

    struct ColumnChain {
        std::array<int, kMaxComparedColumns> ids{};
        std::size_t count = 0;
    };

    // The lists may be null (their columns then read as empty) and must outlive the comparer.
    CRecordComparer(std::uint32_t sortKey, const LocaleInfo& locale,
                    const CTypesList* types = nullptr, const CCategoryList* groups = nullptr);

    // The columns compared in turn; none for a column id outside 0..14.
    static ColumnChain ComparedColumns(int sortColumn);

    // Negative when a sorts first under the key, zero when the compared columns all tie.
    int Compare(const CRecord& a, const CRecord& b) const;

    // The positions of records in sorted order. Stable: records that tie keep their order.
    // Each cell's comparison key is worked out at most once, so comparing never allocates.
    std::vector<std::size_t> SortedOrder(std::span<const CRecord* const> records) const;
    void Sort(std::vector<const CRecord*>& records) const;
    void Sort(std::vector<CRecord*>& records) const;

private:
    friend class CRecordSortSession;

    std::uint32_t m_sortKey;
    LocaleInfo m_locale;
    const CTypesList* m_types;
    const CCategoryList* m_groups;
    ColumnChain m_chain;
};

} // namespace cofferly
