/*
 * Drives the server's command-line entry RunServerCommand with argument lists and a prepared
 * standard input, then opens the vault file through CVaultStore to check what the admin commands
 * stored. In these tests exit code 2 marks a rejected command line, 1 a command that was parsed
 * but failed, and 0 success. The company key and passwords come from standard input or a key file;
 * options such as --company-key and --password are refused. The last test builds the demo company
 * and queries it through CVaultService with encrypted credentials, decrypting the returned fields
 * with the company key.
 */
#include "server/ServerCommand.h"

#include "ServerTestSupport.h"
#include "server/WireCodec.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace cofferly {
namespace {

using testing::TempDir;

// The exit code together with both output streams, so a test can check the status and the exact
// wording of an error.
struct Outcome {
    int code;
    std::string out;
    std::string err;
};

// input is what the command reads on standard input (its secrets).
Outcome RunCommand(const std::vector<std::string>& args, const std::string& input = "") {
    // The streams are local to each call, so every run starts with empty output. An empty input
    // means end of file on the first read.
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunServerCommand(args, in, out, err);
    return {code, out.str(), err.str()};
}

// Undoes field encryption: decodes the wire base64 to bytes, then decrypts them with a vault keyed
// from the given text. The default key is the demo company key that the demo command prints.
std::string Decrypt(const std::string& base64, const char* key = "Demo Company Key") {
    CDBEncrypter vault;
    vault.SetKeyFromText(key);
    return vault.DecryptText(DecodeFieldBase64(base64));
}

TEST(ServerCommandTest, BadCommandLinesAreExplainedNotRun) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{}, "usage:"},
        {{"launch"}, "unknown command launch"},
        {{"init", "--db"}, "option --db needs a value"},
        {{"init", "--db", "a", "--db", "b"}, "given twice"},
        {{"demo", "--db", "x", "--verbose"}, "unknown option --verbose"},
        // Secrets never come from the command line.
        {{"init", "--db", "x", "--company-key", "k"}, "unknown option --company-key"},
        {{"add-user", "--db", "x", "--email", "e", "--password", "p"}, "unknown option --password"},
        {{"add-user", "--db", "x", "--email", "e", "--permissions", "7,7,7"},
         "--permissions takes four numbers"},
        {{"add-user", "--db", "x", "--email", "e", "--permissions", "7,7,7,x"},
         "--permissions takes four numbers"},
        {{"add-group", "--db", "x", "--name", "n", "--record-permission", "-1"},
         "--record-permission must be"},
        {{"set-permissions", "--db", "x", "--email", "e"}, "needs --permissions or"},
        {{"set-permissions", "--db", "x", "--email", "e", "--password-change", "maybe"},
         "--password-change takes yes or no"},
        {{"set-policy", "--db", "x", "--min-length", "300"}, "--min-length takes 0 to 255"},
        {{"set-policy", "--db", "x", "--min-length", "8", "--charset", "9"}, "--charset 0 to 7"},
        {{"add-member", "--db", "x", "--email", "e"}, "add-member needs --group"},
        {{"demo", "--db", "x", "--records", "3"}, "--records must be"},
    };
    // Each bad line must exit with 2 and name its problem on the error stream. --help alone is the
    // only case here that exits 0.
    for (const auto& c : cases) {
        const Outcome outcome = RunCommand(c.args);
        EXPECT_EQ(outcome.code, 2) << c.message;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    }
    EXPECT_EQ(RunCommand({"--help"}).code, 0);
}

