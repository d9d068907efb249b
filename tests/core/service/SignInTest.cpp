/*
 * Tests sign-in and account requests. The static helpers CSignIn::StatusMessage and PrepareFields
 * are checked on their own. CSignIn, CSignInStore and CAccountRequests are then checked against
 * the fixture's test server through m_connector. The fixture tests queue a reply per script name
 * with Answer, read back the bodies sent with BodiesFor, and compare those with CredentialsText of
 * EncryptCredentials to see what went over the wire. m_notices collects the numeric notices raised
 * on service errors.
 */
#include "core/service/CSignIn.h"

#include "core/crypto/CDBEncrypter.h"
#include "core/crypto/ServiceCredentials.h"
#include "core/model/CUserList.h"
#include "core/platform/CRegistry.h"
#include "core/service/CAccountRequests.h"
#include "core/service/CSignInStore.h"
#include "core/service/ServiceEndpoints.h"
#include "core/service/VaultServiceFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cofferly {
namespace {

TEST(SignInTest, EveryStatusHasItsMessage) {
    // 0 maps to an empty message, while 2013, 4444 and 1 share the same database text.
    const std::pair<int, std::string> table[] = {
        {0, ""},
        {256, "Invalid Master Password."},
        {1045, "Invalid login credentials."},
        {4445, "Account disabled."},
        {4446, "Blank Credentials."},
        {2013, "Cannot connect to database."},
        {4444, "Cannot connect to database."},
        {1, "Cannot connect to database."},
    };
    for (const auto& [status, message] : table)
        EXPECT_EQ(CSignIn::StatusMessage(status), message) << status;
}

TEST(SignInTest, FieldsAreTrimmedAndABlankUserNameStops) {
    SignInFields blank;
    // Spaces and a tab only: after trimming, the user name is empty and PrepareFields returns
    // false.
    blank.userName = "  \t ";
    EXPECT_FALSE(CSignIn::PrepareFields(blank));

    SignInFields fields;
    fields.hostName = " vault.example.com ";
    fields.selfHostedHostName = "";
    // Trimming removes spaces, tabs and the CR LF pair at either end.
    fields.userName = " ann@example.com\r\n";
    fields.password = "secret ";
    fields.masterPassword = "\tkey ";
    ASSERT_TRUE(CSignIn::PrepareFields(fields));
    EXPECT_EQ(fields.hostName, "vault.example.com");
    EXPECT_EQ(fields.userName, "ann@example.com");
    EXPECT_EQ(fields.password, "secret");
    EXPECT_EQ(fields.masterPassword, "key");

    // A non-empty self-hosted host name replaces hostName.
    fields.selfHostedHostName = "coffer.corp.local";
    ASSERT_TRUE(CSignIn::PrepareFields(fields));
    EXPECT_EQ(fields.hostName, "coffer.corp.local");
}

class SignInServerTest : public test::VaultServiceFixture {
protected:
    // Each test gets its own store file named after the test, removed first so that values saved
    // by an earlier run do not leak in.
    void SetUp() override {
        VaultServiceFixture::SetUp();
        m_storeFile =
            s_directory /
            (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".ini");
        std::filesystem::remove(m_storeFile);
    }

    // Both host names point at the test server, so the self-hosted one is the one used. Port 3307
    // is only checked for being stored and read back.
    SignInFields ServerFields() const {
        SignInFields fields;
        fields.hostName = m_server->Host();
        fields.selfHostedHostName = m_server->Host();
        fields.userName = "ann@example.com";
        fields.password = "secret";
        fields.masterPassword = "Company Key 7";
        fields.port = 3307;
        return fields;
    }

    std::filesystem::path m_storeFile;
};

TEST_F(SignInServerTest, SuccessRemembersTheValuesAndFailureDoesNot) {
    CSignIn signIn(m_connector, CSignInStore(m_storeFile));
    // A store with no file yields defaults: the default host name, the default port and no company
    // key.
    const SignInFields fresh = signIn.OpenFields();
    EXPECT_EQ(fresh.hostName, CSignIn::kDefaultHostName);
    EXPECT_EQ(fresh.port, kDefaultConnectionPort);
    EXPECT_EQ(fresh.masterPassword, "");

    struct Case {
        const char* reply;
        int status;
    };
    // Quoted and unquoted auth values map alike: 2 to 1045, 3 to 4445, 0 to 256, 4 to 4446 and 9
    // to 4444. No failure writes the store file.
    const Case failures[] = {
        {"{\"auth\":\"2\"}", 1045}, {"{\"auth\": 3}", 4445},    {"{\"auth\":\"0\"}", 256},
        {"{\"auth\":4}", 4446},     {"{\"auth\":\"9\"}", 4444},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.reply);
        Answer("loginauth.php", c.reply);
        EXPECT_EQ(signIn.Attempt(ServerFields()), c.status);
        EXPECT_FALSE(std::filesystem::exists(m_storeFile));
    }
    // The connection keeps the attempted values.
    EXPECT_EQ(m_connector->GetSettings().password, "secret");
    EXPECT_EQ(m_connector->GetSettings().caFile, s_caFile.string());

