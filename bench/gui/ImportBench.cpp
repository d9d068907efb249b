// The import of a 100,000-record cvx file through the window's path (the import worker, its
// calls carried over to the window thread, the busy window, the view refilled and the imported
// rows selected) against the same import with a view that does nothing. Both fill a vault held
// in memory whose backend accepts every save, so the network plays no part. The program prints
// both times and the window path's cost as a multiple of the core's (goal 1.3).
#include "core/app/BusyCaptions.h"
#include "core/app/CSession.h"
#include "core/exchange/CExportEngine.h"
#include "core/exchange/CImportEngine.h"
#include "core/model/CDatabaseObj.h"
#include "core/model/IVaultBackend.h"
#include "gui/app/CBasicProgressBar.h"
#include "gui/app/CQtExchangeUi.h"
#include "gui/app/CQtExchangeView.h"
#include "gui/views/CCofferlyDesktopView.h"

#include <QApplication>
#include <QComboBox>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace cofferly;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Each import must leave exactly this many records in its vault or CheckCount ends the run, and
// the source file is written with the same count.
constexpr std::size_t kRecords = 100000;
// Each round times one core import and then one window import, and the report keeps the fastest of
// each.
constexpr int kRounds = 3;
// Reset finds the target group in the group box by this name, matched as a prefix.
const char* const kGroupName = "Imported";

const char* const kWords[] = {"account", "bank",   "mail",    "server", "login",  "office",
                              "home",    "shared", "admin",   "backup", "router", "wifi",
                              "payroll", "vendor", "client",  "portal", "team",   "finance",
                              "legal",   "sales",  "support", "build",  "deploy", "staging"};

// Loading leaves every list untouched and every save reports success without storing anything, so
// the timed imports cover the vault's own work and no storage.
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

// Any message the engine shows goes to standard error, every password prompt is refused by
// returning false, and progress calls do nothing.
class QuietUi : public IExchangeUi {
public:
    void ShowMessage(const std::string& text, MessageIcon) override {
        std::fprintf(stderr, "import message: %s\n", text.c_str());
    }
    bool AskImportPassword(std::string&) override { return false; }
    void StartProgress() override {}
    void ShowProgress() override {}
    void FinishProgress() override {}
};

// The core's view: it names the target group and keeps nothing.
class QuietView : public IExchangeView {
public:
    explicit QuietView(CUID group) : m_group(group) {}
    CUID GetCurrentGroupID() const override { return m_group; }
    void AddImportedRecords(const std::vector<CRecord*>&) override {}
    void ClearRecordList() override {}
    std::vector<CRecord*> GetScopeRecords(ExportScope) override { return {}; }

private:
    CUID m_group;
};

// Joins count random words, and every fifth word is preceded by a comma, so six words read "w w w
// w, w w".
std::string Words(std::mt19937& random, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0)
            text += i % 5 == 4 ? ", " : " ";
        text += kWords[random() % std::size(kWords)];
    }
    return text;
}

// A v4.0 exchange file of kRecords records of 20 types, as an export writes it.
fs::path WriteExchangeFile() {
    CDatabaseObj vault("cofferly-import-bench-source", std::chrono::seconds(1));
    vault.SetBackend(std::make_shared<LocalBackend>());
    std::mt19937 random(11);
    std::vector<CTypeItem*> types;
    for (int t = 0; t < 20; ++t) {
        auto type = CTypesList::CreateItem();
        type->SetName("Type " + std::to_string(t));
        type->SetDefaultFieldNames();
        type->SetID(CUID::Generate());
        // Records point to the list's copy of the type, so the pointer Insert returns is kept
        // rather than the moved-from item.
        types.push_back(static_cast<CTypeItem*>(vault.GetTypes().Insert(std::move(type))));
    }
    for (std::size_t i = 0; i < kRecords; ++i) {
        auto record = CRecordList::CreateItem();
        record->SetID(CUID::Generate());
        // Records go to the types in blocks of 5000: record 4999 gives 4999*20/100000 = 0, record
        // 5000 gives 1, and the last block gets type 19.
        record->SetType(types[i * types.size() / kRecords]);
        // Fields 0 to 5 each get one to four words, and field 9 below gets the same date text in
        // every record.
        for (std::size_t f = 0; f < 6; ++f)
            record->SetField(f, Words(random, 1 + random() % 4));
        record->SetField(9, "January 01, 2027");
        // The note has zero to eleven words, a CRLF line break and three more words, so every note
        // spans two lines.
        record->SetNote(Words(random, random() % 12) + "\r\n" + Words(random, 3));
        vault.GetRecords().Add(std::move(record));
    }
    QuietUi ui;
    CExportEngine exporter(vault, ui, nullptr, nullptr);
    fs::path path = fs::temp_directory_path() / "cofferly_import_bench";
    fs::remove_all(path);
    // ExportRecords reports true when the export failed.
    const bool failed =
        exporter.ExportRecords(ExchangeKind::CvxV4, ExportScope::AllRecords, false, path, nullptr);
    if (failed) {
        std::fprintf(stderr, "the exchange file could not be written\n");
        std::exit(1);
    }
    // The export writes a file named like its directory inside that directory, for example
    // cofferly_import_bench/cofferly_import_bench under the temporary directory.
    return path / path.filename();
}

