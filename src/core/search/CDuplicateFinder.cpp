/*
 * Finds duplicate records in a single pass. Each live record is hashed over exactly the values
 * IsDuplicate compares. An open-addressing table maps each hash to an equal set, headed by the
 * earliest record with those values. Later records that equal a set's head are chained through a
 * next-index array. The chains are then read out set by set, in the order the sets were created,
 * which gives the same order as comparing every record with each later one.
 */
#include "core/search/CDuplicateFinder.h"

#include "core/model/CRecordList.h"

#include <cstring>
#include <limits>
#include <string_view>

namespace cofferly {

namespace {

constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

// The multiply spreads the input bits toward the high end, and the shift folds them back into the
// low bits.
std::uint64_t MixWord(std::uint64_t hash, std::uint64_t word) {
    hash = (hash ^ word) * kMultiplier;
    return hash ^ (hash >> 29);
}

std::uint64_t HashBytes(std::uint64_t hash, std::string_view text) {
    const char* p = text.data();
    std::size_t left = text.size();
    // Whole 8-byte words are copied with memcpy, which needs no alignment; each word's value
    // follows the host's byte order.
    for (; left >= 8; left -= 8, p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        hash = MixWord(hash, word);
    }
    // The tail fills at most seven low bytes; the length in the top byte keeps "a" + "bc" apart
    // from "ab" + "c".
    std::uint64_t tail = 0;
    // When no bytes are left this copies nothing, and the tail is just the length mark. For "abc",
    // the tail holds the three bytes in its low end and 3 in its top byte.
    std::memcpy(&tail, p, left);
    return MixWord(hash, tail ^ (static_cast<std::uint64_t>(text.size()) << 56));
}

std::uint64_t HashID(std::uint64_t hash, const CUID& id) {
    std::uint64_t word;
    // Only the first eight bytes of the id are mixed in; any difference beyond them is left to
    // IsDuplicate to find.
    std::memcpy(&word, id.Bytes().data(), sizeof word);
    return MixWord(hash, word);
}

// The same marker stands for an empty slot, a set with no chained records, and the end of a chain.
// FindDuplicates refuses lists this large, so it can never be a real index.
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// One set of equal records: its earliest record and the chain of the later ones.
struct EqualSet {
    // The record that opened the set; each later record is compared with it.
    const CRecord* reference;
    std::uint64_t hash;
    // The candidate indexes of the first and last chained later records; both stay kNone until the
    // set gains a duplicate.
    std::uint32_t first = kNone;
    std::uint32_t last = kNone;
};

} // namespace

bool CDuplicateFinder::IsDuplicate(const CRecord& a, const CRecord& b) {
    if (a.IsDeleted() || b.IsDeleted())
        return false;
    if (a.GetField(0) != b.GetField(0) || a.GetTypeID() != b.GetTypeID() ||
        a.GetGroupID() != b.GetGroupID())
        return false;
    // Indexes 1 to 8 here cover the header's fields 2 to 9.
    for (std::size_t i = 1; i <= 8; ++i) {
        if (a.GetField(i) != b.GetField(i))
            return false;
    }
    return a.GetAttachmentName() == b.GetAttachmentName() && a.GetNote() == b.GetNote();
}

std::uint64_t CDuplicateFinder::Hash(const CRecord& record) {
    std::uint64_t hash = HashBytes(0, record.GetField(0));
    hash = HashID(hash, record.GetTypeID());
    hash = HashID(hash, record.GetGroupID());
    for (std::size_t i = 1; i <= 8; ++i)
        hash = HashBytes(hash, record.GetField(i));
    hash = HashBytes(hash, record.GetAttachmentName());
    hash = HashBytes(hash, record.GetNote());
    // The high half is folded into the low bits, which are the only bits the slot mask keeps.
    return hash ^ (hash >> 32);
}

std::vector<CRecord*> CDuplicateFinder::FindDuplicates(const CRecordList& records) {
    std::vector<CRecord*> candidates;
    // Deleted records are dropped here, so IsDuplicate's own deleted check never turns down a
    // candidate.
    candidates.reserve(records.GetCount());
    for (CRecord* record : records) {
        if (!record->IsDeleted())
            candidates.push_back(record);
    }
    std::vector<CRecord*> duplicates;
    // Indexes are 32-bit to keep the table small; a vault that large cannot be held anyway.
    if (candidates.size() < 2 || candidates.size() >= kNone)
        return duplicates;

    // The slot count is a power of two and at least twice the number of candidates. That lets a
    // mask replace the modulo and keeps the table at most half full, so probing always reaches an
    // empty slot. For example, 20 candidates give 64 slots.
    std::size_t slotCount = 16;
    while (slotCount < candidates.size() * 2)
        slotCount *= 2;
    const std::size_t slotMask = slotCount - 1;
    std::vector<std::uint32_t> slots(slotCount, kNone);
    std::vector<EqualSet> sets;
    sets.reserve(candidates.size());
    std::vector<std::uint32_t> next(candidates.size(), kNone);
    std::size_t found = 0;

    for (std::uint32_t i = 0; i < candidates.size(); ++i) {
        const CRecord& record = *candidates[i];
        const std::uint64_t hash = Hash(record);
        // This is linear probing. A filled slot whose set has a different hash, or whose head is
        // not equal, is a collision, and the next slot is tried.
        for (std::size_t slot = hash & slotMask;; slot = (slot + 1) & slotMask) {
            if (slots[slot] == kNone) {
                slots[slot] = static_cast<std::uint32_t>(sets.size());
                // A record equal to no earlier one opens a new set. Sets are numbered as they are
                // created, which is the list order of their heads.
                sets.push_back({&record, hash});
                break;
            }
            EqualSet& set = sets[slots[slot]];
            if (set.hash == hash && IsDuplicate(*set.reference, record)) {
                // i is appended to the set's chain: it becomes the first entry if the chain is
                // empty, otherwise it is linked after the current last entry.
                if (set.last == kNone)
                    set.first = i;
                else
                    next[set.last] = i;
                set.last = i;
                // found counts only chained records, not heads, so it is exactly the size of the
                // result.
                ++found;
                break;
            }
        }
    }

    duplicates.reserve(found);
    // Heads are never output, only the later records chained behind them.
    for (const EqualSet& set : sets) {
        for (std::uint32_t i = set.first; i != kNone; i = next[i])
            duplicates.push_back(candidates[i]);
    }
    return duplicates;
}

} // namespace cofferly
