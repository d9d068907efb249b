// Service-layer benchmark of the vault client against a running cofferly-server.
//
//   VaultLoadBench save  --host H:P --ca-file PEM --kept N --fresh M
//       Saves N new records over the connector's kept connection, then M more with a new
//       connection per save, and prints the rate of each and their ratio.
//   VaultLoadBench body  --host H:P --out FILE
//       Writes the form body the client sends with every vault read (the three encrypted
//       credentials), for replaying the reads with another HTTP client.
//   VaultLoadBench load  --host H:P --ca-file PEM --repeat R [--phases 1]
//       Times R whole loads of the vault (three downloads, parsing, decoding, decryption and
//       the lists), each into a fresh vault object, and prints the process's peak resident
//       memory. With --phases 1 it first splits one records read into its download, its JSON
//       parse and the freeing of the parsed tree.
//   VaultLoadBench import --host H:P --ca-file PEM --records N --old-records M
//       Imports a cvx file of M records through the import engine with the connection renewed
//       every fifth request (as the server used to close it), then one of N records over the
//       kept connection; prints both rates and their ratio, and checks that every imported
//       record is on the server afterwards, in the file's order.
//
// All commands sign in as the demo company's administrator unless --user, --password and
// --company-key say otherwise. Figures are printed as "name value" lines for the runner.

#include "core/crypto/ServiceCredentials.h"
#include "core/exchange/CImportEngine.h"
#include "core/exchange/ExchangeUi.h"
#include "core/model/CDatabaseObj.h"
#include "core/model/CRecord.h"
#include "core/service/CDBConnector.h"
#include "core/service/CHttpConnection.h"
#include "core/service/CReplyTree.h"
#include "core/service/CServiceVaultBackend.h"
#include "core/service/CSignIn.h"
#include "core/service/HttpPost.h"
#include "core/service/ServiceEndpoints.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

using namespace cofferly;

namespace {

constexpr const char* kUsage =
    "usage: VaultLoadBench save --host H:P --ca-file PEM [--kept N] [--fresh M]\n"
    "       VaultLoadBench body --host H:P --out FILE\n"
    "       VaultLoadBench load --host H:P --ca-file PEM [--repeat R] [--phases 1]\n"
    "       VaultLoadBench import --host H:P --ca-file PEM [--records N] [--old-records M]\n"
    "       (each also takes --user E --password P --company-key K; default: the demo admin)\n";

// The group and type the saved records go to; both come with the demo company.
constexpr std::string_view kTargetGroup = "Shared";
constexpr std::string_view kTargetType = "Web Login";
// A mutex name of its own, so a desktop client running on this machine is not held up.
constexpr const char* kBenchMutexName = "CofferlyLoadBenchMutex";

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Options {
    std::string command;
    std::map<std::string, std::string> values = {
        {"--user", "alice@example.com"},
        {"--password", "alice-password"},
        {"--company-key", "Demo Company Key"},
        {"--kept", "500"},
        {"--fresh", "200"},
        {"--repeat", "3"},
        {"--phases", "0"},
        {"--records", "10000"},
        {"--old-records", "1000"},
    };

    const std::string& Get(const std::string& name) const { return values.at(name); }
    bool Has(const std::string& name) const { return values.count(name) != 0; }
};

bool ParseOptions(int argc, char** argv, Options& options) {
    static const std::vector<std::string> kKnown = {
        "--host",  "--ca-file", "--user", "--password", "--company-key", "--kept",
        "--fresh", "--repeat",  "--out",  "--phases",   "--records",     "--old-records",
    };
    if (argc < 2) {
        return false;
    }
    options.command = argv[1];
    for (int i = 2; i < argc; i += 2) {
        const std::string name = argv[i];
        if (std::find(kKnown.begin(), kKnown.end(), name) == kKnown.end() || i + 1 >= argc) {
            std::cerr << "VaultLoadBench: bad argument " << name << "\n";
            return false;
        }
        options.values[name] = argv[i + 1];
    }
    return options.Has("--host");
}

bool ParseCount(const Options& options, const std::string& name, long& count) {
    char* end = nullptr;
    const std::string& text = options.Get(name);
    count = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || count < 0) {
        std::cerr << "VaultLoadBench: " << name << " needs a count\n";
        return false;
    }
    return true;
}

SignInFields FieldsOf(const Options& options) {
    SignInFields fields;
    fields.selfHostedHostName = options.Get("--host");
    fields.userName = options.Get("--user");
    fields.password = options.Get("--password");
    fields.masterPassword = options.Get("--company-key");
    CSignIn::PrepareFields(fields);
    return fields;
}

