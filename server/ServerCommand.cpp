/*
 * Parses the cofferly-server command line and runs one command. RunServerCommand looks the command
 * up in Commands, then checks its options with ParseOptions and its numbers with ParseNumbers
 * before any file is touched, and only then opens the vault. serve goes to Serve, which runs the
 * HTTPS server until SIGINT or SIGTERM; every other command goes to RunAdminCommand, which works
 * through CCompanyAdmin. The exit code is 2 for a mistake on the command line, 1 for a failure
 * once the vault is involved and 0 for success.
 */
#include "server/ServerCommand.h"

#include "core/platform/SecretInput.h"
#include "server/CCompanyAdmin.h"
#include "server/CHttpsServer.h"
#include "server/CVaultService.h"
#include "server/WireCodec.h"

#include <array>
#include <csignal>
#include <map>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <set>
#include <thread>

namespace cofferly {

namespace {

// Printed after most command-line errors and on a help request; the option names here have to
// match the sets in Commands.
constexpr const char* kUsage =
    "usage:\n"
    "  cofferly-server init --db FILE [--company-key-file F]\n"
    "  cofferly-server add-user --db FILE --email E [--password-file F]\n"
    "                  [--permissions GROUP,TYPE,RECORD,DATA] [--full-name NAME]\n"
    "                  [--disabled] [--no-password-change]\n"
    "  cofferly-server add-group --db FILE --name NAME [--company-key-file F]\n"
    "                  [--record-permission N] [--group-prevails] [--members E1,E2,...]\n"
    "  cofferly-server disable-user | enable-user | delete-user --db FILE --email E\n"
    "  cofferly-server set-permissions --db FILE --email E [--permissions G,T,R,D]\n"
    "                  [--password-change yes|no]\n"
    "  cofferly-server reset-password --db FILE --email E [--password-file F]\n"
    "  cofferly-server add-member | remove-member --db FILE --group NAME --email E\n"
    "                  [--company-key-file F]\n"
    "  cofferly-server set-policy --db FILE --min-length N [--charset FLAGS]\n"
    "  cofferly-server demo --db FILE [--records N]\n"
    "  cofferly-server serve --db FILE --cert CERT --key KEY [--address A] [--port N]\n"
    "                  (defaults: address 127.0.0.1, port 8443)\n"
    "Passwords and the company key are read from the file given, else from the first\n"
    "line of standard input (without echo on a terminal); never from the command line.\n";

// Value options take the next argument and flags stand alone. Every name in required must be one
// of the value options, since only values are checked for presence.
struct CommandShape {
    std::set<std::string> valueOptions;
    std::set<std::string> required;
    std::set<std::string> flags;
};

// Built once, on the first call, as a function-local static. A name missing from this map is
// rejected as an unknown command before any option is read.
const std::map<std::string, CommandShape>& Commands() {
    static const std::map<std::string, CommandShape> kCommands = {
        {"init", {{"--db", "--company-key-file"}, {"--db"}, {}}},
        {"add-user",
         {{"--db", "--email", "--password-file", "--permissions", "--full-name"},
          {"--db", "--email"},
          {"--disabled", "--no-password-change"}}},
        {"add-group",
         {{"--db", "--company-key-file", "--name", "--record-permission", "--members"},
          {"--db", "--name"},
          {"--group-prevails"}}},
        {"disable-user", {{"--db", "--email"}, {"--db", "--email"}, {}}},
        {"enable-user", {{"--db", "--email"}, {"--db", "--email"}, {}}},
        {"delete-user", {{"--db", "--email"}, {"--db", "--email"}, {}}},
        {"set-permissions",
         {{"--db", "--email", "--permissions", "--password-change"}, {"--db", "--email"}, {}}},
        {"reset-password", {{"--db", "--email", "--password-file"}, {"--db", "--email"}, {}}},
        {"add-member",
         {{"--db", "--group", "--email", "--company-key-file"},
          {"--db", "--group", "--email"},
          {}}},
        {"remove-member",
         {{"--db", "--group", "--email", "--company-key-file"},
          {"--db", "--group", "--email"},
          {}}},
        {"set-policy", {{"--db", "--min-length", "--charset"}, {"--db", "--min-length"}, {}}},
        {"demo", {{"--db", "--records"}, {"--db"}, {}}},
        {"serve",
         {{"--db", "--cert", "--key", "--address", "--port"}, {"--db", "--cert", "--key"}, {}}},
    };
    return kCommands;
}

// The parsed line: each value option, given at most once, with its text, and the flags that were
// present.
struct Options {
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
    // Returns fallback when the option was absent. Required options are always present once
    // ParseOptions has succeeded.
    std::string Value(const std::string& name, const std::string& fallback = "") const {
        const auto found = values.find(name);
        return found == values.end() ? fallback : found->second;
    }
};

bool ParseOptions(const std::vector<std::string>& args, const CommandShape& shape, Options& options,
                  std::string& error) {
    // Starts at 1 because args[0] is the command name.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A repeated flag is accepted, because the set keeps one entry.
        if (shape.flags.count(arg) != 0) {
            options.flags.insert(arg);
        } else if (shape.valueOptions.count(arg) != 0) {
            if (i + 1 >= args.size()) {
                error = "option " + arg + " needs a value";
                return false;
            }
            // The next argument is taken as the value whatever it looks like, so "--email --db"
            // stores "--db" as the email. emplace refuses a second occurrence of the same option.
            if (!options.values.emplace(arg, args[++i]).second) {
                error = "option " + arg + " given twice";
                return false;
            }
        } else {
            error = "unknown option " + arg + " for " + args[0];
            return false;
        }
    }
    // Required options are checked only after the whole line, so an unknown option is reported
    // before a missing one.
    for (const std::string& name : shape.required) {
        if (options.values.count(name) == 0) {
            error = args[0] + " needs " + name;
            return false;
        }
    }
    return true;
}

// "G,T,R,D": the group, type, record and data permission words.
bool ParsePermissions(const std::string& text, UserRow& user) {
    int* const words[] = {&user.groupPermission, &user.typePermission, &user.recordPermission,
                          &user.dataPermission};
    std::size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = text.find(',', pos);
        const bool last = i == 3;
        // Exactly three commas are needed: each of the first three parts must end at a comma and
        // the fourth must not, so "7,7,7" and "7,7,7,63,1" both fail. For "7,7,7,63" the parts are
        // "7", "7", "7" and "63".
        if (last != (comma == std::string::npos)) {
            return false;
        }
        long long value = 0;
        const std::string part = text.substr(pos, last ? std::string::npos : comma - pos);
        // Each word must lie within 0 to 65535, and an empty part such as the one in "7,,7,63"
        // goes to ParseInteger like any other text.
        if (!ParseInteger(part, 0, 65535, value)) {
            return false;
        }
        *words[i] = static_cast<int>(value);
        pos = comma + 1;
    }
    return true;
}