    Answer("loginauth.php", "{\"auth\":\"1\"}");
    EXPECT_EQ(signIn.Attempt(ServerFields()), kStatusSuccess);
    // The last login body must equal the credentials encrypted for the server host with the
    // company key.
    const EncryptedCredentials sent =
        EncryptCredentials(m_server->Host(), "ann@example.com", "secret", "Company Key 7");
    EXPECT_EQ(BodiesFor("loginauth.php").back(), CredentialsText(sent));

    // A second CSignIn on the same file reads what the success saved: everything except the
    // account password, which comes back empty.
    CSignIn again(m_connector, CSignInStore(m_storeFile));
    const SignInFields stored = again.OpenFields();
    EXPECT_EQ(stored.hostName, m_server->Host());
    EXPECT_EQ(stored.selfHostedHostName, m_server->Host());
    EXPECT_EQ(stored.userName, "ann@example.com");
    EXPECT_EQ(stored.password, "");
    EXPECT_EQ(stored.masterPassword, "Company Key 7");
    EXPECT_EQ(stored.port, 3307);
    // Only the self-hosted host name is in place before the next attempt.
    const ConnectionSettings opened = m_connector->GetSettings();
    EXPECT_EQ(opened.selfHostedHostName, m_server->Host());
    EXPECT_EQ(opened.userName, "");
    EXPECT_EQ(opened.masterPassword, "");
    EXPECT_EQ(again.ResetPasswordUrl(),
              "https://" + m_server->Host() + "/teams/webclient/resetPassword.php");

    // Signing in without a company key forgets the stored one.
    SignInFields noKey = ServerFields();
    noKey.masterPassword.clear();
    EXPECT_EQ(again.Attempt(noKey), kStatusSuccess);
    // A fresh CSignIn reads the file again, so the empty key must have been written to it, not
    // just held in memory.
    EXPECT_EQ(CSignIn(m_connector, CSignInStore(m_storeFile)).OpenFields().masterPassword, "");
}

TEST_F(SignInServerTest, UnreachableServerGives2013) {
    CSignIn signIn(m_connector, CSignInStore(m_storeFile));
    SignInFields fields = ServerFields();
    // Destroying the server closes its port, so the attempt cannot connect and gives
    // kStatusServerNotReachable, which shares the 2013 message.
    m_server.reset();
    EXPECT_EQ(signIn.Attempt(fields), kStatusServerNotReachable);
    EXPECT_EQ(CSignIn::StatusMessage(kStatusServerNotReachable), "Cannot connect to database.");
}

TEST_F(SignInServerTest, AuthorityFileOfTheFieldsIsUsedAndRemembered) {
    // Without the file the server's private authority is unknown and the attempt fails.
    ConnectionSettings bare = m_connector->GetSettings();
    // Clearing caFile in the connector leaves no trust for the private authority, so the first
    // attempt fails as unreachable even though a reply is queued.
    bare.caFile.clear();
    m_connector->SetSettings(bare);
    CSignIn signIn(m_connector, CSignInStore(m_storeFile));
    Answer("loginauth.php", "{\"auth\":\"1\"}");
    EXPECT_EQ(signIn.Attempt(ServerFields()), kStatusServerNotReachable);

    SignInFields fields = ServerFields();
    // The caFile in the fields is applied for this attempt and stored after the success.
    fields.caFile = s_caFile.string();
    EXPECT_EQ(signIn.Attempt(fields), kStatusSuccess);

    // The connector is reset to no caFile. OpenFields then puts the stored file back into both the
    // fields and the connector settings.
    m_connector->SetSettings(bare);
    const SignInFields stored = CSignIn(m_connector, CSignInStore(m_storeFile)).OpenFields();
    EXPECT_EQ(stored.caFile, s_caFile.string());
    EXPECT_EQ(m_connector->GetSettings().caFile, s_caFile.string());
}