// Signs in through the same road as the desktop client and returns the connector, or null.
std::shared_ptr<CDBConnector> SignIn(const Options& options, int& serviceError) {
    if (options.Has("--ca-file")) {
        setenv(kHttpCaFileVariable, options.Get("--ca-file").c_str(), 1);
    }
    auto connector = std::make_shared<CDBConnector>();
    connector->SetServiceErrorHandler([&serviceError](std::uint16_t code) { serviceError = code; });
    // The remembered sign-in values go to a scratch file, away from the desktop client's.
    CSignIn signIn(connector, CSignInStore(std::filesystem::temp_directory_path() /
                                           "cofferly-loadbench-signin.ini"));
    const int status = signIn.Attempt(FieldsOf(options));
    if (status != 0) {
        std::cerr << "VaultLoadBench: sign-in failed: " << CSignIn::StatusMessage(status) << "\n";
        return nullptr;
    }
    return connector;
}

std::unique_ptr<CDatabaseObj> NewVault(const std::shared_ptr<CDBConnector>& connector) {
    auto vault = std::make_unique<CDatabaseObj>(kBenchMutexName, CDatabaseObj::kMutexTimeout);
    vault->SetBackend(std::make_shared<CServiceVaultBackend>(connector));
    return vault;
}

// Saves count new records like the record editor does; returns the seconds taken, or a
// negative figure when a save failed.
double SaveRecords(CDatabaseObj& vault, const CTypeItem& type, const CUID& groupID,
                   const std::string& dateText, long first, long count) {
    const Clock::time_point start = Clock::now();
    for (long n = first; n < first + count; ++n) {
        char number[32];
        std::snprintf(number, sizeof number, "%07ld", n);
        CRecord record;
        record.SetType(&type);
        record.SetGroupID(groupID);
        record.SetField(0, std::string("user") + number);
        record.SetField(1, std::string("Pw!") + number + "-x7Qk");
        record.SetField(2, std::string("https://host") + number + ".example.com/login");
        record.SetField(9, dateText);
        record.SetNote(std::string("Load benchmark record ") + number);
        record.SetModified();
        if (vault.Save(IVaultBackend::kSaveNew, 0, &record) == 0) {
            std::cerr << "VaultLoadBench: saving record " << n << " failed\n";
            return -1.0;
        }
    }
    return SecondsSince(start);
}

int RunSave(const Options& options) {
    long kept = 0;
    long fresh = 0;
    if (!ParseCount(options, "--kept", kept) || !ParseCount(options, "--fresh", fresh)) {
        return 2;
    }
    int serviceError = 0;
    const std::shared_ptr<CDBConnector> connector = SignIn(options, serviceError);
    if (!connector) {
        return 1;
    }
    auto vault = NewVault(connector);
    if (vault->Load() != CDatabaseObj::kLoadOk || serviceError != 0) {
        std::cerr << "VaultLoadBench: the vault did not load\n";
        return 1;
    }
    const CBaseItem* group = vault->GetGroups().FindByName(kTargetGroup);
    const auto* type = static_cast<const CTypeItem*>(vault->GetTypes().FindByName(kTargetType));
    std::string dateText;
    for (const CRecord* record : vault->GetRecords()) {
        dateText = record->GetField(9);
    }
    if (group == nullptr || type == nullptr || dateText.empty()) {
        std::cerr << "VaultLoadBench: the demo group \"" << kTargetGroup << "\", type \""
                  << kTargetType << "\" or a dated record is missing\n";
        return 1;
    }

    const double keptSeconds = SaveRecords(*vault, *type, group->GetID(), dateText, 0, kept);
    // Every post now goes through a connection of its own, opened and closed per call.
    connector->SetTransport([](const std::string& url, const std::string& body, std::string& reply,
                               const std::string& headers, const HttpOptions& httpOptions) {
        return HttpPost(url, body, reply, headers, httpOptions);
    });
    const double freshSeconds = SaveRecords(*vault, *type, group->GetID(), dateText, kept, fresh);
    connector->SetTransport(nullptr);
    if (keptSeconds < 0 || freshSeconds < 0 || serviceError != 0) {
        return 1;
    }
    const double keptRate = kept / std::max(keptSeconds, 1e-9);
    const double freshRate = fresh / std::max(freshSeconds, 1e-9);
    std::printf("saves_kept %ld\nsaves_kept_seconds %.3f\nsaves_kept_per_second %.1f\n", kept,
                keptSeconds, keptRate);
    std::printf("saves_fresh %ld\nsaves_fresh_seconds %.3f\nsaves_fresh_per_second %.1f\n", fresh,
                freshSeconds, freshRate);
    if (kept > 0 && fresh > 0) {
        std::printf("saves_kept_over_fresh %.2f\n", keptRate / freshRate);
    }
    return 0;
}

