// The search and duplicate detection over a 100,000-record vault held in memory, each next to its
// yardstick: a memchr scan of every field and note byte (value by value, and the same bytes laid
// out in one block) for the search re-filter, one hashing pass over the compared values for
// duplicate detection.
#include "core/model/CRecordList.h"
#include "core/search/CDuplicateFinder.h"
#include "core/search/CSearchFilter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using cofferly::CDuplicateFinder;
using cofferly::CRecord;
using cofferly::CRecordList;
using cofferly::CSearchFilter;
using cofferly::CUID;

// This count sets the vault's size, and the result lists below reserve this much room.
constexpr std::size_t kRecordCount = 100000;
// Planted in one record in a hundred, in a random field or the note and in mixed case.
constexpr const char* kRareWord = "Sorrel";

const char* const kWords[] = {
    "account", "bank",    "mail",   "server", "login",   "office", "home",   "shared",
    "admin",   "backup",  "router", "wifi",   "payroll", "vendor", "client", "portal",
    "team",    "finance", "legal",  "sales",  "support", "build",  "deploy", "staging",
    "north",   "south",   "east",   "west",   "door",    "alarm",  "card",   "phone"};

// The constructor builds every record from the fixed seed 4242, so each run sees the same data;
// records stays public so the benchmarks can read it.
class Vault {
public:
    Vault() {
        std::mt19937 random(4242);
        std::vector<CRecord*> made;
        made.reserve(kRecordCount);
        for (std::size_t i = 0; i < kRecordCount; ++i) {
            auto record = CRecordList::CreateItem();
            // One record in twenty repeats an earlier one; only its modification date differs.
            if (!made.empty() && random() % 20 == 0) {
                *record = *made[random() % made.size()];
                record->SetField(9, "January 01, 2027");
            } else {
                Fill(*record, random);
            }
            record->SetID(CUID::Generate());
            // made holds pointers to the records added so far, so later records can pick one of
            // them to copy.
            made.push_back(static_cast<CRecord*>(records.Add(std::move(record))));
        }
    }

    CRecordList records;

private:
    static std::string Words(std::mt19937& random, std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            if (i != 0)
                text += random() % 8 == 0 ? "\r\n" : " ";
            std::string word = kWords[random() % std::size(kWords)];
            if (random() % 4 == 0)
                word[0] = static_cast<char>(word[0] - 32);
            text += word;
        }
        return text;
    }

    static void Fill(CRecord& record, std::mt19937& random) {
        // There are twelve type IDs and eight group IDs, and within each kind they differ only in
        // the last byte.
        record.SetTypeID(CUID({0x20, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(random() % 12)}));
        record.SetGroupID(CUID({0x30, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(random() % 8)}));
        record.SetField(0, Words(random, 1 + random() % 3));                            // title
        record.SetField(1, Words(random, 1) + "." + Words(random, 1) + "@example.com"); // user
        std::string password(12 + random() % 8, 'x');
        for (char& c : password)
            c = static_cast<char>('!' + random() % 90);
        record.SetField(2, password);
        record.SetField(3, "https://" + Words(random, 1) + ".example.com/" + Words(random, 1));
        // Each of fields 4 to 8 is filled in about one record in four.
        for (std::size_t f = 4; f < 9; ++f) {
            if (random() % 4 == 0)
                record.SetField(f, Words(random, 1 + random() % 3));
        }
        record.SetField(9, "December 08, 2026");
        if (random() % 2 == 0)
            record.SetNote(Words(random, random() % 30));
        if (random() % 100 == 0) {
            // A where of 0 to 9 picks a field and 10 picks the note; the word is added after a
            // space, as "Sorrel" or "SORREL".
            const std::size_t where = random() % 11;
            std::string word = kRareWord;
            if (random() % 2 == 0)
                word = "SORREL";
            if (where == 10)
                record.SetNote(record.GetNote() + " " + word);
            else
                record.SetField(where, record.GetField(where) + " " + word);
        }
    }
};

const Vault& SharedVault() {
    // This static local is built on the first call, during the setup of whichever benchmark runs
    // first, and every later benchmark shares it.
    static const Vault vault;
    return vault;
}

