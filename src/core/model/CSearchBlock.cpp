/*
 * Copies the search texts of a record list into one string in list order and maps a byte offset
 * back to its record.
 */
#include "core/model/CSearchBlock.h"

#include "core/crypto/SecureWipe.h"
#include "core/model/CRecordList.h"

#include <algorithm>

namespace cofferly {

CSearchBlock::CSearchBlock(const CRecordList& records) {
    std::size_t size = 0;
    // A first pass sums the sizes so the string is allocated once.
    for (const CRecord* record : records)
        size += record->GetSearchText().Text().size();
    m_text.reserve(size);
    m_ends.reserve(records.GetCount());
    m_records.reserve(records.GetCount());
    for (CRecord* record : records) {
        m_text += record->GetSearchText().Text();
        // m_ends[i] is the offset just past record i's text.
        m_ends.push_back(m_text.size());
        m_records.push_back(record);
    }
}

CSearchBlock::~CSearchBlock() {
    SecureWipe(m_text);
}

std::size_t CSearchBlock::IndexOf(std::size_t at) const {
    // The first end past at wins, skipping empty texts: ends 3, 3, 7 put offset 3 in record 2.
    return static_cast<std::size_t>(std::upper_bound(m_ends.begin(), m_ends.end(), at) -
                                    m_ends.begin());
}

} // namespace cofferly