int RunBody(const Options& options) {
    if (!options.Has("--out")) {
        std::cerr << kUsage;
        return 2;
    }
    const SignInFields fields = FieldsOf(options);
    // The body of every vault read: the credentials and no further parameters.
    const std::string body = CredentialsText(EncryptCredentials(
        fields.selfHostedHostName, fields.userName, fields.password, fields.masterPassword));
    std::ofstream out(options.Get("--out"), std::ios::binary | std::ios::trunc);
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
    out.close();
    if (!out) {
        std::cerr << "VaultLoadBench: cannot write " << options.Get("--out") << "\n";
        return 1;
    }
    return 0;
}

// Where a records read spends its time apart from decoding: the raw download through the
// connector, the JSON reader, and the release of the parsed tree.
int PrintRecordPhases(CDBConnector& connector) {
    std::string reply;
    Clock::time_point start = Clock::now();
    if (connector.RequestText(endpoint::kGetAllRecords, std::string(), reply) != kHttpSuccess) {
        std::cerr << "VaultLoadBench: the records reply did not arrive\n";
        return 1;
    }
    const double download = SecondsSince(start);
    double parse = 0;
    double release = 0;
    {
        auto tree = std::make_unique<CReplyTree>();
        start = Clock::now();
        try {
            tree->Parse(reply);
        } catch (const TreeError&) {
            std::cerr << "VaultLoadBench: the records reply is not JSON\n";
            return 1;
        }
        parse = SecondsSince(start);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("records_parse_peak_rss_bytes %lld\n",
                    static_cast<long long>(usage.ru_maxrss) * 1024);
        start = Clock::now();
        tree.reset();
        release = SecondsSince(start);
    }
    std::printf("records_reply_bytes %zu\nrecords_download_seconds %.3f\n", reply.size(), download);
    std::printf("records_json_parse_seconds %.3f\nrecords_tree_release_seconds %.3f\n", parse,
                release);
    std::fflush(stdout);
    return 0;
}

int RunLoad(const Options& options) {
    long repeat = 0;
    if (!ParseCount(options, "--repeat", repeat) || repeat == 0) {
        return 2;
    }
    int serviceError = 0;
    const std::shared_ptr<CDBConnector> connector = SignIn(options, serviceError);
    if (!connector) {
        return 1;
    }
    // Printed before the loads, so that a runner that gives up on a slow load still has them.
    if (options.Get("--phases") != "0" && PrintRecordPhases(*connector) != 0) {
        return 1;
    }
    std::vector<double> seconds;
    std::size_t records = 0;
    for (long run = 0; run < repeat; ++run) {
        auto vault = NewVault(connector);
        const Clock::time_point start = Clock::now();
        const int result = vault->Load();
        seconds.push_back(SecondsSince(start));
        if (result != CDatabaseObj::kLoadOk || serviceError != 0) {
            std::cerr << "VaultLoadBench: load " << run << " failed with " << result << "\n";
            return 1;
        }
        records = vault->GetRecords().GetCount();
        // Freeing 100 000 records is not part of a load; keep it outside the timed span.
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("load_records %zu\n", records);
    std::printf("load_peak_rss_bytes %lld\n", static_cast<long long>(usage.ru_maxrss) * 1024);
    for (const double s : seconds) {
        std::printf("load_seconds %.3f\n", s);
    }
    return 0;
}

class QuietUi : public IExchangeUi {
public:
    void ShowMessage(const std::string& text, MessageIcon) override {
        std::cerr << "VaultLoadBench: import message: " << text << "\n";
    }
    bool AskImportPassword(std::string&) override { return false; }
    void StartProgress() override {}
    void ShowProgress() override {}
    void FinishProgress() override {}
};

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

// A cvx v3.0 file of count records of the demo's "Web Login" type, field 1 numbered from first
// with the prefix, so their order can be checked on the server afterwards.
std::string ImportFileText(const std::string& prefix, long first, long count) {
    std::string text = "Cofferly cvx File -v3.0\r\nF\r\n";
    text += "T,31,Web Login,Site,User,Password,,,,,,,Date Mod,0,\r\n";
    for (long n = first; n < first + count; ++n) {
        char number[32];
        std::snprintf(number, sizeof number, "%07ld", n);
        text += "F,31," + prefix + number + ",user" + number + ",Pw!" + number +
                "-x7Qk,,,,,,,,0,,,,,,,,,,,Shared,Imported record " + number + "\r\n";
    }
    return text;
}

// Imports the file through the engine into vault; returns the seconds taken, or a negative
// figure when not every record arrived.
double ImportRecords(CDatabaseObj& vault, const CUID& group, const std::string& prefix, long first,
                     long count) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("cofferly-loadbench-" + prefix + ".cvx");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << ImportFileText(prefix, first, count);
    }
    QuietUi ui;
    QuietView view(group);
    const std::size_t before = vault.GetRecords().GetCount();
    const Clock::time_point start = Clock::now();
    {
        CImportEngine importer(vault, ui, view, nullptr, nullptr);
        importer.SetProgressDelay(std::chrono::milliseconds(0));
        if (!importer.ImportFile(ExchangeKind::Detect, file.string(), false)) {
            return -1.0;
        }
        importer.WaitIdle();
    }
    const double seconds = SecondsSince(start);
    std::filesystem::remove(file);
    if (vault.GetRecords().GetCount() != before + static_cast<std::size_t>(count)) {
        std::cerr << "VaultLoadBench: " << vault.GetRecords().GetCount() - before << " of " << count
                  << " records were imported\n";
        return -1.0;
    }
    return seconds;
}