void FieldBytesScan(benchmark::State& state) {
    const CRecordList& records = SharedVault().records;
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::size_t hits = 0;
        // bytes is reset each round, so after the loop it holds the size of one pass for the rate
        // and the counter.
        bytes = 0;
        for (const CRecord* record : records) {
            for (std::size_t f = 0; f < CRecord::kFieldCount; ++f) {
                const std::string& value = record->GetField(f);
                // No generated value contains the byte 0x01, so each memchr reads its whole value;
                // hits stays zero and only keeps the scan from being optimized away.
                hits += std::memchr(value.data(), '\x01', value.size()) != nullptr;
                bytes += value.size();
            }
            const std::string& note = record->GetNote();
            hits += std::memchr(note.data(), '\x01', note.size()) != nullptr;
            bytes += note.size();
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(FieldBytesScan)->Unit(benchmark::kMillisecond);

void ContiguousTextScan(benchmark::State& state) {
    std::string text;
    // The block is built before timing starts, so the loop times only one memchr over it.
    for (const CRecord* record : SharedVault().records)
        text += record->GetSearchText().Text();
    for (auto _ : state) {
        const void* hit = std::memchr(text.data(), '\x01', text.size());
        benchmark::DoNotOptimize(hit);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(ContiguousTextScan)->Unit(benchmark::kMillisecond);

void SearchRefilter(benchmark::State& state) {
    const CRecordList& records = SharedVault().records;
    const CSearchFilter filter("sorrel", cofferly::SearchOptions{});
    std::vector<CRecord*> shown;
    // Room for every record is reserved once, and clear keeps that capacity, so all timed passes
    // reuse one buffer.
    shown.reserve(records.GetCount());
    for (auto _ : state) {
        shown.clear();
        filter.Collect(records, CUID::Wildcard(), CUID::Wildcard(), shown);
        benchmark::DoNotOptimize(shown.data());
    }
    // The counter reports the number of matches from the last pass.
    state.counters["matches"] = static_cast<double>(shown.size());
}
BENCHMARK(SearchRefilter)->Unit(benchmark::kMillisecond);

// A record edited between two re-filters: the record list's search block is made again.
void SearchRefilterAfterEdit(benchmark::State& state) {
    const CRecordList& records = SharedVault().records;
    // records is a const reference, but its elements are non-const pointers, so this edit changes
    // the shared vault.
    CRecord* edited = *records.begin();
    const std::string original = edited->GetField(0);
    const CSearchFilter filter("sorrel", cofferly::SearchOptions{});
    std::vector<CRecord*> shown;
    shown.reserve(records.GetCount());
    std::size_t round = 0;
    for (auto _ : state) {
        // ++round % 2 makes the suffix go "1", "0", "1" and so on, so each round's title differs
        // from the one before.
        edited->SetField(0, original + std::to_string(++round % 2));
        shown.clear();
        filter.Collect(records, CUID::Wildcard(), CUID::Wildcard(), shown);
        benchmark::DoNotOptimize(shown.data());
    }
    // Field 0 is put back so that later benchmarks see the vault as it was built.
    edited->SetField(0, original);
}
BENCHMARK(SearchRefilterAfterEdit)->Unit(benchmark::kMillisecond);

void DuplicateHashPass(benchmark::State& state) {
    const CRecordList& records = SharedVault().records;
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (const CRecord* record : records) {
            // Deleted records are skipped; adding up the hashes keeps every Hash call from being
            // optimized away.
            if (!record->IsDeleted())
                sum += CDuplicateFinder::Hash(*record);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(DuplicateHashPass)->Unit(benchmark::kMillisecond);

void FindDuplicates(benchmark::State& state) {
    const CRecordList& records = SharedVault().records;
    std::size_t found = 0;
    for (auto _ : state) {
        const std::vector<CRecord*> duplicates = CDuplicateFinder::FindDuplicates(records);
        found = duplicates.size();
        benchmark::DoNotOptimize(duplicates.data());
    }
    // The counter reports the size of the result from the last pass.
    state.counters["duplicates"] = static_cast<double>(found);
}
BENCHMARK(FindDuplicates)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