TEST(ServerCommandTest, AdminCommandsBuildACompanyWithSecretsFromInputOrFile) {
    TempDir dir;
    const std::string db = (dir.Path() / "vault.sqlite").string();
    const std::string keyFile = (dir.Path() / "key.txt").string();
    // The key file ends in CRLF, and the add-group below that reads it succeeds, so the line
    // ending is dropped just like the LF after typed input.
    std::ofstream(keyFile) << "Key\r\n";
    // Before init has created the company, add-user fails with 1.
    EXPECT_EQ(RunCommand({"add-user", "--db", db, "--email", "a@x.com"}, "p\n").code, 1);
    // No line at all is no secret.
    EXPECT_EQ(RunCommand({"init", "--db", db}).code, 1);
    ASSERT_EQ(RunCommand({"init", "--db", db}, "Key\n").code, 0);
    // A second init on the same database fails, even with another key, so the existing company is
    // not created again.
    EXPECT_EQ(RunCommand({"init", "--db", db}, "Other\n").code, 1);
    ASSERT_EQ(RunCommand({"add-user", "--db", db, "--email", "a@x.com", "--permissions", "1,2,3,4",
                          "--disabled"},
                         "a-pass\n")
                  .code,
              0);
    const Outcome duplicate = RunCommand({"add-user", "--db", db, "--email", "A@X.COM"}, "p\n");
    EXPECT_EQ(duplicate.code, 1);
    EXPECT_NE(duplicate.err.find("already exists"), std::string::npos);
    // A key that differs from the one given to init is refused, and so is a member email that has
    // no account.
    EXPECT_EQ(RunCommand({"add-group", "--db", db, "--name", "G"}, "Wrong\n").code, 1);
    EXPECT_EQ(
        RunCommand({"add-group", "--db", db, "--name", "G", "--members", "nobody@x.com"}, "Key\n")
            .code,
        1);
    // No input is passed here, so the key is read from the file given by --company-key-file.
    ASSERT_EQ(RunCommand({"add-group", "--db", db, "--company-key-file", keyFile, "--name", "G",
                          "--members", "a@x.com", "--record-permission", "3", "--group-prevails"})
                  .code,
              0);
    EXPECT_EQ(RunCommand({"add-group", "--db", db, "--company-key-file",
                          (dir.Path() / "missing").string(), "--name", "H"})
                  .code,
              1);

    CVaultStore store;
    std::string error;
    ASSERT_TRUE(store.Open(db, error));
    const auto user = store.FindUserByName("a@x.com");
    ASSERT_TRUE(user);
    // From --permissions 1,2,3,4, typePermission takes the second number and dataPermission the
    // fourth.
    EXPECT_EQ(user->typePermission, 2);
    EXPECT_EQ(user->dataPermission, 4);
    EXPECT_TRUE(user->accountDisabled);
    EXPECT_TRUE(VerifySecret(user->passwordHash, "a-pass"));
    const auto groups = store.ListGroups();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_TRUE(groups[0].prevails);
    EXPECT_EQ(groups[0].memberIds, std::vector<std::string>{user->userId});
    // init gave the company its built-in types under their reserved ids.
    const auto types = store.ListTypes();
    // init created one type per kBuiltInTypes entry. The type's name and field labels are stored
    // as encrypted bytes, so they are base64-encoded again before Decrypt reverses them with the
    // init key.
    ASSERT_EQ(types.size(), std::size(CCompanyAdmin::kBuiltInTypes));
    EXPECT_EQ(types[2].uid, "0000000000000012");
    EXPECT_EQ(Decrypt(Base64Encode(types[2].name), "Key"), "Web Login");
    EXPECT_EQ(Decrypt(Base64Encode(types[2].fields[1]), "Key"), "User Name");
    EXPECT_EQ(Decrypt(Base64Encode(types[2].fields[3]), "Key"), "URL");

    // Unreadable certificate files fail at run time with 1. Port 70000, above the 65535 limit for
    // ports, is rejected as a bad command line with 2.
    EXPECT_EQ(RunCommand({"serve", "--db", db, "--cert", "/nonexistent.pem", "--key",
                          "/nonexistent.key", "--port", "0"})
                  .code,
              1);
    EXPECT_EQ(
        RunCommand({"serve", "--db", db, "--cert", "c", "--key", "k", "--port", "70000"}).code, 2);
}

