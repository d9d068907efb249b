// Command-line client: signs in with e-mail, password and company key, loads the user list
// and the whole vault through the same core code as the desktop client, and prints what the
// signed-in user sees, with masked fields shown as the list view shows them.

#include "core/model/CDatabaseObj.h"
#include "core/model/CUserList.h"
#include "core/model/Permissions.h"
#include "core/platform/SecretInput.h"
#include "core/platform/TextCodec.h"
#include "core/service/CAccountRequests.h"
#include "core/service/CDBConnector.h"
#include "core/service/CServiceVaultBackend.h"
#include "core/service/CSignIn.h"
#include "core/service/HttpPost.h"

#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <string_view>

using namespace cofferly;

namespace {

constexpr const char* kUsage =
    "usage: cofferly-cli --host HOST[:PORT] --user EMAIL [--password-file F]\n"
    "                    [--company-key-file F] [--ca-file PEM] [--show-masked]\n"
    "Signs in to the vault server at HOST (a self-hosted server) and prints the vault.\n"
    "The password and the company key are read from the files given (first line), else\n"
    "from standard input: the password on the first line, the company key on the next\n"
    "(prompted for without echo on a terminal). They are never taken on the command line,\n"
    "where every local user could read them in the process list.\n";

// fields carries host, user, password and company key to CSignIn. The file names only say where
// the secrets come from, and an empty name means standard input.
struct Options {
    SignInFields fields;
    std::string passwordFile;
    std::string companyKeyFile;
    std::string caFile;
    bool showMasked = false;
};

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
    // Maps each option that takes a value to the string it fills. A repeated option overwrites its
    // earlier value.
    const std::map<std::string_view, std::string*> values = {
        {"--host", &options.fields.selfHostedHostName},
        {"--user", &options.fields.userName},
        {"--password-file", &options.passwordFile},
        {"--company-key-file", &options.companyKeyFile},
        {"--ca-file", &options.caFile},
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--show-masked") {
            options.showMasked = true;
            continue;
        }
        const auto it = values.find(arg);
        if (it == values.end()) {
            error = "unknown argument " + std::string(arg);
            return false;
        }
        // A value option given as the last argument is an error rather than a read past argv.
        if (i + 1 >= argc) {
            error = std::string(arg) + " needs a value";
            return false;
        }
        *it->second = argv[++i];
    }
    // Checked before any secret is read, so a bad command line never prompts.
    if (options.fields.selfHostedHostName.empty() || options.fields.userName.empty()) {
        error = "--host and --user are required";
        return false;
    }
    // The password is read before the company key, matching the order of the lines on standard
    // input. The company key goes into masterPassword. The && stops at the first failure, leaving
    // its message in error.
    return ReadSecret(options.passwordFile, "Password", std::cin, std::cerr,
                      options.fields.password, error) &&
           ReadSecret(options.companyKeyFile, "Company key", std::cin, std::cerr,
                      options.fields.masterPassword, error);
}

std::string Show(const std::string& vaultText) {
    // Every vault string printed goes through this conversion before it reaches the terminal.
    return Cp1252ToUtf8(vaultText);
}

const char* YesNo(bool value) {
    return value ? "yes" : "no";
}

void PrintPermissions(const CUserItem& user) {
    std::cout << "Signed in as " << Show(user.GetUserName()) << " (" << Show(user.GetFullName())
              << ")\n  may add/edit/delete records: "
              << YesNo(CanDo(user, PermissionLevel::Record, PermissionBit::Add, nullptr)) << "/"
              << YesNo(CanDo(user, PermissionLevel::Record, PermissionBit::Edit, nullptr)) << "/"
              << YesNo(CanDo(user, PermissionLevel::Record, PermissionBit::Delete, nullptr))
              << ", import: "
              << YesNo(CanDo(user, PermissionLevel::Data, PermissionBit::Import, nullptr))
              << ", export: "
              << YesNo(CanDo(user, PermissionLevel::Data, PermissionBit::Export, nullptr)) << "\n";
}

