// The import and export of a cvx v4.0 file of 100,000 records, each next to its yardstick: a
// memchr scan of the same bytes for line ends, then the cvx reader turning every line into
// values, then the whole import into a vault held in memory (the backend stores locally, no
// network) also for 200,000 records, and the export of the imported records back to a file.
#include "core/exchange/CExportEngine.h"
#include "core/exchange/CImportEngine.h"
#include "core/exchange/CvxLineReader.h"
#include "core/exchange/ExchangeLine.h"
#include "core/model/CDatabaseObj.h"
#include "core/model/IVaultBackend.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace cofferly;
namespace fs = std::filesystem;

const char* const kWords[] = {"account", "bank",   "mail",    "server", "login",  "office",
                              "home",    "shared", "admin",   "backup", "router", "wifi",
                              "payroll", "vendor", "client",  "portal", "team",   "finance",
                              "legal",   "sales",  "support", "build",  "deploy", "staging"};

class LocalBackend : public IVaultBackend {
public:
    std::string GetMasterPassword() const override { return {}; }
    void SetVaultKey(const std::string&) override {}
    Status LoadTypes(CTypesList&) override { return Status::Ok; }
    Status LoadGroups(CCategoryList&) override { return Status::Ok; }
    Status LoadRecords(CRecordList&, const CTypesList&) override { return Status::Ok; }
    Status SaveRecord(Action, CRecord&, const CTypesList&) override { return Status::Ok; }
    Status SaveType(Action, CTypeItem&) override { return Status::Ok; }
    Status SaveGroup(Action, CCategoryItem&) override { return Status::Ok; }
    void NotifyServiceError(int) override {}
};

class QuietUi : public IExchangeUi {
public:
    void ShowMessage(const std::string&, MessageIcon) override {}
    bool AskImportPassword(std::string&) override { return false; }
    void StartProgress() override {}
    void ShowProgress() override {}
    void FinishProgress() override {}
};

class QuietView : public IExchangeView {
public:
    CUID GetCurrentGroupID() const override { return CUID(); }
    void AddImportedRecords(const std::vector<CRecord*>& records) override {
        benchmark::DoNotOptimize(records.data());
    }
    void ClearRecordList() override {}
    std::vector<CRecord*> GetScopeRecords(ExportScope) override { return {}; }
};

std::unique_ptr<CDatabaseObj> MakeVault() {
    auto vault = std::make_unique<CDatabaseObj>("cofferly_exchange_bench", std::chrono::seconds(1));
    vault->SetBackend(std::make_shared<LocalBackend>());
    return vault;
}

std::string Words(std::mt19937& random, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0)
            text += i % 5 == 4 ? ", " : " ";
        text += kWords[random() % std::size(kWords)];
    }
    return text;
}

// A v4.0 exchange file of count records of 20 types, sorted by type as an export writes them.
const fs::path& ExchangeFile(std::size_t count) {
    static std::map<std::size_t, fs::path> files;
    fs::path& path = files[count];
    if (!path.empty())
        return path;
    auto vault = MakeVault();
    std::mt19937 random(static_cast<unsigned>(count));
    std::vector<CTypeItem*> types;
    for (int t = 0; t < 20; ++t) {
        auto type = CTypesList::CreateItem();
        type->SetName("Type " + std::to_string(t));
        type->SetDefaultFieldNames();
        type->SetID(CUID::Generate());
        types.push_back(static_cast<CTypeItem*>(vault->GetTypes().Insert(std::move(type))));
    }
    for (std::size_t i = 0; i < count; ++i) {
        auto record = CRecordList::CreateItem();
        record->SetID(CUID::Generate());
        record->SetType(types[i * types.size() / count]);
        for (std::size_t f = 0; f < 6; ++f)
            record->SetField(f, Words(random, 1 + random() % 4));
        record->SetField(9, "January 01, 2027");
        record->SetNote(Words(random, random() % 12) + "\r\n" + Words(random, 3));
        vault->GetRecords().Add(std::move(record));
    }
    QuietUi ui;
    CExportEngine exporter(*vault, ui, nullptr, nullptr);
    path = fs::temp_directory_path() / ("cofferly_exchange_bench_" + std::to_string(count));
    exporter.ExportRecords(ExchangeKind::CvxV4, ExportScope::AllRecords, false, path, nullptr);
    path /= path.filename();
    return path;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// (a) The yardstick: find every line end of the file's bytes.
void BM_ScanLineEnds(benchmark::State& state) {
    const std::string text = ReadAll(ExchangeFile(100000));
    for (auto _ : state) {
        std::size_t lines = 0;
        for (const char *at = text.data(), *end = at + text.size();
             (at = static_cast<const char*>(std::memchr(at, '\n', end - at))) != nullptr; ++at)
            ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ScanLineEnds)->Unit(benchmark::kMillisecond);

// (b) Every line of the same bytes read into values by the cvx v4.0 reader, into one line
// object as a caller that keeps no values would.
void BM_ReadCvxLines(benchmark::State& state) {
    const std::string text = ReadAll(ExchangeFile(100000));
    for (auto _ : state) {
        std::size_t pos = 0;
        std::size_t lines = 0;
        ExchangeLine line;
        for (;;) {
            pos = ReadCvxLine(text, pos, ExchangeKind::CvxV4, nullptr, line);
            if (line.values.empty())
                break;
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadCvxLines)->Unit(benchmark::kMillisecond);

// (c) The whole import: read the file, classify it, and add every record to an empty vault.
void BM_ImportFile(benchmark::State& state) {
    const fs::path& file = ExchangeFile(static_cast<std::size_t>(state.range(0)));
    QuietUi ui;
    QuietView view;
    for (auto _ : state) {
        state.PauseTiming();
        auto vault = MakeVault();
        state.ResumeTiming();
        {
            CImportEngine importer(*vault, ui, view, nullptr, nullptr);
            importer.SetProgressDelay(std::chrono::milliseconds(0));
            importer.ImportFile(ExchangeKind::Detect, file.string(), false);
            importer.WaitIdle();
        }
        state.PauseTiming();
        if (vault->GetRecords().GetCount() != static_cast<std::size_t>(state.range(0)))
            state.SkipWithError("not every record was imported");
        vault.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ImportFile)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// (d) The imported records exported back to a v4.0 file.
void BM_ExportFile(benchmark::State& state) {
    QuietUi ui;
    QuietView view;
    auto vault = MakeVault();
    {
        CImportEngine importer(*vault, ui, view, nullptr, nullptr);
        importer.SetProgressDelay(std::chrono::milliseconds(0));
        importer.ImportFile(ExchangeKind::Detect, ExchangeFile(100000).string(), false);
    }
    CExportEngine exporter(*vault, ui, nullptr, nullptr);
    const fs::path target = fs::temp_directory_path() / "cofferly_exchange_bench_export";
    for (auto _ : state) {
        if (exporter.ExportRecords(ExchangeKind::CvxV4, ExportScope::AllRecords, false, target,
                                   nullptr))
            state.SkipWithError("export failed");
    }
    state.SetItemsProcessed(state.iterations() * 100000);
    fs::remove_all(target);
}
BENCHMARK(BM_ExportFile)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