// Reports a failed open together with the --db path; callers turn false into exit code 1.
bool OpenStore(CVaultStore& store, const Options& options, std::ostream& err) {
    std::string error;
    if (!store.Open(options.Value("--db"), error)) {
        err << "error: cannot open " << options.Value("--db") << ": " << error << "\n";
        return false;
    }
    return true;
}

// Returns 0 when Run reports success, 1 when the vault has no company key or the server fails to
// bind or serve, and 2 for a bad --port.
int Serve(CVaultStore& store, const Options& options, std::ostream& out, std::ostream& err) {
    long long port = 8443;
    if (options.values.count("--port") != 0 &&
        !ParseInteger(options.Value("--port"), 0, 65535, port)) {
        err << "error: --port must be a number from 0 to 65535\n" << kUsage;
        return 2;
    }
    // A vault that was never given a company key cannot serve, so init or demo must run before
    // serve.
    CCompanyAdmin admin(store, HashStrength::Interactive);
    if (!admin.IsInitialised()) {
        err << "error: the vault has no company key yet (run init or demo first)\n";
        return 1;
    }
    // SIGINT and SIGTERM are taken by one waiting thread, which stops the
    // server; every other thread inherits the blocked mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // The mask is set before CVaultService and CHttpsServer are built, so any thread started after
    // this point carries it. A blocked signal stays pending rather than ending the process until
    // the waiter's sigwait takes it.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    CVaultService service(store, HashStrength::Interactive);
    CHttpsServer server(service);
    // The library serves requests on several threads.
    std::mutex logMutex;
    server.SetRequestLog([&out, &logMutex](const std::string& line) {
        const std::lock_guard lock(logMutex);
        // std::endl flushes each line, so the log shows every request as soon as it is written.
        out << line << std::endl;
    });
    std::string error;
    const std::string address = options.Value("--address", "127.0.0.1");
    // Bind runs before the waiter thread exists, so an early return here leaves no thread to join.
    if (!server.Bind(options.Value("--cert"), options.Value("--key"), address,
                     static_cast<int>(port), error)) {
        err << "error: " << error << "\n";
        return 1;
    }
    // The port printed comes from the bound server, not from the --port text.
    out << "cofferly-server listening on https://" << address << ":" << server.Port()
        << "/teams/webservice/" << std::endl;
    // signals is copied into the lambda, so the waiter waits on the same set that was blocked.
    // Stop is called from this thread while Run blocks the main one.
    std::thread waiter([&server, signals] {
        int received = 0;
        sigwait(&signals, &received);
        server.Stop();
    });
    const bool served = server.Run();
    // Wake the waiter if the server ended on its own.
    pthread_kill(waiter.native_handle(), SIGTERM);
    // The join is required before returning, because destroying a joinable std::thread terminates
    // the process.
    waiter.join();
    return served ? 0 : 1;
}