// Save seals the company key: the raw stored value is 16 bytes long and does not contain the key
// text.
TEST_F(SignInServerTest, StoredKeyFollowsTheSelfHostedServiceKey) {
    CSignInStore store(m_storeFile);
    SignInFields fields = ServerFields();
    ASSERT_TRUE(store.Save(fields));
    {
        CRegistry key(m_storeFile, CSignInStore::kKeyPath);
        ASSERT_TRUE(key.Open());
        std::string sealed;
        ASSERT_TRUE(key.ReadBinary(CSignInStore::kMasterPassword, sealed));
        EXPECT_EQ(sealed.size(), 16u);
        EXPECT_EQ(sealed.find("Company"), std::string::npos);
        // Without the self-hosted name the value reads under the other key.
        ASSERT_TRUE(key.Create());
        ASSERT_TRUE(key.WriteString(CSignInStore::kHostNameSelfHosted, ""));
    }
    SignInFields loaded;
    ASSERT_TRUE(store.Load(loaded));
    // Load still succeeds, but the value opened under the other key differs from the saved text.
    EXPECT_NE(loaded.masterPassword, "Company Key 7");

    // A value larger than the client ever stores is not read.
    {
        CRegistry key(m_storeFile, CSignInStore::kKeyPath);
        ASSERT_TRUE(key.Create());
        // Load still reports success; only the key field comes back empty.
        const std::string huge(5000, 'x');
        ASSERT_TRUE(key.WriteBinary(CSignInStore::kMasterPassword,
                                    reinterpret_cast<const unsigned char*>(huge.data()),
                                    huge.size()));
    }
    SignInFields tooLong;
    ASSERT_TRUE(store.Load(tooLong));
    EXPECT_EQ(tooLong.masterPassword, "");
}

class AccountRequestsTest : public test::VaultServiceFixture {};

TEST_F(AccountRequestsTest, UserListIsSortedAndTheSignedInUserGetsItsGroups) {
    // Builds one user record as JSON text. Its group permission "7" is the first quoted 7 in the
    // text, which the bad-permission case replaces with "x".
    const auto user = [](const std::string& id, const std::string& name,
                         const std::string& platform) {
        return "{\"USERID\":\"" + id + "\",\"USERNAME\":\"" + name + "\",\"PLATFORMNAME\":\"" +
               platform + "\",\"FULL_NAME\":\"Full\",\"DESCRIPTION\":\"\",\"EMAIL\":\"" + name +
               "\",\"CONTACT_INFORMATION\":\"\",\"GROUPPERMISSION\":\"7\","
               "\"TYPEPERMISSION\":3,\"RECORDPERMISSION\":\"1\",\"DATAPERMISSION\":\"0\","
               "\"CANCHANGEPASSWORD\":\"1\",\"ISACCOUNTDISABLED\":\"false\"}";
    };
    // The users are served in the order zed, ann, Desktop, and the list comes back with the
    // Desktop item first, then ann, then zed.
    Answer("getUserInfo.php", "{\"auth\":1,\"userListAry\":[" +
                                  user("U2", "zed@example.com", "Standalone Windows") + "," +
                                  user("U1", "ann@example.com", "iPhone Standalone") + "," +
                                  user("U3", "desk@example.com", "Desktop") + "]}");
    Answer("editcategory.php",
           "{\"auth\":\"1\",\"categoriesAry\":[{\"GROUPID\":\"G1\"},{\"GROUPID\":\"G2\"}]}");
    CAccountRequests account(m_connector);
    CUserList users;
    EXPECT_EQ(account.LoadUserList(users), kHttpSuccess);
    ASSERT_EQ(users.GetCount(), 3u);
    EXPECT_EQ(users.GetAt(0)->GetUserName(), ""); // the Desktop user comes as an empty item
    const CUserItem* ann = users.GetAt(1);
    EXPECT_EQ(ann->GetUserName(), "ann@example.com");
    EXPECT_EQ(ann->GetPlatformKind(), kPlatformKindIPhone);
    EXPECT_EQ(ann->GetGroupPermission(), 7);
    EXPECT_TRUE(ann->CanChangePassword());
    // The signed-in user's memberships are the two returned groups followed by its own user id.
    // Only U1 is asked about, as the single editcategory body ending in &catgid=U1 shows.
    EXPECT_EQ(ann->GetMemberships(), (std::vector<std::string>{"G1", "G2", "U1"}));
    EXPECT_TRUE(users.GetAt(2)->GetMemberships().empty());
    const std::vector<std::string> asked = BodiesFor("editcategory.php");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].ends_with("&catgid=U1"));
    EXPECT_TRUE(m_notices.empty());

    struct Case {
        const char* what;
        std::string users;
        std::string groups;
    };
    // Each broken reply makes LoadUserList return kStatusServiceError and raise exactly one notice
    // 4444: a missing userListAry, a permission that is not a number, or a group reply without
    // auth.
    const Case errors[] = {
        {"no userListAry", "{\"auth\":1}", "{\"auth\":1,\"categoriesAry\":[]}"},
        {"bad permission",
         "{\"auth\":1,\"userListAry\":[" +
             user("U1", "ann@example.com", "iPhone")
                 .replace(user("U1", "ann@example.com", "iPhone").find("\"7\""), 3, "\"x\"") +
             "]}",
         "{\"auth\":1,\"categoriesAry\":[]}"},
        {"groups without auth",
         "{\"auth\":1,\"userListAry\":[" + user("U1", "ann@example.com", "iPhone") + "]}",
         "{\"categoriesAry\":[]}"},
    };
    for (const Case& c : errors) {
        SCOPED_TRACE(c.what);
        m_notices.clear();
        Answer("getUserInfo.php", c.users);
        Answer("editcategory.php", c.groups);
        CUserList partial;
        EXPECT_EQ(account.LoadUserList(partial), kStatusServiceError);
        EXPECT_EQ(m_notices, (std::vector<std::uint16_t>{4444}));
    }
}