TEST(ServerCommandTest, AccountsAreMaintainedFromTheCommandLine) {
    TempDir dir;
    const std::string db = (dir.Path() / "vault.sqlite").string();
    ASSERT_EQ(RunCommand({"init", "--db", db}, "Key\n").code, 0);
    ASSERT_EQ(RunCommand({"add-user", "--db", db, "--email", "b@x.com"}, "b-pass\n").code, 0);
    ASSERT_EQ(RunCommand({"add-group", "--db", db, "--name", "Team"}, "Key\n").code, 0);
    const struct {
        std::vector<std::string> args;
        std::string input;
        int code;
    } steps[] = {
        {{"disable-user", "--db", db, "--email", "b@x.com"}, "", 0},
        {{"enable-user", "--db", db, "--email", "nobody@x.com"}, "", 1},
        {{"set-permissions", "--db", db, "--email", "b@x.com", "--permissions", "0,1,7,9",
          "--password-change", "no"},
         "",
         0},
        {{"reset-password", "--db", db, "--email", "b@x.com"}, "new-pass\n", 0},
        {{"reset-password", "--db", db, "--email", "b@x.com"}, "\n", 1},
        {{"add-member", "--db", db, "--group", "Team", "--email", "b@x.com"}, "Key\n", 0},
        {{"add-member", "--db", db, "--group", "Team", "--email", "b@x.com"}, "Key\n", 1},
        {{"add-member", "--db", db, "--group", "Nope", "--email", "b@x.com"}, "Key\n", 1},
        {{"add-member", "--db", db, "--group", "Team", "--email", "b@x.com"}, "Wrong\n", 1},
        {{"set-policy", "--db", db, "--min-length", "10", "--charset", "5"}, "", 0},
    };
    for (const auto& step : steps) {
        const Outcome outcome = RunCommand(step.args, step.input);
        EXPECT_EQ(outcome.code, step.code) << step.args[0] << " " << outcome.err;
    }
    {
        CVaultStore store;
        std::string error;
        ASSERT_TRUE(store.Open(db, error));
        const auto user = store.FindUserByName("b@x.com");
        ASSERT_TRUE(user);
        EXPECT_TRUE(user->accountDisabled);
        // From --permissions 0,1,7,9, typePermission takes the second number and recordPermission
        // the third, matching the order checked in the previous test.
        EXPECT_EQ(user->typePermission, 1);
        EXPECT_EQ(user->recordPermission, 7);
        EXPECT_FALSE(user->canChangePassword);
        EXPECT_TRUE(VerifySecret(user->passwordHash, "new-pass"));
        EXPECT_EQ(store.GroupsOfUser(user->userId).size(), 1u);
        EXPECT_EQ(store.GetInfo(CCompanyAdmin::kPolicyMinLength), "10");
        EXPECT_EQ(store.GetInfo(CCompanyAdmin::kPolicyCharsetFlag), "5");
    }
    // Each of these commands gets the key on input and must succeed. remove-member also needs the
    // group it removes the user from.
    for (const char* command : {"enable-user", "remove-member", "delete-user"}) {
        std::vector<std::string> args = {command, "--db", db, "--email", "b@x.com"};
        if (std::string(command) == "remove-member") {
            args.insert(args.end(), {"--group", "Team"});
        }
        EXPECT_EQ(RunCommand(args, "Key\n").code, 0) << command;
    }
    CVaultStore store;
    std::string error;
    ASSERT_TRUE(store.Open(db, error));
    // After delete-user the account is gone, while the group remains with no members left.
    EXPECT_FALSE(store.FindUserByName("b@x.com"));
    EXPECT_EQ(store.ListGroups().size(), 1u);
    EXPECT_TRUE(store.ListGroups()[0].memberIds.empty());
}

