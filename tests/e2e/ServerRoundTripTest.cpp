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
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace cofferly {
namespace {

constexpr const char* kCompanyKey = "Demo Company Key";
constexpr const char* kUser = "alice@example.com";
constexpr const char* kPassword = "alice-password";

std::vector<char*> Argv(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return argv;
}

// Waits at most `limit` for the child; kills it when it takes longer. Its exit code, or -1.
int WaitBounded(pid_t pid, std::chrono::seconds limit) {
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

// Runs a command with its output thrown away; its exit code, or -1.
int RunCommand(std::vector<std::string> args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const std::vector<char*> argv = Argv(args);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? WaitBounded(pid, std::chrono::seconds(60)) : -1;
}

class ServerRoundTripTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_directory =
            std::filesystem::temp_directory_path() / ("cofferly-e2e-" + std::to_string(::getpid()));
        std::filesystem::remove_all(s_directory);
        std::filesystem::create_directories(s_directory);
        const std::string certs = (s_directory / "cert").string();
        const std::string vault = (s_directory / "vault.sqlite").string();
        ASSERT_EQ(RunCommand({COFFERLY_MAKE_DEV_CERT, certs}), 0);
        ASSERT_EQ(RunCommand({COFFERLY_SERVER_BINARY, "demo", "--db", vault}), 0);
        ASSERT_EQ(RunCommand({COFFERLY_SERVER_BINARY, "add-user", "--db", vault, "--email",
                              "off@example.com", "--password", "off-password", "--disabled"}),
                  0);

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

    static void TearDownTestSuite() {
        if (s_serverPid > 0) {
            kill(s_serverPid, SIGTERM);
            if (WaitBounded(s_serverPid, std::chrono::seconds(10)) == -1)
                ADD_FAILURE() << "the server did not stop on SIGTERM";
        }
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

    // Signs in as alice; the vault object then works against the server.
    void SignIn() {
        CSignIn signIn(m_connector, CSignInStore(s_directory / "registry.ini"));
        SignInFields fields = Fields(kUser, kPassword, kCompanyKey);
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

    static inline std::filesystem::path s_directory;
    static inline std::string s_host;
    static inline std::string s_caFile;
    static inline pid_t s_serverPid = 0;

    std::shared_ptr<CDBConnector> m_connector;
    std::shared_ptr<CServiceVaultBackend> m_backend;
    std::unique_ptr<CDatabaseObj> m_database;
    std::vector<std::uint16_t> m_notices;
};

TEST_F(ServerRoundTripTest, SignInStatusesAndUserList) {
    CSignIn signIn(m_connector, CSignInStore(s_directory / "statuses.ini"));
    struct Case {
        SignInFields fields;
        int status;
    };
    const Case cases[] = {
        {Fields(kUser, kPassword, kCompanyKey), kStatusSuccess},
        {Fields(kUser, "wrong", kCompanyKey), kStatusWrongUserOrPassword},
        {Fields("nobody@example.com", kPassword, kCompanyKey), kStatusWrongUserOrPassword},
        {Fields(kUser, kPassword, "Wrong Key"), kStatusWrongCompanyKey},
        {Fields("off@example.com", "off-password", kCompanyKey), kStatusAccountDisabled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields.userName + " / " + c.fields.password);
        EXPECT_EQ(signIn.Attempt(c.fields), c.status);
    }

    ASSERT_EQ(signIn.Attempt(Fields(kUser, kPassword, kCompanyKey)), kStatusSuccess);
    CAccountRequests account(m_connector);
    CUserList users;
    EXPECT_EQ(account.LoadUserList(users), kHttpSuccess);
    EXPECT_TRUE(m_notices.empty());
    const CUserItem* alice = users.FindByName(kUser);
    ASSERT_NE(alice, nullptr);
    EXPECT_FALSE(alice->GetUserID().empty());
    EXPECT_EQ(alice->GetGroupPermission(), 7);
    // The shared groups and the personal group.
    EXPECT_GE(alice->GetMemberships().size(), 3u);
    EXPECT_TRUE(alice->IsMemberOf(alice->GetUserID()));
}

TEST_F(ServerRoundTripTest, LoadThenSaveEditAndDeleteRecordsTypesAndGroups) {
    SignIn();
    ASSERT_EQ(m_database->Load(), CDatabaseObj::kLoadOk);
    ASSERT_TRUE(m_notices.empty());
    ASSERT_EQ(m_database->GetTypes().GetCount(), 2u);
    EXPECT_EQ(m_database->GetTypes().GetTypeName(m_database->GetTypes().GetIDAt(0)),
              "Bank Account");
    const CRecord* intranet = FindRecordByField("alice");
    ASSERT_NE(intranet, nullptr);
    EXPECT_EQ(intranet->GetField(1), "Tr0ub4dor&3");
    EXPECT_EQ(intranet->GetField(9), "March 05, 2024");
    EXPECT_EQ(intranet->GetNote(), "Company intranet");
    const CUID sharedGroup = intranet->GetGroupID();

    // An import creates its type and its record on the server.
    CRecord* imported =
        m_database->AddImportedRecord({"Server Room", "rack-7", "door code 1234", "", "", "", "",
                                       "", "", "", "July 04, 2025", "extra note"},
                                      0, {}, sharedGroup, 0, 0, 0, {});
    ASSERT_NE(imported, nullptr);
    const CUID recordID = imported->GetID();
    ASSERT_EQ(m_database->Load(), CDatabaseObj::kLoadOk);
    CTypeItem* serverRoom =
        static_cast<CTypeItem*>(m_database->GetTypes().FindByName("Server Room"));
    ASSERT_NE(serverRoom, nullptr);
    CRecord* reloaded = m_database->GetRecords().FindRecordByID(recordID);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->GetField(1), "door code 1234");
    EXPECT_EQ(reloaded->GetField(9), "July 04, 2025");
    EXPECT_EQ(reloaded->GetNote(), "extra note");
    EXPECT_EQ(reloaded->GetTypeID(), serverRoom->GetID());

    // Edits of the record (with custom titles) and of its type.
    reloaded->SetField(1, "door code 9876");
    reloaded->SetCustomTitle(0, "Rack");
    reloaded->SetIcon(55);
    reloaded->UpdateCustomFlag(serverRoom);
    ASSERT_EQ(m_database->Save(IVaultBackend::kSaveEdited, kKindRecord, reloaded), 1);
    serverRoom->SetName("Server Rooms");
    serverRoom->SetField(2, "Badge");
    ASSERT_EQ(m_database->Save(IVaultBackend::kSaveEdited, kKindType, serverRoom), 1);
    ASSERT_EQ(m_database->Load(), CDatabaseObj::kLoadOk);
    reloaded = m_database->GetRecords().FindRecordByID(recordID);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->GetField(1), "door code 9876");
    EXPECT_EQ(reloaded->GetCustomTitle(0), "Rack");
    EXPECT_EQ(reloaded->GetIcon(), 55);
    serverRoom = static_cast<CTypeItem*>(m_database->GetTypes().FindByName("Server Rooms"));
    ASSERT_NE(serverRoom, nullptr);
    EXPECT_EQ(serverRoom->GetField(2), "Badge");

    // Groups: new, edited, deleted.
    CUserList users;
    ASSERT_EQ(CAccountRequests(m_connector).LoadUserList(users), kHttpSuccess);
    const CUserItem* alice = users.FindByName(kUser);
    ASSERT_NE(alice, nullptr);
    auto group = CCategoryList::CreateItem();
    group->SetName("E2E Group");
    group->SetRecordPermission(3);
    group->SetMemberIDs({alice->GetUserID()});
    ASSERT_EQ(m_database->Save(IVaultBackend::kSaveNew, kKindGroup, group.get()), 1);
    const CUID groupID = group->GetID();
    group->SetName("E2E Group Renamed");
    ASSERT_EQ(m_database->Save(IVaultBackend::kSaveEdited, kKindGroup, group.get()), 1);
    ASSERT_EQ(m_database->Load(), CDatabaseObj::kLoadOk);
    const CCategoryItem* stored = m_database->GetGroups().FindGroup(groupID);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetName(), "E2E Group Renamed");
    EXPECT_EQ(stored->GetRecordPermission(), 3);
    EXPECT_EQ(stored->GetMemberIDs(), (std::vector<std::string>{alice->GetUserID()}));

    // Deletes.
    reloaded = m_database->GetRecords().FindRecordByID(recordID);
    ASSERT_NE(reloaded, nullptr);
    ASSERT_EQ(m_database->Save(IVaultBackend::kDelete, kKindRecord, reloaded), 1);
    ASSERT_EQ(m_database->Save(IVaultBackend::kDelete, kKindGroup,
                               m_database->GetGroups().FindGroup(groupID)),
              1);
    serverRoom = static_cast<CTypeItem*>(m_database->GetTypes().FindByName("Server Rooms"));
    ASSERT_NE(serverRoom, nullptr);
    ASSERT_EQ(m_database->Save(IVaultBackend::kDelete, kKindType, serverRoom), 1);
    ASSERT_EQ(m_database->Load(), CDatabaseObj::kLoadOk);
    EXPECT_EQ(m_database->GetRecords().FindRecordByID(recordID), nullptr);
    EXPECT_EQ(m_database->GetGroups().FindGroup(groupID), nullptr);
    EXPECT_EQ(m_database->GetTypes().FindByName("Server Rooms"), nullptr);
    EXPECT_TRUE(m_notices.empty());
}

TEST_F(ServerRoundTripTest, AttachmentRoundTrip) {
    SignIn();
    ASSERT_EQ(m_database->Load(), CDatabaseObj::kLoadOk);
    CRecord* record = FindRecordByField("build-bot");
    ASSERT_NE(record, nullptr);
    const CUID recordID = record->GetID();

    std::string contents;
    for (int i = 0; i < 1000; ++i)
        contents += static_cast<char>(i * 7);
    const std::filesystem::path source = s_directory / "report.bin";
    std::ofstream(source, std::ios::binary) << contents;
    ASSERT_EQ(m_backend->GetWriter().UploadAttachment(*record, source, "Ab3$Cd4%Ef5^Gh6&"), 1);
    EXPECT_EQ(record->GetAttachmentName(), "report.bin");

    ASSERT_EQ(m_database->Load(), CDatabaseObj::kLoadOk);
    record = m_database->GetRecords().FindRecordByID(recordID);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetAttachmentName(), "report.bin");
    EXPECT_EQ(record->GetAttachmentKey(), "Ab3$Cd4%Ef5^Gh6&");

    const std::filesystem::path target = s_directory / "restored.bin";
    ASSERT_EQ(m_backend->GetReader().DownloadAttachment(*record, target), 1);
    std::ifstream in(target, std::ios::binary);
    const std::string restored((std::istreambuf_iterator<char>(in)), {});
    // The cipher's padding to whole 24-byte blocks stays at the end.
    EXPECT_EQ(restored, contents + std::string(8, '\0'));

    ASSERT_EQ(m_backend->GetWriter().RemoveAttachment(*record), 1);
    ASSERT_EQ(m_database->Load(), CDatabaseObj::kLoadOk);
    record = m_database->GetRecords().FindRecordByID(recordID);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetAttachmentName(), "");
    EXPECT_TRUE(m_notices.empty());
}

} // namespace
} // namespace cofferly
