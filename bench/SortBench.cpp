// Sorting 100,000 records with the record list's comparer, by a text column and by the
// modification-date column, next to std::sort of the same cell texts as plain strings. After the
// runs it prints each comparer sort's time as a multiple of its plain-string reference (the goal
// is at most 3) and the allocations each sort made per record, which stay a small constant
// because every cell's key is worked out once, not per comparison.
#include "core/model/CRecord.h"
#include "core/model/DateField.h"
#include "core/prefs/CRecordComparer.h"
#include "core/model/CShowColumns.h"
#include "core/prefs/SortKey.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace {

std::atomic<std::size_t> g_allocations{0};

} // namespace

// Kept out of line: inlined into their callers, the malloc and free inside would look
// mismatched with the new and delete expressions around them.
[[gnu::noinline]] void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void* memory) noexcept {
    std::free(memory);
}

[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

using cofferly::CRecord;
using cofferly::CRecordComparer;

constexpr std::size_t kRecordCount = 100'000;
constexpr std::size_t kTextField = 0; // field 1, column 3
constexpr std::size_t kDateField = 9; // field 10, column 12
constexpr cofferly::LocaleInfo kLocale{0, '.', '/'};

// Record titles like a vault holds them: a few words of mixed case, many sharing a start.
std::string RandomTitle(std::mt19937& random) {
    static const char* const kWords[] = {"Bank",  "mail", "Server", "router", "VPN",    "admin",
                                         "Cloud", "shop", "Office", "wiki",   "Backup", "git"};
    std::string title = kWords[random() % 12];
    title += ' ';
    title += kWords[random() % 12];
    title += ' ';
    for (int i = 0; i < 6; ++i) {
        title += static_cast<char>('a' + random() % 26);
    }
    return title;
}

struct Vault {
    std::vector<std::unique_ptr<CRecord>> records;
    std::vector<const CRecord*> view;
    std::vector<std::string> titles;
    std::vector<std::string> dates;

    Vault() {
        std::mt19937 random(2012);
        for (std::size_t i = 0; i < kRecordCount; ++i) {
            auto record = std::make_unique<CRecord>();
            record->SetField(kTextField, RandomTitle(random));
            cofferly::DateParts date;
            date.year = 2000 + static_cast<int>(random() % 25);
            date.month = 1 + static_cast<int>(random() % 12);
            date.day = 1 + static_cast<int>(random() % 28);
            record->SetField(kDateField, cofferly::FormatLongDate(date));
            titles.push_back(record->GetField(kTextField));
            dates.push_back(record->GetField(kDateField));
            view.push_back(record.get());
            records.push_back(std::move(record));
        }
    }
};

const Vault& TheVault() {
    static const Vault vault;
    return vault;
}

void SortRecords(benchmark::State& state, int column) {
    const Vault& vault = TheVault();
    const CRecordComparer comparer(cofferly::sortkey::Make(column, true), kLocale);
    std::size_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<const CRecord*> view = vault.view;
        state.ResumeTiming();
        const std::size_t before = g_allocations.load(std::memory_order_relaxed);
        comparer.Sort(view);
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(view.data());
    }
    state.counters["allocs_per_record"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations() * kRecordCount);
}

void StdSortStrings(benchmark::State& state, const std::vector<std::string>& keys) {
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> copy = keys;
        state.ResumeTiming();
        std::sort(copy.begin(), copy.end());
        benchmark::DoNotOptimize(copy.data());
    }
}

void BM_ComparerSortText(benchmark::State& state) {
    SortRecords(state, cofferly::kColumnField1);
}
void BM_StdSortText(benchmark::State& state) {
    StdSortStrings(state, TheVault().titles);
}
void BM_ComparerSortDate(benchmark::State& state) {
    SortRecords(state, cofferly::kColumnDateModified);
}
void BM_StdSortDate(benchmark::State& state) {
    StdSortStrings(state, TheVault().dates);
}

BENCHMARK(BM_ComparerSortText)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_StdSortText)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_ComparerSortDate)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_StdSortDate)->Unit(benchmark::kMillisecond)->Repetitions(5);

// Keeps each benchmark's best time per iteration for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) {
                continue;
            }
            // The fastest repetition in processor time: the machine may be shared, and
            // waiting for a processor says nothing about the sort.
            const std::string& name = run.run_name.function_name;
            const double time = run.GetAdjustedCPUTime();
            if (m_times.count(name) == 0 || time < m_times[name]) {
                m_times[name] = time;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatio(const char* label, const std::string& ours, const std::string& reference) {
        if (m_times.count(ours) != 0 && m_times.count(reference) != 0 && m_times[reference] > 0) {
            std::printf("%s: %.2fx std::sort of plain strings (goal: at most 3x)\n", label,
                        m_times[ours] / m_times[reference]);
        }
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("sort by text column", "BM_ComparerSortText", "BM_StdSortText");
    reporter.PrintRatio("sort by date column", "BM_ComparerSortDate", "BM_StdSortDate");
    benchmark::Shutdown();
    return 0;
}
