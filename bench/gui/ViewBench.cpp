// The main view's record list over a vault of 100,000 records held in memory: a group change
// and two sorts through the list model, and one keystroke's re-filter in list, panel and tree
// mode, each next to the core work it wraps. The program prints the models' cost as a multiple
// of the core's (goals: group change 1.5, sorts 1.3, keystroke 1.5, tree rebuild 2.0).
#include "core/model/CCustomIconRes.h"
#include "core/model/CDatabaseObj.h"
#include "core/model/CShowColumns.h"
#include "core/prefs/CRecordComparer.h"
#include "core/prefs/SortKey.h"
#include "core/search/CSearchFilter.h"
#include "core/view/CPanelContent.h"
#include "core/view/CRecordListContent.h"
#include "gui/views/CPanelViewCtrl.h"
#include "gui/views/CRecordIcons.h"
#include "gui/views/CRecordListModel.h"
#include "gui/views/CRecordTreeModel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <QTableView>
#include <QTreeView>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace cofferly;

constexpr int kRecords = 100000;
constexpr int kGroups = 50;
constexpr int kTypes = 20;
// The rows read per fill, as if the first screen of a list were painted, and also the row
// ModelSort selects.
constexpr int kScreenRows = 40;

const char* const kWords[] = {"account", "bank",   "mail",    "server", "login",  "office",
                              "home",    "shared", "admin",   "backup", "router", "wifi",
                              "payroll", "vendor", "client",  "portal", "team",   "finance",
                              "legal",   "sales",  "support", "build",  "deploy", "staging"};
const char* const kMonths[] = {"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};

// Builds an ID from a kind byte with n in the last two bytes, high byte first: n = 17 ends in 0,
// 17 and n = 300 ends in 1, 44, while n above 65535 loses its high bits.
CUID IdOf(std::uint8_t kind, int n) {
    return CUID({kind, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(n >> 8),
                 static_cast<std::uint8_t>(n & 0xFF)});
}

// Every record has a type, a group, five words in its fields and a modification date.
CDatabaseObj& Vault() {
    // Built on the first call and never freed, so every benchmark shares one vault, and main calls
    // Vault() before the runs so the build falls in no benchmark's time.
    static CDatabaseObj* vault = [] {
        auto* db = new CDatabaseObj("cofferly-view-bench", std::chrono::milliseconds(100));
        // A fixed seed gives the same types, groups and records in every run.
        std::mt19937 random(7);
        auto word = [&random] { return std::string(kWords[random() % std::size(kWords)]); };
        for (int t = 0; t < kTypes; ++t) {
            auto type = CTypesList::CreateItem();
            type->SetID(IdOf(0x20, t));
            type->SetName("Type " + word() + std::to_string(t));
            type->SetMasks(0x0002);
            db->GetTypes().Insert(std::move(type));
        }
        for (int g = 0; g < kGroups; ++g) {
            auto group = CCategoryList::CreateItem();
            group->SetID(IdOf(0x30, g));
            group->SetName("Group " + word() + std::to_string(g));
            db->GetGroups().Insert(std::move(group));
        }
        for (int r = 0; r < kRecords; ++r) {
            auto record = CRecordList::CreateItem();
            // Types and groups are drawn at random, so each of the 50 groups holds about 2000 of
            // the 100000 records on average.
            record->SetType(
                db->GetTypes().FindType(IdOf(0x20, static_cast<int>(random() % kTypes))));
            record->SetGroupID(IdOf(0x30, static_cast<int>(random() % kGroups)));
            // Field 0 holds two words and a number below 1000, field 1 a word and a number, field
            // 2 a host name and field 3 one word.
            record->SetField(0, word() + " " + word() + " " + std::to_string(random() % 1000));
            record->SetField(1, word() + std::to_string(random() % 100000));
            record->SetField(2, word() + ".example.com");
            record->SetField(3, word());
            char date[32];
            // Dates read like "March 07, 2013", with the day from 1 to 28 padded to two digits and
            // the year from 2000 to 2024.
            std::snprintf(date, sizeof date, "%s %.2d, %.4d", kMonths[random() % 12],
                          static_cast<int>(random() % 28 + 1),
                          static_cast<int>(2000 + random() % 25));
            record->SetField(9, date);
            db->GetRecords().Add(std::move(record));
        }
        return db;
    }();
    return *vault;
}

const CUID kChosenGroup = IdOf(0x30, 17);

// The view the model is shown in, with one row selected so a sort has indexes to move.
struct ShownModel {
    CRecordListModel model;
    QTableView view;

    ShownModel() {
        // Default columns, with the headers just the column IDs as text, since the reads below
        // only ask for display data.
        const CShowColumns columns;
        std::vector<int> ids = CRecordListContent::VisibleColumns(columns);
        QStringList headers;
        for (const int id : ids)
            headers.append(QString::number(id));
        model.SetColumns(std::move(ids), headers);
        // Attaching the model to a table view means every fill and sort also updates a view and
        // its selection.
        view.setModel(&model);
        view.resize(1200, 800);
    }
};

ShownModel& Shown() {
    // One instance is shared by every model benchmark and never freed, and each of them refills it
    // before reading or sorting.
    static ShownModel* shown = new ShownModel;
    return *shown;
}

// The core part of a group change: collecting the chosen group's records of every type, with
// nothing shown.
void BM_CoreGroupChange(benchmark::State& state) {
    const CRecordList& records = Vault().GetRecords();
    for (auto _ : state) {
        std::vector<CRecord*> rows =
            CRecordListContent::Collect(records, CUID::Wildcard(), kChosenGroup);
        benchmark::DoNotOptimize(rows.data());
    }
}

void BM_ModelGroupChange(benchmark::State& state) {
    ShownModel& shown = Shown();
    CRecordListModel& model = shown.model;
    for (auto _ : state) {
        // The model's fill plus reading the display text of the first screen of rows, which is
        // what a group change costs the window.
        model.Fill(Vault(), CUID::Wildcard(), kChosenGroup);
        // min keeps the read inside a group with fewer rows than a screen.
        const int rows = std::min(kScreenRows, model.rowCount());
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < model.columnCount(); ++column) {
                QVariant text = model.data(model.index(row, column), Qt::DisplayRole);
                benchmark::DoNotOptimize(text);
            }
        }
    }
}