// The checks of the command line that need no vault: 0 when all is well,
// else the exit code 2 with the message written.
struct Numbers {
    UserRow user;
    // Set only when --permissions was given, so set-permissions can tell an absent option from one
    // that was given.
    std::optional<std::array<int, 4>> words;
    // Empty when --password-change was absent, else true for yes and false for no.
    std::optional<bool> canChangePassword;
    long long recordPermission = 0;
    long long minLength = 0;
    long long charset = 0;
    long long records = CCompanyAdmin::kDemoRecordCount;
};

// Options a command does not accept were already rejected by ParseOptions, so each check here
// tests only the command that uses its option.
int ParseNumbers(const std::string& command, const Options& options, Numbers& numbers,
                 std::ostream& err) {
    if (options.values.count("--permissions") != 0) {
        // ParsePermissions writes straight into numbers.user, which add-user later completes and
        // hands to AddUser. words keeps a copy of the same four values for set-permissions.
        if (!ParsePermissions(options.Value("--permissions"), numbers.user)) {
            err << "error: --permissions takes four numbers GROUP,TYPE,RECORD,DATA, e.g. "
                   "7,7,7,63\n";
            return 2;
        }
        numbers.words =
            std::array<int, 4>{numbers.user.groupPermission, numbers.user.typePermission,
                               numbers.user.recordPermission, numbers.user.dataPermission};
    }
    if (options.values.count("--password-change") != 0) {
        const std::string answer = options.Value("--password-change");
        if (answer != "yes" && answer != "no") {
            err << "error: --password-change takes yes or no\n";
            return 2;
        }
        numbers.canChangePassword = answer == "yes";
    }
    // Both options are optional in the table, but set-permissions with neither would change
    // nothing, so it is rejected here.
    if (command == "set-permissions" && !numbers.words && !numbers.canChangePassword) {
        err << "error: set-permissions needs --permissions or --password-change\n" << kUsage;
        return 2;
    }
    // An absent --record-permission parses as "0".
    if (command == "add-group" && !ParseInteger(options.Value("--record-permission", "0"), 0, 65535,
                                                numbers.recordPermission)) {
        err << "error: --record-permission must be a number from 0 to 65535\n";
        return 2;
    }
    // --min-length is required for set-policy, and --charset defaults to 0. Following the flag
    // values in the message, --charset 5 asks for letters and digits (1 + 4).
    if (command == "set-policy" &&
        (!ParseInteger(options.Value("--min-length"), 0, 255, numbers.minLength) ||
         !ParseInteger(options.Value("--charset", "0"), 0, 7, numbers.charset))) {
        err << "error: --min-length takes 0 to 255 and --charset 0 to 7 (1 letters, 2 upper "
               "case, 4 digits)\n";
        return 2;
    }
    // The default count is checked against the same range, so kDemoRecordCount itself has to lie
    // between 4 and 10000000.
    if (command == "demo" &&
        !ParseInteger(options.Value("--records", std::to_string(CCompanyAdmin::kDemoRecordCount)),
                      4, 10000000, numbers.records)) {
        err << "error: --records must be a number from 4 to 10000000\n";
        return 2;
    }
    return 0;
}

