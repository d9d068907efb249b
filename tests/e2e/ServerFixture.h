#pragma once

#include "core/model/CDatabaseObj.h"
#include "core/model/CUserList.h"
#include "core/service/CAccountRequests.h"
#include "core/service/CDBConnector.h"
#include "core/service/CServiceVaultBackend.h"
#include "core/service/CSignIn.h"
#include "core/service/ServiceEndpoints.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace cofferly::e2e {

inline constexpr const char* kCompanyKey = "Demo Company Key";
inline constexpr const char* kUser = "alice@example.com";
inline constexpr const char* kPassword = "alice-password";
inline constexpr const char* kBob = "bob@example.com";
inline constexpr const char* kBobPassword = "bob-password";
inline constexpr const char* kCarol = "carol@example.com";
inline constexpr const char* kCarolPassword = "carol-password";
inline constexpr const char* kDave = "dave@example.com";
inline constexpr const char* kDavePassword = "dave-password";
// The demo user who belongs to no shared group.
inline constexpr const char* kErin = "erin@example.com";
inline constexpr const char* kErinPassword = "erin-password";

inline std::vector<char*> Argv(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return argv;
}

// Waits at most `limit` for the child; kills it when it takes longer. Its exit code, or -1.
inline int WaitBounded(pid_t pid, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a command with its output thrown away and input on its standard input (where the
// server's commands read passwords and the company key); its exit code, or -1.
inline int RunCommand(std::vector<std::string> args, const std::string& input = "") {
    int inputEnds[2];
    if (pipe(inputEnds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, inputEnds[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, inputEnds[1]);
    const std::vector<char*> argv = Argv(args);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(inputEnds[0]);
    // The secrets are a few bytes, far below what a pipe holds, so this never blocks.
    const bool written = input.empty() || write(inputEnds[1], input.data(), input.size()) ==
                                              static_cast<ssize_t>(input.size());
    close(inputEnds[1]);
    if (spawned != 0)
        return -1;
    const int code = WaitBounded(pid, std::chrono::seconds(60));
    return written ? code : -1;
}

// Which vault the suite's server serves.
enum class VaultKind {
    // The demo company (alice, bob, erin) plus a disabled user and carol, who may change her
    // password.
    Demo,
    // A company without a company key: its values travel unencrypted. dave is its one user.
    Keyless,
};

// Starts one cofferly-server per test suite on 127.0.0.1 with a throw-away vault in a temporary
// folder, and stops it after the suite. Every wait is bounded.
class ServerFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartServer(VaultKind::Demo); }
    static void TearDownTestSuite() { StopServer(); }

    static void StartServer(VaultKind kind) {
        s_directory =
            std::filesystem::temp_directory_path() / ("cofferly-e2e-" + std::to_string(::getpid()));
        std::filesystem::remove_all(s_directory);
        std::filesystem::create_directories(s_directory);
        const std::string certs = (s_directory / "cert").string();
        const std::string vault = (s_directory / "vault.sqlite").string();
        ASSERT_NO_FATAL_FAILURE(CopyPreparedFiles(kind, s_directory));

        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        std::vector<std::string> args = {COFFERLY_SERVER_BINARY,
                                         "serve",
                                         "--db",
                                         vault,
                                         "--cert",
                                         certs + "/server.pem",
                                         "--key",
                                         certs + "/server.key",
                                         "--port",
                                         "0"};
        const std::vector<char*> argv = Argv(args);
        const int spawned =
            posix_spawn(&s_serverPid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        ASSERT_EQ(spawned, 0);

        // The server names its port on its first line.
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (line.find('\n') == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd ready{pipeEnds[0], POLLIN, 0};
            if (poll(&ready, 1, 200) <= 0)
                continue;
            char buffer[256];
            const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
            if (got <= 0)
                break;
            line.append(buffer, static_cast<std::size_t>(got));
        }
        close(pipeEnds[0]);
        const std::string marker = "https://127.0.0.1:";
        const std::size_t at = line.find(marker);
        ASSERT_NE(at, std::string::npos) << line;
        s_host = "127.0.0.1:" + std::to_string(std::stoi(line.substr(at + marker.size())));
        s_caFile = certs + "/ca.pem";
    }

    // Every test runs in a process of its own, and making the certificates and the vault costs
    // seconds, so they are made once per server binary and vault kind under the build folder and
    // each suite gets a copy of its own.
    static void CopyPreparedFiles(VaultKind kind, const std::filesystem::path& target) {
        namespace fs = std::filesystem;
        const fs::path server(COFFERLY_SERVER_BINARY);
        const fs::path root = server.parent_path() / "test-fixtures";
        fs::create_directories(root);
        // The binary's time and size name its files, so a rebuilt server gets new ones.
        const std::size_t stamp = std::hash<std::string>()(
            std::to_string(fs::last_write_time(server).time_since_epoch().count()) + "/" +
            std::to_string(fs::file_size(server)));
        const fs::path prepared =
            root / ((kind == VaultKind::Demo ? "demo-" : "keyless-") + std::to_string(stamp));
        {
            // Processes of a parallel run wait here while the first one prepares the files.
            const int lock = ::open((root / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            ASSERT_GE(lock, 0);
            ::flock(lock, LOCK_EX);
            if (!fs::exists(prepared / "vault.sqlite"))
                PrepareFiles(kind, prepared);
            ::close(lock);
        }
        ASSERT_TRUE(fs::exists(prepared / "vault.sqlite"));
        fs::copy(prepared, target, fs::copy_options::recursive);
    }

    static void PrepareFiles(VaultKind kind, const std::filesystem::path& prepared) {
        namespace fs = std::filesystem;
        fs::path work = prepared;
        work += ".partial";
        fs::remove_all(work);
        fs::create_directories(work);
        ASSERT_EQ(RunCommand({COFFERLY_MAKE_DEV_CERT, (work / "cert").string()}), 0);
        const std::string vault = (work / "vault.sqlite").string();
        if (kind == VaultKind::Demo)
            ASSERT_NO_FATAL_FAILURE(CreateDemoVault(vault));
        else
            ASSERT_NO_FATAL_FAILURE(CreateKeylessVault(vault));
        fs::rename(work, prepared);
    }

    static void CreateDemoVault(const std::string& vault) {
        ASSERT_EQ(RunCommand({COFFERLY_SERVER_BINARY, "demo", "--db", vault}), 0);
        ASSERT_EQ(RunCommand({COFFERLY_SERVER_BINARY, "add-user", "--db", vault, "--email",
                              "off@example.com", "--disabled"},
                             "off-password\n"),
                  0);
        ASSERT_EQ(RunCommand({COFFERLY_SERVER_BINARY, "add-user", "--db", vault, "--email", kCarol,
                              "--permissions", "0,0,2,9"},
                             std::string(kCarolPassword) + "\n"),
                  0);
    }

    static void CreateKeylessVault(const std::string& vault) {
        // An empty line is the empty company key: a company without encryption.
        ASSERT_EQ(RunCommand({COFFERLY_SERVER_BINARY, "init", "--db", vault}, "\n"), 0);
        ASSERT_EQ(RunCommand({COFFERLY_SERVER_BINARY, "add-user", "--db", vault, "--email", kDave,
                              "--permissions", "7,7,7,63"},
                             std::string(kDavePassword) + "\n"),
                  0);
        ASSERT_EQ(RunCommand({COFFERLY_SERVER_BINARY, "add-group", "--db", vault, "--name", "Plain",
                              "--record-permission", "7", "--members", kDave},
                             "\n"),
                  0);
    }

    static void StopServer() {
        if (s_serverPid > 0) {
            kill(s_serverPid, SIGTERM);
            if (WaitBounded(s_serverPid, std::chrono::seconds(10)) == -1)
                ADD_FAILURE() << "the server did not stop on SIGTERM";
            s_serverPid = 0;
        }
        s_host.clear();
        std::error_code ignored;
        std::filesystem::remove_all(s_directory, ignored);
    }

    void SetUp() override {
        ASSERT_FALSE(s_host.empty());
        m_connector = std::make_shared<CDBConnector>();
        ConnectionSettings settings;
        settings.caFile = s_caFile;
        m_connector->SetSettings(settings);
        m_connector->SetServiceErrorHandler(
            [this](std::uint16_t code) { m_notices.push_back(code); });
    }

    SignInFields Fields(const std::string& user, const std::string& password,
                        const std::string& companyKey) const {
        SignInFields fields;
        fields.selfHostedHostName = s_host;
        fields.userName = user;
        fields.password = password;
        fields.masterPassword = companyKey;
        return fields;
    }

    // Signs in (as alice unless told otherwise); the vault object then works against the server.
    void SignIn(const std::string& user = kUser, const std::string& password = kPassword,
                const std::string& companyKey = kCompanyKey) {
        CSignIn signIn(m_connector, CSignInStore(s_directory / "registry.ini"));
        SignInFields fields = Fields(user, password, companyKey);
        ASSERT_TRUE(CSignIn::PrepareFields(fields));
        ASSERT_EQ(signIn.Attempt(fields), kStatusSuccess);
        m_backend = std::make_shared<CServiceVaultBackend>(m_connector);
        m_database = std::make_unique<CDatabaseObj>("cofferly-e2e-" + std::to_string(::getpid()),
                                                    std::chrono::milliseconds(5000));
        m_database->SetBackend(m_backend);
    }

    CRecord* FindRecordByField(const std::string& value) const {
        for (CRecord* record : m_database->GetRecords()) {
            if (record->GetField(0) == value)
                return record;
        }
        return nullptr;
    }

    // The vault file the suite's server serves, for the admin commands.
    static std::string VaultPath() { return (s_directory / "vault.sqlite").string(); }

    static inline std::filesystem::path s_directory;
    static inline std::string s_host;
    static inline std::string s_caFile;
    static inline pid_t s_serverPid = 0;

    std::shared_ptr<CDBConnector> m_connector;
    std::shared_ptr<CServiceVaultBackend> m_backend;
    std::unique_ptr<CDatabaseObj> m_database;
    std::vector<std::uint16_t> m_notices;
};

} // namespace cofferly::e2e