// Whether the server holds exactly the records imported under prefix, numbered from 0 up in
// the order they come back.
bool ImportedRecordsArrived(const std::shared_ptr<CDBConnector>& connector,
                            const std::string& prefix, long count) {
    auto vault = NewVault(connector);
    if (vault->Load() != CDatabaseObj::kLoadOk) {
        return false;
    }
    long next = 0;
    for (const CRecord* record : vault->GetRecords()) {
        const std::string& site = record->GetField(0);
        if (site.rfind(prefix, 0) != 0) {
            continue;
        }
        char number[32];
        std::snprintf(number, sizeof number, "%07ld", next);
        if (site != prefix + number) {
            std::cerr << "VaultLoadBench: found " << site << " where " << prefix << number
                      << " belongs\n";
            return false;
        }
        ++next;
    }
    if (next != count) {
        std::cerr << "VaultLoadBench: " << next << " of " << count << " imported records found\n";
    }
    return next == count;
}

int RunImport(const Options& options) {
    long count = 0;
    long oldCount = 0;
    if (!ParseCount(options, "--records", count) ||
        !ParseCount(options, "--old-records", oldCount) || count == 0 || oldCount == 0) {
        return 2;
    }
    int serviceError = 0;
    const std::shared_ptr<CDBConnector> connector = SignIn(options, serviceError);
    if (!connector) {
        return 1;
    }
    auto vault = NewVault(connector);
    if (vault->Load() != CDatabaseObj::kLoadOk || serviceError != 0) {
        std::cerr << "VaultLoadBench: the vault did not load\n";
        return 1;
    }
    const CBaseItem* group = vault->GetGroups().FindByName(kTargetGroup);
    if (group == nullptr) {
        std::cerr << "VaultLoadBench: the demo group \"" << kTargetGroup << "\" is missing\n";
        return 1;
    }
    // The connection as the server used to treat it: a new one after every fifth request.
    auto renewed = std::make_shared<std::unique_ptr<CHttpConnection>>();
    auto posts = std::make_shared<long>(0);
    connector->SetTransport([renewed, posts](const std::string& url, const std::string& body,
                                             std::string& reply, const std::string& headers,
                                             const HttpOptions& httpOptions) {
        if (*posts % 5 == 0) {
            *renewed = std::make_unique<CHttpConnection>();
        }
        ++*posts;
        return (*renewed)->Post(url, body, reply, headers, httpOptions);
    });
    // Prefixes of this run alone, so a vault imported into before does not confuse the check.
    const std::string run = std::to_string(getpid()) + "-";
    const std::string renewedPrefix = "imp5-" + run;
    const std::string keptPrefix = "impk-" + run;
    const double oldSeconds = ImportRecords(*vault, group->GetID(), renewedPrefix, 0, oldCount);
    connector->SetTransport(nullptr);
    const double keptSeconds = ImportRecords(*vault, group->GetID(), keptPrefix, 0, count);
    if (oldSeconds < 0 || keptSeconds < 0 || serviceError != 0) {
        return 1;
    }
    const double oldRate = oldCount / std::max(oldSeconds, 1e-9);
    const double keptRate = count / std::max(keptSeconds, 1e-9);
    std::printf("import_renewed_records %ld\nimport_renewed_per_second %.1f\n", oldCount, oldRate);
    std::printf("import_kept_records %ld\nimport_kept_per_second %.1f\n", count, keptRate);
    std::printf("import_kept_over_renewed %.2f\n", keptRate / oldRate);
    const bool arrived = ImportedRecordsArrived(connector, renewedPrefix, oldCount) &&
                         ImportedRecordsArrived(connector, keptPrefix, count);
    std::printf("import_all_present_in_order %d\n", arrived ? 1 : 0);
    return arrived ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::cerr << kUsage;
        return 2;
    }
    if (options.command == "save") {
        return RunSave(options);
    }
    if (options.command == "body") {
        return RunBody(options);
    }
    if (options.command == "import") {
        return RunImport(options);
    }
    if (options.command == "load") {
        return RunLoad(options);
    }
    std::cerr << kUsage;
    return 2;
}