// Both sorts start from rows just collected in list order, so the heap is in the same state.
void CoreSort(benchmark::State& state, int columnId) {
    const CDatabaseObj& db = Vault();
    // The comparer is built once outside the loop, so only the sorting is timed.
    const CRecordComparer comparer(sortkey::Make(columnId, true), kDefaultLocaleInfo,
                                   &db.GetTypes(), &db.GetGroups());
    for (auto _ : state) {
        // Collecting the rows is paused out, so only SortedOrder, which gives the rows' positions
        // in sorted order, is measured.
        state.PauseTiming();
        const std::vector<CRecord*> collected =
            CRecordListContent::Collect(db.GetRecords(), CUID::Wildcard(), CUID::Wildcard());
        const std::vector<const CRecord*> rows(collected.begin(), collected.end());
        state.ResumeTiming();
        std::vector<std::size_t> order = comparer.SortedOrder(rows);
        benchmark::DoNotOptimize(order.data());
    }
}

void ModelSort(benchmark::State& state, int columnId) {
    ShownModel& shown = Shown();
    for (auto _ : state) {
        // The fill and the selection of row kScreenRows are untimed, so only SortByKey is
        // measured.
        state.PauseTiming();
        shown.model.Fill(Vault(), CUID::Wildcard(), CUID::Wildcard());
        shown.view.selectRow(kScreenRows);
        state.ResumeTiming();
        shown.model.SortByKey(sortkey::Make(columnId, true), kDefaultLocaleInfo);
    }
}

void BM_CoreSortText(benchmark::State& state) {
    CoreSort(state, kColumnField1);
}
void BM_ModelSortText(benchmark::State& state) {
    ModelSort(state, kColumnField1);
}
void BM_CoreSortDate(benchmark::State& state) {
    CoreSort(state, kColumnDateModified);
}
void BM_ModelSortDate(benchmark::State& state) {
    ModelSort(state, kColumnDateModified);
}

// An empty custom icon list, shared by the icon sets of the panel and tree benchmarks.
const CCustomIconResList& NoCustomIcons() {
    static const CCustomIconResList icons;
    return icons;
}

// One keystroke: the search box now holds this text.
constexpr const char* kTyped = "bank";

// Reads the display text of up to kScreenRows rows under parent, and the tree benchmark passes its
// first branch so that branch's rows are read.
template <typename Model> void ReadScreen(const Model& model, const QModelIndex& parent = {}) {
    const int rows = std::min(kScreenRows, model.rowCount(parent));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < model.columnCount(parent); ++column) {
            QVariant text = model.data(model.index(row, column, parent), Qt::DisplayRole);
            benchmark::DoNotOptimize(text);
        }
    }
}

void BM_CoreKeystroke(benchmark::State& state) {
    const CRecordList& records = Vault().GetRecords();
    for (auto _ : state) {
        std::vector<CRecord*> rows;
        // The core keystroke is one search pass over every record of every type and group.
        CSearchFilter(kTyped, {}).Collect(records, CUID::Wildcard(), CUID::Wildcard(), rows);
        benchmark::DoNotOptimize(rows.data());
    }
}

void BM_ListKeystroke(benchmark::State& state) {
    CRecordListModel& model = Shown().model;
    for (auto _ : state) {
        std::vector<CRecord*> rows;
        // The same search as the core keystroke, then the model filled from its result and one
        // screen read, so the difference is the model's cost.
        CSearchFilter(kTyped, {})
            .Collect(Vault().GetRecords(), CUID::Wildcard(), CUID::Wildcard(), rows);
        model.Fill(Vault(), std::move(rows));
        ReadScreen(model);
    }
}

