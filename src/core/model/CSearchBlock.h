#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cofferly {

class CRecord;
class CRecordList;

// The search texts of all records of a list back to back, in list order, so that a re-filter
// scans one block of memory and visits only the records whose text holds the search. A
// snapshot: the list makes a new one when a record or the list changed.
class CSearchBlock {
public:
    explicit CSearchBlock(const CRecordList& records);
    CSearchBlock(const CSearchBlock&) = delete;
    CSearchBlock& operator=(const CSearchBlock&) = delete;
    // The texts are copies of decrypted values: zeroed before release.
    ~CSearchBlock();

    std::string_view Text() const { return m_text; }
    std::size_t GetCount() const { return m_records.size(); }
    CRecord* GetRecord(std::size_t index) const { return m_records[index]; }
    std::size_t End(std::size_t index) const { return m_ends[index]; }
    // The record whose text holds the byte at offset at (< Text().size()).
    std::size_t IndexOf(std::size_t at) const;

private:
    std::string m_text;
    std::vector<std::size_t> m_ends;
    std::vector<CRecord*> m_records;
};

} // namespace cofferly