TEST(ServerCommandTest, DemoCompanyIsReadyForTheClient) {
    TempDir dir;
    const std::string db = (dir.Path() / "demo.sqlite").string();
    // 60 records is accepted where 3 was refused earlier. A second demo on the same file fails
    // with 1.
    const Outcome demo = RunCommand({"demo", "--db", db, "--records", "60"});
    ASSERT_EQ(demo.code, 0) << demo.err;
    EXPECT_NE(demo.out.find("company key: Demo Company Key"), std::string::npos);
    EXPECT_EQ(RunCommand({"demo", "--db", db}).code, 1);

    CVaultStore store;
    std::string error;
    ASSERT_TRUE(store.Open(db, error));
    EXPECT_EQ(store.ListRecords().size(), 60u);
    // The service reads the same store. ask sends a form body carrying credentials encrypted for
    // the self host under the demo key, and parses the JSON body of the reply.
    CVaultService service(store, HashStrength::Minimal);
    const auto ask = [&](const char* endpoint, const char* user, const char* password) {
        const auto credentials =
            EncryptCredentials(testing::kSelfHost, user, password, "Demo Company Key");
        return testing::ParseJson(service
                                      .Handle(endpoint, testing::kFormContentType,
                                              CredentialsText(credentials), testing::kPeer)
                                      .body);
    };
    // Collects the decrypted NAME of every category that getAllCategory.php returns for one user.
    const auto groupNames = [&](const char* user, const char* password) {
        std::set<std::string> names;
        const auto groups = ask("getAllCategory.php", user, password);
        for (const auto& group : groups.get_child("categoriesAry")) {
            names.insert(Decrypt(group.second.get<std::string>("NAME")));
        }
        return names;
    };
    const struct {
        const char* user;
        const char* password;
        std::set<std::string> groups;
    } users[] = {
        {"alice@example.com",
         "alice-password",
         {"Personal-alice@example.com", "Shared", "Finance", "Engineering", "Operations"}},
        {"bob@example.com",
         "bob-password",
         {"Personal-bob@example.com", "Shared", "Finance", "Operations"}},
        {"erin@example.com", "erin-password", {"Personal-erin@example.com"}},
    };
    for (const auto& user : users) {
        // Each user must sign in with auth 1, see exactly the expected groups (erin only her
        // personal one), and get at least one record.
        ASSERT_EQ(ask("loginauth.php", user.user, user.password).get<int>("auth"), 1) << user.user;
        EXPECT_EQ(groupNames(user.user, user.password), user.groups) << user.user;
        EXPECT_FALSE(
            ask("getAllRecords.php", user.user, user.password).get_child("recordsAry").empty())
            << user.user;
    }

    const auto records = ask("getAllRecords.php", "alice@example.com", "alice-password");
    // Indexes alice's records by their decrypted FIELD1 so specific demo entries can be looked up.
    // The pointers stay valid because records outlives the map.
    std::map<std::string, const boost::property_tree::ptree*> byField1;
    std::set<std::string> types;
    for (const auto& record : records.get_child("recordsAry")) {
        byField1[Decrypt(record.second.get<std::string>("FIELD1"))] = &record.second;
        types.insert(record.second.get<std::string>("TYPEUID"));
    }
    // Alice's records cover every built-in type.
    EXPECT_EQ(types.size(), std::size(CCompanyAdmin::kBuiltInTypes));
    for (const char* field1 : {"alice", "build-bot", "First Harbour Bank", "alice.private"}) {
        ASSERT_TRUE(byField1.count(field1)) << field1;
    }
    // The web-login layout autofill reads: user name, password, address in fields 2 to 4.
    const auto& intranet = *byField1["alice"];
    // The record uses the built-in type with uid 0000000000000012, the one init named Web Login.
    EXPECT_EQ(intranet.get<std::string>("TYPEUID"), "0000000000000012");
    EXPECT_EQ(Decrypt(intranet.get<std::string>("FIELD2")), "alice");
    EXPECT_EQ(Decrypt(intranet.get<std::string>("FIELD3")), "Tr0ub4dor&3");
    EXPECT_EQ(Decrypt(intranet.get<std::string>("FIELD4")), "https://intranet.example.com");
    EXPECT_EQ(Decrypt(intranet.get<std::string>("FIELD10")), "2024-03-05 00:00:00 +0000");
}

} // namespace
} // namespace cofferly