void PrintVault(const CDatabaseObj& vault, bool showMasked) {
    const CTypesList& types = vault.GetTypes();
    const CCategoryList& groups = vault.GetGroups();
    std::cout << "\nGroups:\n";
    for (const CCategoryItem* group : groups) {
        // Deleted groups and types stay in the loaded lists and are skipped here, as deleted
        // records are below.
        if (!group->IsDeleted()) {
            std::cout << "  " << Show(group->GetName()) << "\n";
        }
    }
    std::cout << "Types:\n";
    for (const CTypeItem* type : types) {
        if (!type->IsDeleted()) {
            std::cout << "  " << Show(type->GetName()) << "\n";
        }
    }
    std::cout << "Records:\n";
    for (const CRecord* record : vault.GetRecords()) {
        if (record->IsDeleted()) {
            continue;
        }
        const CTypeItem* type = static_cast<const CTypeItem*>(types.FindByID(record->GetTypeID()));
        const CBaseItem* group = groups.FindByID(record->GetGroupID());
        // A record whose group id matches no group is shown under "?".
        std::cout << "  [" << Show(types.GetTypeName(record->GetTypeID())) << " in "
                  << (group ? Show(group->GetName()) : std::string("?")) << "]\n";
        // Ten field slots per record, and empty values are left out.
        for (std::size_t i = 0; i < 10; ++i) {
            // The second argument is true unless --show-masked was given.
            const std::string value = record->GetDisplayValue(i, !showMasked);
            if (!value.empty()) {
                std::cout << "    " << Show(record->GetFieldTitle(i, type, true)) << " "
                          << Show(value) << "\n";
            }
        }
        if (!record->GetNote().empty()) {
            std::cout << "    Note: " << Show(record->GetNote()) << "\n";
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) {
        std::cerr << "cofferly-cli: " << error << "\n" << kUsage;
        // Exit code 2 means a bad command line; every later failure returns 1.
        return 2;
    }
    if (!CSignIn::PrepareFields(options.fields)) {
        std::cerr << CSignIn::kBlankUserNameMessage << "\n";
        return 1;
    }

    if (!options.caFile.empty()) {
        // The transport adds this authority to the system's for every request.
        setenv(kHttpCaFileVariable, options.caFile.c_str(), 1);
    }
    auto connector = CDBConnector::Instance();
    int serviceError = 0;
    // Service errors arrive through this callback, not through return values. That is why the
    // loads below check serviceError as well as their own result.
    connector->SetServiceErrorHandler([&serviceError](std::uint16_t code) { serviceError = code; });

    // The CLI keeps its remembered sign-in values apart from the desktop client's.
    CSignIn signIn(connector, CSignInStore(std::filesystem::temp_directory_path() /
                                           "cofferly-cli-signin.ini"));
    const int status = signIn.Attempt(options.fields);
    if (status != 0) {
        std::cerr << CSignIn::StatusMessage(status) << "\n";
        return 1;
    }
    CUserList users;
    CAccountRequests account(connector);
    // LoadUserList signals success with 1, whereas vault.Load below signals it with 0.
    if (account.LoadUserList(users) != 1 || serviceError != 0) {
        std::cerr << "Unable to load the user list.\n";
        return 1;
    }
    // Looked up by the name typed, because the permissions printed next come from that entry.
    CUserItem* me = users.FindByName(options.fields.userName);
    if (me == nullptr) {
        std::cerr << "The signed-in user is not in the company's user list.\n";
        return 1;
    }
    PrintPermissions(*me);

    CDatabaseObj vault;
    // The vault loads through the same connector that signed in.
    vault.SetBackend(std::make_shared<CServiceVaultBackend>(connector));
    if (vault.Load() != 0 || serviceError != 0) {
        std::cerr << "Unable to load database. Please contact administrator.\n";
        return 1;
    }
    PrintVault(vault, options.showMasked);
    return 0;
}
