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
//       the lists), each into a fresh vault object. With --phases 1 it first splits one records
//       read into its download, its JSON parse and the freeing of the parsed tree.
//
// All commands sign in as the demo company's administrator unless --user, --password and
// --company-key say otherwise. Figures are printed as "name value" lines for the runner.

#include "core/crypto/ServiceCredentials.h"
#include "core/model/CDatabaseObj.h"
#include "core/model/CRecord.h"
#include "core/service/CDBConnector.h"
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

using namespace cofferly;

namespace {

constexpr const char* kUsage =
    "usage: VaultLoadBench save --host H:P --ca-file PEM [--kept N] [--fresh M]\n"
    "       VaultLoadBench body --host H:P --out FILE\n"
    "       VaultLoadBench load --host H:P --ca-file PEM [--repeat R] [--phases 1]\n"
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
    };

    const std::string& Get(const std::string& name) const { return values.at(name); }
    bool Has(const std::string& name) const { return values.count(name) != 0; }
};

bool ParseOptions(int argc, char** argv, Options& options) {
    static const std::vector<std::string> kKnown = {
        "--host", "--ca-file", "--user",   "--password", "--company-key",
        "--kept", "--fresh",   "--repeat", "--out",      "--phases",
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
    std::printf("load_records %zu\n", records);
    for (const double s : seconds) {
        std::printf("load_seconds %.3f\n", s);
    }
    return 0;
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
    if (options.command == "load") {
        return RunLoad(options);
    }
    std::cerr << kUsage;
    return 2;
}
