#include "core/prefs/CRecordComparer.h"

#include "core/model/CCategoryList.h"
#include "core/model/CRecord.h"
#include "core/model/CShowColumns.h"
#include "core/model/CTypesList.h"
#include "core/prefs/CCellComparer.h"
#include "core/prefs/SortKey.h"

#include <algorithm>
#include <string>
#include <utility>

namespace cofferly {

namespace {

template <typename T> int ThreeWay(T a, T b) {
    return (b < a) - (a < b);
}

constexpr std::uint32_t kIconMask = 0xFFFF;
constexpr std::uint32_t kNoteMark = 0x10000;
constexpr std::uint32_t kAttachmentMark = 0x20000;
constexpr std::uint64_t kIndexMask = (std::uint64_t{1} << 48) - 1;

// A text summary packs the first sixteen (or eight) collation units, zero-padded, so a key no
// longer than that is all in its summary: two such keys of equal summaries and equal lengths are
// equal under the text rule, the only rule a summarised text follows. (The length counts because
// a text holding a zero byte has zero units of its own.) Gives the key's length plus one for such
// a key, else zero.
std::uint8_t WholeKeyMark(const CellKey* key) {
    if (key == nullptr) {
        return 0;
    }
    const std::size_t capacity = key->summaryKind == CellKey::kShortTextSummary ? 16
                                 : key->summaryKind == CellKey::kTextSummary    ? 8
                                                                                : 0;
    if (capacity == 0 || key->collationLength > capacity) {
        return 0;
    }
    return static_cast<std::uint8_t>(key->collationLength + 1);
}

const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

} // namespace

// The cell keys of one sort, each column's worked out when a comparison first needs one.
class CRecordSortSession {
public:
    CRecordSortSession(const CRecordComparer& owner, std::span<const CRecord* const> records)
        : m_owner(owner), m_records(records), m_cells(owner.m_locale) {}

    // Works out the keys of the sort column for every record at once.
    void BuildFirstColumn() {
        if (!m_records.empty() && m_owner.m_chain.count != 0 &&
            HasCellKeys(m_owner.m_chain.ids[0])) {
            Key(0, m_owner.m_chain.ids[0], 0);
        }
    }

    // The sort column's key of a record once BuildFirstColumn has run; null for the columns
    // that have no cell keys.
    const CellKey* FirstColumnKey(std::size_t index) const {
        if (m_owner.m_chain.count == 0 || !HasCellKeys(m_owner.m_chain.ids[0])) {
            return nullptr;
        }
        return &m_keys[0][index];
    }

    // From the chain's firstSlot on: a caller that already knows the earlier columns tie
    // starts further along.
    int Compare(std::size_t a, std::size_t b, std::size_t firstSlot = 0) {
        const CRecordComparer::ColumnChain& chain = m_owner.m_chain;
        for (std::size_t slot = firstSlot; slot < chain.count; ++slot) {
            const int result = CompareColumn(slot, chain.ids[slot], a, b);
            if (result != 0) {
                return sortkey::IsAscending(m_owner.m_sortKey) ? result : -result;
            }
        }
        return 0;
    }

    // The icon number, note and attachment of a record in one word, gathered for all records
    // the first time a comparison needs one, so ties do not reach into the records.
    std::uint32_t Marks(std::size_t index) {
        if (m_marks.empty()) {
            m_marks.reserve(m_records.size());
            for (const CRecord* record : m_records) {
                m_marks.push_back(record->GetIcon() | (record->GetNote().empty() ? 0 : kNoteMark) |
                                  (record->HasAttachment() ? kAttachmentMark : 0));
            }
        }
        return m_marks[index];
    }

private:
    static bool HasCellKeys(int column) {
        return column != kColumnIcon && column != kColumnNote && column != kColumnAttachment;
    }

    int CompareColumn(std::size_t slot, int column, std::size_t a, std::size_t b) {
        switch (column) {
        case kColumnIcon:
            return ThreeWay(Marks(a) & kIconMask, Marks(b) & kIconMask);
        case kColumnNote:
            return ThreeWay(Marks(a) & kNoteMark, Marks(b) & kNoteMark);
        case kColumnAttachment:
            return ThreeWay(Marks(a) & kAttachmentMark, Marks(b) & kAttachmentMark);
        default:
            return m_cells.Compare(Key(slot, column, a), Key(slot, column, b));
        }
    }

    const CellKey& Key(std::size_t slot, int column, std::size_t index) {
        // A column's keys are worked out for all records, in order, when the first
        // comparison needs one; a tie-break column takes no room until some tie reaches it.
        std::vector<CellKey>& keys = m_keys[slot];
        if (keys.empty() && !m_records.empty()) {
            std::size_t characters = 0;
            for (const CRecord* record : m_records) {
                characters += CellText(*record, column).size();
            }
            m_cells.Reserve(characters);
            keys.reserve(m_records.size());
            for (const CRecord* record : m_records) {
                const std::string& text = CellText(*record, column);
                keys.push_back(column == kColumnDateModified ? m_cells.BuildModificationDate(text)
                                                             : m_cells.Build(text));
            }
        }
        return keys[index];
    }

    const std::string& CellText(const CRecord& record, int column) const {
        if (column == kColumnType) {
            // As the list shows it: "Unfiled" for a record whose type is missing.
            return m_owner.m_types != nullptr ? m_owner.m_types->GetTypeName(record.GetTypeID())
                                              : EmptyText();
        }
        if (column == kColumnGroup) {
            const CCategoryItem* group = m_owner.m_groups != nullptr
                                             ? m_owner.m_groups->FindGroup(record.GetGroupID())
                                             : nullptr;
            return group != nullptr ? group->GetName() : EmptyText();
        }
        return record.GetField(static_cast<std::size_t>(column - kColumnField1));
    }