CUID AddTargetGroup(CDatabaseObj& vault) {
    auto group = CCategoryList::CreateItem();
    group->SetID(CUID::Generate());
    group->SetName(kGroupName);
    // The ID is read here because group is moved into the list on the next line.
    const CUID id = group->GetID();
    vault.GetGroups().Insert(std::move(group));
    return id;
}

void CheckCount(const CDatabaseObj& vault) {
    // A short import would make its time look better, so any count other than kRecords stops the
    // program with status 1.
    if (vault.GetRecords().GetCount() != kRecords) {
        std::fprintf(stderr, "%zu of %zu records imported\n", vault.GetRecords().GetCount(),
                     kRecords);
        std::exit(1);
    }
}

double Seconds(Clock::duration elapsed) {
    return std::chrono::duration<double>(elapsed).count();
}

double CoreImport(const fs::path& file) {
    // A new vault per round, so every import starts from an empty record list holding only the
    // target group.
    CDatabaseObj vault("cofferly-import-bench-core", std::chrono::seconds(1));
    vault.SetBackend(std::make_shared<LocalBackend>());
    QuietUi ui;
    QuietView view(AddTargetGroup(vault));
    const Clock::time_point start = Clock::now();
    {
        CImportEngine importer(vault, ui, view, nullptr, nullptr);
        importer.ImportFile(ExchangeKind::Detect, file.string(), false);
        // Blocks until the worker started by ImportFile is idle, so the time covers the whole
        // import.
        importer.WaitIdle();
    }
    const double seconds = Seconds(Clock::now() - start);
    CheckCount(vault);
    return seconds;
}

// The main view over an empty vault with the target group chosen in its group box, as a
// person importing into a group of a new company sees it.
struct Window {
    CSession session{nullptr, nullptr, "cofferly-import-bench-window"};
    std::unique_ptr<CCofferlyDesktopView> view;
    std::unique_ptr<CQtExchangeUi> ui;
    std::unique_ptr<CQtExchangeView> exchangeView;

    // The backend is set first, then the view is created and shown, and the exchange ui and view
    // are built on the shown view and the session.
    Window() {
        session.Database().SetBackend(std::make_shared<LocalBackend>());
        view = std::make_unique<CCofferlyDesktopView>(session);
        view->resize(1200, 800);
        view->show();
        ui = std::make_unique<CQtExchangeUi>(view.get());
        exchangeView = std::make_unique<CQtExchangeView>(*view, session);
    }

    void Reset() {
        // Releases the view's hold on the vault before the session clears it, then adds the target
        // group and refreshes the view so the group box lists it.
        view->ReleaseVault();
        session.ClearVault();
        AddTargetGroup(session.Database());
        view->RefreshAll();
        const int index = view->GroupBox()->findText(kGroupName, Qt::MatchStartsWith);
        view->GroupBox()->setCurrentIndex(index);
        QApplication::processEvents();
    }
};

// The steps of the exchange commands' import: start on the window thread, wait behind the busy
// window while the worker runs, then show the imported rows.
double WindowImport(Window& window, const fs::path& file) {
    // Reset runs before the clock starts, so clearing the vault and refreshing the view are not
    // timed.
    window.Reset();
    CImportEngine importer(window.session.Database(), *window.ui, *window.exchangeView, nullptr,
                           nullptr);
    const Clock::time_point start = Clock::now();
    importer.ImportFile(ExchangeKind::Detect, file.string(), false);
    window.ui->EndPasswordPrompt();
    // A vault the view still holds means the import did not start, and the program stops with
    // status 1.
    if (!window.exchangeView->VaultReleased()) {
        std::fprintf(stderr, "the import did not start\n");
        std::exit(1);
    }
    // The busy window runs while the lambda waits for the worker, the same wait the exchange
    // commands do behind it.
    CBasicProgressBar::Run(
        BusyMode::Import, [&importer] { importer.WaitIdle(); }, window.view.get());
    // The rows the worker handed to the exchange view are taken and shown inside the timed span,
    // so refilling and selecting them count.
    window.exchangeView->ShowImported(window.exchangeView->TakeImported());
    QApplication::processEvents();
    const double seconds = Seconds(Clock::now() - start);
    CheckCount(window.session.Database());
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform lets the window be built and shown without a display, and a platform
    // already named in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const fs::path file = WriteExchangeFile();
    Window window;
    std::vector<double> core;
    std::vector<double> shown;
    for (int round = 0; round < kRounds; ++round) {
        core.push_back(CoreImport(file));
        shown.push_back(WindowImport(window, file));
        std::printf("round %d: core %.3f s, window %.3f s\n", round + 1, core.back(), shown.back());
        std::fflush(stdout);
    }
    // The fastest round of each path is compared, and the ratio is window time over core time, so
    // 2.6 s against 2.0 s prints 1.30.
    const double bestCore = *std::min_element(core.begin(), core.end());
    const double bestShown = *std::min_element(shown.begin(), shown.end());
    std::printf("import of %zu records, best of %d: core %.3f s, window path %.3f s, "
                "ratio %.2f (goal 1.3)\n",
                kRecords, kRounds, bestCore, bestShown, bestShown / bestCore);
    fs::remove_all(file.parent_path());
    return 0;
}
