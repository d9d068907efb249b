#include "server/ServerCommand.h"

#include "ServerTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace cofferly {
namespace {

using testing::TempDir;

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

Outcome RunCommand(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunServerCommand(args, out, err);
    return {code, out.str(), err.str()};
}

TEST(ServerCommandTest, BadCommandLinesAreExplainedNotRun) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{}, "usage:"},
        {{"launch"}, "unknown command launch"},
        {{"init", "--db"}, "option --db needs a value"},
        {{"init", "--db", "x.sqlite"}, "init needs --company-key"},
        {{"init", "--db", "a", "--db", "b", "--company-key", "k"}, "given twice"},
        {{"demo", "--db", "x", "--verbose"}, "unknown option --verbose"},
        {{"add-user", "--db", "x", "--email", "e", "--password", "p", "--permissions", "7,7,7"},
         "--permissions takes four numbers"},
        {{"add-user", "--db", "x", "--email", "e", "--password", "p", "--permissions", "7,7,7,x"},
         "--permissions takes four numbers"},
        {{"add-group", "--db", "x", "--company-key", "k", "--name", "n", "--record-permission",
          "-1"},
         "--record-permission must be"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = RunCommand(c.args);
        EXPECT_EQ(outcome.code, 2) << c.message;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    }
    EXPECT_EQ(RunCommand({"--help"}).code, 0);
}

TEST(ServerCommandTest, AdminCommandsBuildACompany) {
    TempDir dir;
    const std::string db = (dir.Path() / "vault.sqlite").string();
    EXPECT_EQ(RunCommand({"add-user", "--db", db, "--email", "a@x.com", "--password", "p"}).code,
              1);
    ASSERT_EQ(RunCommand({"init", "--db", db, "--company-key", "Key"}).code, 0);
    EXPECT_EQ(RunCommand({"init", "--db", db, "--company-key", "Other"}).code, 1);
    ASSERT_EQ(RunCommand({"add-user", "--db", db, "--email", "a@x.com", "--password", "p",
                          "--permissions", "1,2,3,4", "--disabled"})
                  .code,
              0);
    const Outcome duplicate =
        RunCommand({"add-user", "--db", db, "--email", "A@X.COM", "--password", "p"});
    EXPECT_EQ(duplicate.code, 1);
    EXPECT_NE(duplicate.err.find("already exists"), std::string::npos);
    EXPECT_EQ(RunCommand({"add-group", "--db", db, "--company-key", "Wrong", "--name", "G"}).code,
              1);
    EXPECT_EQ(RunCommand({"add-group", "--db", db, "--company-key", "Key", "--name", "G",
                          "--members", "nobody@x.com"})
                  .code,
              1);
    ASSERT_EQ(RunCommand({"add-group", "--db", db, "--company-key", "Key", "--name", "G",
                          "--members", "a@x.com", "--record-permission", "3", "--group-prevails"})
                  .code,
              0);

    CVaultStore store;
    std::string error;
    ASSERT_TRUE(store.Open(db, error));
    const auto user = store.FindUserByName("a@x.com");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->typePermission, 2);
    EXPECT_EQ(user->dataPermission, 4);
    EXPECT_TRUE(user->accountDisabled);
    const auto groups = store.ListGroups();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_TRUE(groups[0].prevails);
    EXPECT_EQ(groups[0].memberIds, std::vector<std::string>{user->userId});
    EXPECT_EQ(RunCommand({"serve", "--db", db, "--cert", "/nonexistent.pem", "--key",
                          "/nonexistent.key", "--port", "0"})
                  .code,
              1);
    EXPECT_EQ(
        RunCommand({"serve", "--db", db, "--cert", "c", "--key", "k", "--port", "70000"}).code, 2);
}

TEST(ServerCommandTest, DemoCompanyIsReadyForTheClient) {
    TempDir dir;
    const std::string db = (dir.Path() / "demo.sqlite").string();
    const Outcome demo = RunCommand({"demo", "--db", db});
    ASSERT_EQ(demo.code, 0) << demo.err;
    EXPECT_NE(demo.out.find("company key: Demo Company Key"), std::string::npos);
    EXPECT_EQ(RunCommand({"demo", "--db", db}).code, 1);

    CVaultStore store;
    std::string error;
    ASSERT_TRUE(store.Open(db, error));
    CVaultService service(store, HashStrength::Minimal);
    const auto credentials = EncryptCredentials(testing::kSelfHost, "bob@example.com",
                                                "bob-password", "Demo Company Key");
    EXPECT_EQ(
        service.Handle("loginauth.php", testing::kFormContentType, CredentialsText(credentials))
            .body,
        "{\"auth\":\"1\"}");
    const auto tree = testing::ParseJson(
        service
            .Handle("getAllCategory.php", testing::kFormContentType, CredentialsText(credentials))
            .body);
    std::vector<std::string> names;
    CDBEncrypter vault;
    vault.SetKeyFromText("Demo Company Key");
    for (const auto& group : tree.get_child("categoriesAry")) {
        names.push_back(
            vault.DecryptText(DecodeFieldBase64(group.second.get<std::string>("NAME"))));
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "Personal-alice@example.com"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Personal-bob@example.com"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Shared"), names.end());
    const auto records = testing::ParseJson(
        service.Handle("getAllRecords.php", testing::kFormContentType, CredentialsText(credentials))
            .body);
    ASSERT_EQ(records.get_child("recordsAry").size(), 4u);
    const auto& first = records.get_child("recordsAry").begin()->second;
    EXPECT_EQ(vault.DecryptText(DecodeFieldBase64(first.get<std::string>("FIELD1"))), "alice");
    EXPECT_EQ(vault.DecryptText(DecodeFieldBase64(first.get<std::string>("FIELD10"))),
              "2024-03-05 00:00:00 +0000");
}

} // namespace
} // namespace cofferly