void BM_PanelKeystroke(benchmark::State& state) {
    const CDatabaseObj& db = Vault();
    CRecordIcons icons(NoCustomIcons());
    CPanelViewCtrl panel(icons);
    panel.resize(800, 800);
    panel.show();
    // As the view fills the panel: one pass of the search gives the type rows and the chosen
    // type's records.
    for (auto _ : state) {
        std::vector<CRecord*> passing;
        CSearchFilter(kTyped, {})
            .Collect(db.GetRecords(), CUID::Wildcard(), CUID::Wildcard(), passing);
        // Once the type rows are filled, the type the panel selects picks the listed records from
        // the same passing list, with no second search.
        panel.FillTypes(CPanelContent::TypeRows(db.GetTypes(), passing), CUID::Wildcard());
        const CUID type = panel.SelectedType();
        std::vector<CRecord*> records;
        for (CRecord* record : passing) {
            if (record->GetTypeID() == type)
                records.push_back(record);
        }
        panel.FillRecords(std::move(records), nullptr);
        // The screen read is on the model behind the panel's record view.
        ReadScreen(*panel.RecordView()->model());
    }
}

void BM_CoreTreeRebuild(benchmark::State& state) {
    const CDatabaseObj& db = Vault();
    for (auto _ : state) {
        // The core of tree mode is building the branches of all types with the search applied.
        auto branches = CPanelContent::Branches(db.GetTypes(), db.GetRecords(), CUID::Wildcard(),
                                                CSearchFilter(kTyped, {}));
        benchmark::DoNotOptimize(branches.data());
    }
}

void BM_TreeKeystroke(benchmark::State& state) {
    const CDatabaseObj& db = Vault();
    CRecordIcons icons(NoCustomIcons());
    QTreeView view;
    CRecordTreeModel model(icons);
    view.setModel(&model);
    // Uniform row heights let the view lay out rows without asking each row for its size.
    view.setUniformRowHeights(true);
    view.resize(800, 800);
    view.show();
    for (auto _ : state) {
        model.Fill(CPanelContent::Branches(db.GetTypes(), db.GetRecords(), CUID::Wildcard(),
                                           CSearchFilter(kTyped, {})));
        // The first branch is expanded and its rows are read.
        view.expand(model.index(0, 0));
        ReadScreen(model, model.index(0, 0));
    }
}

BENCHMARK(BM_CoreKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoreTreeRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoreGroupChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelGroupChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoreSortText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelSortText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoreSortDate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelSortDate)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's times per iteration while printing as usual. On a machine shared with
// other work the processor time is the steadier measure, so both ratios are printed.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Entries are keyed by function name, so a later entry replaces an earlier one, and aggregates
    // other than the median are skipped so none of them replaces it.
    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions the median stands for the benchmark.
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            // Times are per iteration in the milliseconds each benchmark is registered with, so
            // both sides of a ratio use the same unit.
            m_times[run.run_name.function_name] = {run.GetAdjustedRealTime(),
                                                   run.GetAdjustedCPUTime()};
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints model time over core time for both real and processor time, with the verdict from
    // processor time alone, so 12 ms over 10 ms gives 1.20 and meets a goal of 1.3.
    void PrintRatio(const char* what, const char* gui, const char* core, double goal) const {
        const auto g = m_times.find(gui);
        const auto c = m_times.find(core);
        // Nothing is printed when either benchmark did not run, for example under a filter, or
        // when a core time is zero and would be divided by.
        if (g == m_times.end() || c == m_times.end() || c->second.real <= 0 || c->second.cpu <= 0)
            return;
        const double real = g->second.real / c->second.real;
        const double cpu = g->second.cpu / c->second.cpu;
        std::printf("%-26s real %5.2f  cpu %5.2f  (goal <= %.1f) %s\n", what, real, cpu, goal,
                    cpu <= goal ? "met" : "MISSED");
    }

private:
    struct Times {
        double real;
        double cpu;
    };
    std::map<std::string, Times> m_times;
};

} // namespace

int main(int argc, char** argv) {
    // Offscreen unless the environment names a platform, so the views can be shown without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Initialize takes the benchmark library's own flags from the command line before the runs.
    benchmark::Initialize(&argc, argv);
    Vault();
    RatioReporter reporter;
    // All benchmarks, or those the library's flags select, report through this reporter so their
    // times are kept for the ratios.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nModel against core:\n");
    reporter.PrintRatio("group change (b/a)", "BM_ModelGroupChange", "BM_CoreGroupChange", 1.5);
    reporter.PrintRatio("sort by field 1", "BM_ModelSortText", "BM_CoreSortText", 1.3);
    reporter.PrintRatio("sort by field 10 (date)", "BM_ModelSortDate", "BM_CoreSortDate", 1.3);
    reporter.PrintRatio("keystroke, list mode", "BM_ListKeystroke", "BM_CoreKeystroke", 1.5);
    reporter.PrintRatio("keystroke, panel mode", "BM_PanelKeystroke", "BM_CoreKeystroke", 1.5);
    reporter.PrintRatio("keystroke, tree mode", "BM_TreeKeystroke", "BM_CoreKeystroke", 2.0);
    // The tree keystroke is compared twice, against the search alone above and against the core
    // branch build here.
    reporter.PrintRatio("tree rebuild", "BM_TreeKeystroke", "BM_CoreTreeRebuild", 2.0);
    benchmark::Shutdown();
    return 0;
}