TEST_F(AccountRequestsTest, RefusedPasswordChangeKeepsTheWorkingPassword) {
    CUserItem current;
    current.SetPassword("secret");
    // The connector holds the address of this local, so it is cleared with SetCurrentUser(nullptr)
    // before the test ends.
    m_connector->SetCurrentUser(&current);
    CAccountRequests account(m_connector);

    struct Case {
        const char* reply;
        int result;
        std::vector<std::uint16_t> notices;
    };
    // A JSON refusal returns kPasswordRefused with no notice, while text that is not JSON is a
    // service error with notice 4444. In every case both the user and the connector keep the old
    // password.
    const Case refusals[] = {
        {"{\"auth\":0}", CAccountRequests::kPasswordRefused, {}},
        {"{\"auth\":\"2\"}", CAccountRequests::kPasswordRefused, {}},
        {"Fatal error", kStatusServiceError, {4444}},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.reply);
        m_notices.clear();
        Answer("changePassword.php", c.reply);
        EXPECT_EQ(account.ChangePassword("new pass"), c.result);
        EXPECT_EQ(current.GetPassword(), "secret");
        EXPECT_EQ(m_connector->GetSettings().password, "secret");
        EXPECT_EQ(m_notices, c.notices);
    }

    Answer("changePassword.php", "{\"auth\":1}");
    // Success returns 1 and updates both the user and the connector settings.
    EXPECT_EQ(account.ChangePassword("new pass"), 1);
    EXPECT_EQ(current.GetPassword(), "new pass");
    EXPECT_EQ(m_connector->GetSettings().password, "new pass");
    // The new password travels encrypted with the service key of the connection.
    const std::string body = BodiesFor("changePassword.php").back();
    const std::size_t at = body.find("&PASSWORD=");
    ASSERT_NE(at, std::string::npos);
    // 10 is the length of "&PASSWORD=", so sent holds only the value after it.
    const std::string sent = body.substr(at + 10);
    const std::string keyText(ServiceKeyText(m_server->Host()));
    EXPECT_EQ(test::OpenSent(keyText, sent), "new pass");
    // The change itself was asked with the old password; later requests carry the new one.
    EXPECT_EQ(body.substr(0, at), CredentialsText(EncryptCredentials(
                                      m_server->Host(), "ann@example.com", "secret", "")));
    // A later login request shows that the connector now sends the new password.
    std::string reply;
    m_connector->RequestText(endpoint::kLoginAuth, std::string(), reply);
    EXPECT_EQ(
        BodiesFor("loginauth.php").back(),
        CredentialsText(EncryptCredentials(m_server->Host(), "ann@example.com", "new pass", "")));
    m_connector->SetCurrentUser(nullptr);
}

} // namespace
} // namespace cofferly