// Runs the maintenance commands on an opened vault.
bool RunAdminCommand(const std::string& command, const Options& options, Numbers& numbers,
                     CVaultStore& store, CCompanyAdmin& admin, std::istream& in, std::ostream& out,
                     std::ostream& err, std::string& error) {
    const std::string email = options.Value("--email");
    std::string secret;
    // Each call reads the secret from the file named by that option, or from in when the option is
    // absent. The lambda shares secret and error with the branches below.
    const auto readSecret = [&](const char* fileOption, std::string_view what) {
        return ReadSecret(options.Value(fileOption), what, in, err, secret, error);
    };
    if (command == "init") {
        // The key is read before Init, so a failed read leaves the vault untouched.
        if (!readSecret("--company-key-file", "Company key") || !admin.Init(secret, error)) {
            return false;
        }
        out << "vault initialised in " << options.Value("--db") << "\n";
        return true;
    }
    if (command == "demo") {
        std::string report;
        // numbers.records has already passed the 4 to 10000000 check, so the cast to int cannot
        // overflow.
        if (!admin.CreateDemo(static_cast<int>(numbers.records), report, error)) {
            return false;
        }
        out << report;
        return true;
    }
    if (command == "add-user") {
        // numbers.user already holds the permission words when --permissions was given; only the
        // names and flags are added here.
        numbers.user.userName = email;
        numbers.user.fullName = options.Value("--full-name");
        numbers.user.accountDisabled = options.flags.count("--disabled") != 0;
        numbers.user.canChangePassword = options.flags.count("--no-password-change") == 0;
        if (!readSecret("--password-file", "Password")) {
            return false;
        }
        const std::optional<std::string> id = admin.AddUser(numbers.user, secret, error);
        if (!id) {
            return false;
        }
        out << "user " << email << " added with id " << *id << "\n";
        return true;
    }
    if (command == "add-group") {
        std::vector<std::string> memberIds;
        const std::string members = options.Value("--members");
        std::size_t pos = 0;
        // Names are resolved before the key is read, so an unknown member fails without asking for
        // the key. With "a,b" the parts are "a" and then "b". With "a," the second part is empty
        // and is looked up as a name. An empty --members skips the loop.
        while (!members.empty() && pos <= members.size()) {
            std::size_t comma = members.find(',', pos);
            if (comma == std::string::npos) {
                comma = members.size();
            }
            const std::string member = members.substr(pos, comma - pos);
            const std::optional<UserRow> user = store.FindUserByName(member);
            if (!user) {
                error = "no user named " + member;
                return false;
            }
            memberIds.push_back(user->userId);
            pos = comma + 1;
        }
        if (!readSecret("--company-key-file", "Company key")) {
            return false;
        }
        const std::optional<std::string> id = admin.AddGroup(
            secret, options.Value("--name"), static_cast<int>(numbers.recordPermission),
            options.flags.count("--group-prevails") != 0, memberIds, error);
        if (!id) {
            return false;
        }
        out << "group " << options.Value("--name") << " added with id " << *id << "\n";
        return true;
    }
    if (command == "disable-user" || command == "enable-user") {
        // One branch serves both commands; the command name decides whether the account is
        // disabled or enabled.
        if (!admin.SetUserDisabled(email, command == "disable-user", error)) {
            return false;
        }
        out << "user " << email << (command == "disable-user" ? " disabled\n" : " enabled\n");
        return true;
    }
    if (command == "delete-user") {
        if (!admin.DeleteUser(email, error)) {
            return false;
        }
        out << "user " << email << " deleted with the personal group\n";
        return true;
    }
    if (command == "set-permissions") {
        // Both values are passed as optionals. ParseNumbers has made sure that at least one of
        // them is set.
        if (!admin.SetPermissions(email, numbers.words, numbers.canChangePassword, error)) {
            return false;
        }
        out << "permissions of " << email << " updated\n";
        return true;
    }
    if (command == "reset-password") {
        if (!readSecret("--password-file", "New password") ||
            !admin.ResetPassword(email, secret, error)) {
            return false;
        }
        out << "password of " << email << " reset\n";
        return true;
    }
    if (command == "add-member" || command == "remove-member") {
        // One branch serves both commands, and the company key is read before the membership
        // changes.
        const bool add = command == "add-member";
        if (!readSecret("--company-key-file", "Company key") ||
            !admin.ChangeMembership(secret, options.Value("--group"), email, add, error)) {
            return false;
        }
        out << email << (add ? " added to " : " removed from ") << options.Value("--group") << "\n";
        return true;
    }
    // set-policy
    if (!admin.SetPasswordPolicy(static_cast<int>(numbers.minLength),
                                 static_cast<int>(numbers.charset), error)) {
        return false;
    }
    // Every other name in Commands has returned above and serve was handled earlier, so only
    // set-policy reaches this point.
    out << "password policy: minimum length " << numbers.minLength << ", character sets "
        << numbers.charset << "\n";
    return true;
}

} // namespace

int RunServerCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                     std::ostream& err) {
    // With no arguments the usage goes to err with exit code 2, as a mistake. An explicit help
    // request prints it to out and exits with 0.
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        (args.empty() ? err : out) << kUsage;
        return args.empty() ? 2 : 0;
    }
    const auto command = Commands().find(args[0]);
    if (command == Commands().end()) {
        err << "error: unknown command " << args[0] << "\n" << kUsage;
        return 2;
    }
    Options options;
    std::string error;
    if (!ParseOptions(args, command->second, options, error)) {
        err << "error: " << error << "\n" << kUsage;
        return 2;
    }
    Numbers numbers;
    // Numbers are checked before the vault is opened, so a bad number never creates or migrates
    // the file.
    if (const int code = ParseNumbers(args[0], options, numbers, err); code != 0) {
        return code;
    }

    CVaultStore store;
    if (!OpenStore(store, options, err)) {
        return 1;
    }
    // serve builds its own CCompanyAdmin and service, so it skips the admin object below.
    if (args[0] == "serve") {
        return Serve(store, options, out, err);
    }
    CCompanyAdmin admin(store, HashStrength::Interactive);
    // Any admin failure, including a secret that could not be read, comes back as false and is
    // printed from error with exit code 1.
    if (!RunAdminCommand(args[0], options, numbers, store, admin, in, out, err, error)) {
        err << "error: " << error << "\n";
        return 1;
    }
    return 0;
}

} // namespace cofferly
