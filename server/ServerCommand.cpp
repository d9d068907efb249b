#include "server/ServerCommand.h"

#include "server/CCompanyAdmin.h"
#include "server/CHttpsServer.h"
#include "server/CVaultService.h"
#include "server/WireCodec.h"

#include <mutex>

#include <csignal>
#include <map>
#include <optional>
#include <pthread.h>
#include <set>
#include <thread>

namespace cofferly {

namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  cofferly-server init --db FILE --company-key KEY\n"
    "  cofferly-server add-user --db FILE --email E --password P\n"
    "                  [--permissions GROUP,TYPE,RECORD,DATA] [--full-name NAME]\n"
    "                  [--disabled] [--no-password-change]\n"
    "  cofferly-server add-group --db FILE --company-key KEY --name NAME\n"
    "                  [--record-permission N] [--group-prevails] [--members E1,E2,...]\n"
    "  cofferly-server demo --db FILE\n"
    "  cofferly-server serve --db FILE --cert CERT --key KEY [--address A] [--port N]\n"
    "                  (defaults: address 127.0.0.1, port 8443)\n";

struct CommandShape {
    std::set<std::string> valueOptions;
    std::set<std::string> required;
    std::set<std::string> flags;
};

const std::map<std::string, CommandShape>& Commands() {
    static const std::map<std::string, CommandShape> kCommands = {
        {"init", {{"--db", "--company-key"}, {"--db", "--company-key"}, {}}},
        {"add-user",
         {{"--db", "--email", "--password", "--permissions", "--full-name"},
          {"--db", "--email", "--password"},
          {"--disabled", "--no-password-change"}}},
        {"add-group",
         {{"--db", "--company-key", "--name", "--record-permission", "--members"},
          {"--db", "--company-key", "--name"},
          {"--group-prevails"}}},
        {"demo", {{"--db"}, {"--db"}, {}}},
        {"serve",
         {{"--db", "--cert", "--key", "--address", "--port"}, {"--db", "--cert", "--key"}, {}}},
    };
    return kCommands;
}

struct Options {
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
    std::string Value(const std::string& name, const std::string& fallback = "") const {
        const auto found = values.find(name);
        return found == values.end() ? fallback : found->second;
    }
};

bool ParseOptions(const std::vector<std::string>& args, const CommandShape& shape, Options& options,
                  std::string& error) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (shape.flags.count(arg) != 0) {
            options.flags.insert(arg);
        } else if (shape.valueOptions.count(arg) != 0) {
            if (i + 1 >= args.size()) {
                error = "option " + arg + " needs a value";
                return false;
            }
            if (!options.values.emplace(arg, args[++i]).second) {
                error = "option " + arg + " given twice";
                return false;
            }
        } else {
            error = "unknown option " + arg + " for " + args[0];
            return false;
        }
    }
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
        if (last != (comma == std::string::npos)) {
            return false;
        }
        long long value = 0;
        const std::string part = text.substr(pos, last ? std::string::npos : comma - pos);
        if (!ParseInteger(part, 0, 65535, value)) {
            return false;
        }
        *words[i] = static_cast<int>(value);
        pos = comma + 1;
    }
    return true;
}

bool OpenStore(CVaultStore& store, const Options& options, std::ostream& err) {
    std::string error;
    if (!store.Open(options.Value("--db"), error)) {
        err << "error: cannot open " << options.Value("--db") << ": " << error << "\n";
        return false;
    }
    return true;
}

int Serve(CVaultStore& store, const Options& options, std::ostream& out, std::ostream& err) {
    long long port = 8443;
    if (options.values.count("--port") != 0 &&
        !ParseInteger(options.Value("--port"), 0, 65535, port)) {
        err << "error: --port must be a number from 0 to 65535\n" << kUsage;
        return 2;
    }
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
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    CVaultService service(store, HashStrength::Interactive);
    CHttpsServer server(service);
    // The library serves requests on several threads.
    std::mutex logMutex;
    server.SetRequestLog([&out, &logMutex](const std::string& line) {
        const std::lock_guard lock(logMutex);
        out << line << std::endl;
    });
    std::string error;
    const std::string address = options.Value("--address", "127.0.0.1");
    if (!server.Bind(options.Value("--cert"), options.Value("--key"), address,
                     static_cast<int>(port), error)) {
        err << "error: " << error << "\n";
        return 1;
    }
    out << "cofferly-server listening on https://" << address << ":" << server.Port()
        << "/teams/webservice/" << std::endl;
    std::thread waiter([&server, signals] {
        int received = 0;
        sigwait(&signals, &received);
        server.Stop();
    });
    const bool served = server.Run();
    // Wake the waiter if the server ended on its own.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    return served ? 0 : 1;
}

} // namespace

int RunServerCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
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
    UserRow user;
    if (args[0] == "add-user" && options.values.count("--permissions") != 0 &&
        !ParsePermissions(options.Value("--permissions"), user)) {
        err << "error: --permissions takes four numbers GROUP,TYPE,RECORD,DATA, e.g. 7,7,7,63\n";
        return 2;
    }
    long long recordPermission = 0;
    if (args[0] == "add-group" &&
        !ParseInteger(options.Value("--record-permission", "0"), 0, 65535, recordPermission)) {
        err << "error: --record-permission must be a number from 0 to 65535\n";
        return 2;
    }

    CVaultStore store;
    if (!OpenStore(store, options, err)) {
        return 1;
    }
    CCompanyAdmin admin(store, HashStrength::Interactive);
    if (args[0] == "serve") {
        return Serve(store, options, out, err);
    }
    if (args[0] == "init") {
        if (!admin.Init(options.Value("--company-key"), error)) {
            err << "error: " << error << "\n";
            return 1;
        }
        out << "vault initialised in " << options.Value("--db") << "\n";
        return 0;
    }
    if (args[0] == "demo") {
        std::string report;
        if (!admin.CreateDemo(report, error)) {
            err << "error: " << error << "\n";
            return 1;
        }
        out << report;
        return 0;
    }
    if (args[0] == "add-user") {
        user.userName = options.Value("--email");
        user.fullName = options.Value("--full-name");
        user.accountDisabled = options.flags.count("--disabled") != 0;
        user.canChangePassword = options.flags.count("--no-password-change") == 0;
        const std::optional<std::string> id =
            admin.AddUser(user, options.Value("--password"), error);
        if (!id) {
            err << "error: " << error << "\n";
            return 1;
        }
        out << "user " << user.userName << " added with id " << *id << "\n";
        return 0;
    }
    // add-group
    std::vector<std::string> memberIds;
    const std::string members = options.Value("--members");
    std::size_t pos = 0;
    while (!members.empty() && pos <= members.size()) {
        std::size_t comma = members.find(',', pos);
        if (comma == std::string::npos) {
            comma = members.size();
        }
        const std::string email = members.substr(pos, comma - pos);
        const std::optional<UserRow> member = store.FindUserByName(email);
        if (!member) {
            err << "error: no user named " << email << "\n";
            return 1;
        }
        memberIds.push_back(member->userId);
        pos = comma + 1;
    }
    const std::optional<std::string> id = admin.AddGroup(
        options.Value("--company-key"), options.Value("--name"), static_cast<int>(recordPermission),
        options.flags.count("--group-prevails") != 0, memberIds, error);
    if (!id) {
        err << "error: " << error << "\n";
        return 1;
    }
    out << "group " << options.Value("--name") << " added with id " << *id << "\n";
    return 0;
}

} // namespace cofferly