    const CRecordComparer& m_owner;
    std::span<const CRecord* const> m_records;
    CCellComparer m_cells;
    std::array<std::vector<CellKey>, CRecordComparer::kMaxComparedColumns> m_keys;
    std::vector<std::uint32_t> m_marks;
};

CRecordComparer::CRecordComparer(std::uint32_t sortKey, const LocaleInfo& locale,
                                 const CTypesList* types, const CCategoryList* groups)
    : m_sortKey(sortKey), m_locale(locale), m_types(types), m_groups(groups),
      m_chain(ComparedColumns(sortkey::Column(sortKey))) {}

CRecordComparer::ColumnChain CRecordComparer::ComparedColumns(int sortColumn) {
    ColumnChain chain;
    if (!CShowColumns::IsValidId(sortColumn)) {
        return chain;
    }
    int column = sortColumn;
    while (true) {
        chain.ids[chain.count++] = column;
        if (chain.count == kMaxComparedColumns || column == kColumnAttachment) {
            break;
        }
        column = column == kColumnNote ? kColumnIcon : column + 1;
    }
    return chain;
}

int CRecordComparer::Compare(const CRecord& a, const CRecord& b) const {
    const std::array<const CRecord*, 2> pair = {&a, &b};
    CRecordSortSession session(*this, pair);
    return session.Compare(0, 1);
}

std::vector<std::size_t>
CRecordComparer::SortedOrder(std::span<const CRecord* const> records) const {
    CRecordSortSession session(*this, records);
    session.BuildFirstColumn();

    // The elements carry the sort column's summary, so most comparisons are settled without
    // leaving the array being sorted; they stay small to keep the merges light. The record's
    // position shares a word with the summary kind and the whole-key mark (no array of records
    // nears 2^48 entries).
    struct Element {
        std::uint64_t summary;
        std::uint64_t summaryTail;
        std::uint64_t tag;

        std::uint8_t Kind() const { return static_cast<std::uint8_t>(tag >> 56); }
        // Equal summaries with equal non-zero marks are a tie in the sort column.
        std::uint8_t WholeMark() const { return static_cast<std::uint8_t>(tag >> 48); }
        std::size_t Index() const { return static_cast<std::size_t>(tag & kIndexMask); }
    };
    std::vector<Element> elements(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const CellKey* key = session.FirstColumnKey(i);
        const std::uint8_t kind = key != nullptr ? key->summaryKind : CellKey::kNoSummary;
        elements[i] =
            Element{key != nullptr ? key->summary : 0, key != nullptr ? key->summaryTail : 0,
                    (static_cast<std::uint64_t>(kind) << 56) |
                        (static_cast<std::uint64_t>(WholeKeyMark(key)) << 48) | i};
        // Dates are compared whole by their summary, and ties on them go on to the note and
        // then the icon column: the tail takes those, so that the next column compared after
        // an equal summary is the fourth.
        if (kind == CellKey::kDateSummary) {
            const std::uint32_t marks = session.Marks(i);
            elements[i].summaryTail =
                ((marks & kNoteMark) != 0 ? 0x10000u : 0u) | (marks & kIconMask);
        }
    }
    const bool ascending = sortkey::IsAscending(m_sortKey);
    // A stable merge sort: the cell rules are not transitive across rules (a date, a number
    // and a text can form a cycle), and unlike std::sort a merge sort never runs past the
    // range when the ordering is inconsistent.
    std::stable_sort(elements.begin(), elements.end(),
                     [&session, ascending](const Element& a, const Element& b) {
                         const std::uint8_t kind = a.Kind();
                         if (kind != CellKey::kNoSummary && kind == b.Kind()) {
                             if (a.summary != b.summary || a.summaryTail != b.summaryTail) {
                                 const auto first = std::pair(a.summary, a.summaryTail);
                                 const auto second = std::pair(b.summary, b.summaryTail);
                                 return ascending ? first < second : second < first;
                             }
                             if (kind == CellKey::kDateSummary) {
                                 return session.Compare(a.Index(), b.Index(), 3) < 0;
                             }
                             if (a.WholeMark() != 0 && a.WholeMark() == b.WholeMark()) {
                                 return session.Compare(a.Index(), b.Index(), 1) < 0;
                             }
                         }
                         return session.Compare(a.Index(), b.Index()) < 0;
                     });
    std::vector<std::size_t> order;
    order.reserve(elements.size());
    for (const Element& element : elements) {
        order.push_back(element.Index());
    }
    return order;
}

void CRecordComparer::Sort(std::vector<const CRecord*>& records) const {
    const std::vector<std::size_t> order = SortedOrder(records);
    std::vector<const CRecord*> sorted;
    sorted.reserve(records.size());
    for (const std::size_t index : order) {
        sorted.push_back(records[index]);
    }
    records.swap(sorted);
}

void CRecordComparer::Sort(std::vector<CRecord*>& records) const {
    const std::vector<const CRecord*> view(records.begin(), records.end());
    const std::vector<std::size_t> order = SortedOrder(view);
    std::vector<CRecord*> sorted;
    sorted.reserve(records.size());
    for (const std::size_t index : order) {
        sorted.push_back(records[index]);
    }
    records.swap(sorted);
}

} // namespace cofferly
