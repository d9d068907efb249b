#include "server/CVaultService.h"

#include "ServerTestSupport.h"
#include "server/CJsonValue.h"
#include "server/WireCodec.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

namespace cofferly {
namespace {

using namespace cofferly::testing;
using boost::property_tree::ptree;

class VaultServiceTest : public CompanyFixture {
protected:
    CVaultService::Reply Form(const std::string& endpoint, const TestUser& user,
                              const std::string& params = "") {
        return m_service.Handle(endpoint, kFormContentType, FormBody(Credentials(user), params));
    }
    CVaultService::Reply Multipart(const std::string& endpoint, const TestUser& user,
                                   const Pairs& pairs) {
        return m_service.Handle(endpoint, MultipartContentType(),
                                MultipartBody(Credentials(user), pairs));
    }
    ptree FormJson(const std::string& endpoint, const TestUser& user,
                   const std::string& params = "") {
        return ParseJson(Form(endpoint, user, params).body);
    }
    ptree MultipartJson(const std::string& endpoint, const TestUser& user, const Pairs& pairs) {
        return ParseJson(Multipart(endpoint, user, pairs).body);
    }

    std::string NewType(const std::string& name) {
        Pairs pairs = {{"NAME", Seal(name)}};
        for (int i = 1; i <= 10; ++i) {
            pairs.emplace_back("FIELD" + std::to_string(i), Seal("Field " + std::to_string(i)));
        }
        pairs.emplace_back("ICONID", "12");
        pairs.emplace_back("MASKS", "2");
        const ptree reply = MultipartJson("saveNewType.php", m_alice, pairs);
        EXPECT_EQ(reply.get<std::string>("auth"), "1");
        return reply.get<std::string>("UID", "");
    }

    std::string NewGroup(const TestUser& user, const std::string& name, int permission,
                         bool prevails, const std::string& members) {
        const ptree reply = MultipartJson("saveNewGroup.php", user,
                                          {{"NAME", Seal(name)},
                                           {"RECORDPERMISSION", std::to_string(permission)},
                                           {"GROUPPERMISSIONPREVAILS", prevails ? "1" : "0"},
                                           {"userIdAry", members},
                                           {"subGroupIdAry", ""}});
        return reply.get<std::string>("GROUPID", "");
    }

    static Pairs RecordPairs(const std::string& type, const std::string& group,
                             const std::string& firstValue) {
        Pairs pairs = {{"TYPEUID", type}, {"GROUPUID", group}};
        for (int i = 1; i <= 10; ++i) {
            pairs.emplace_back("FIELD" + std::to_string(i),
                               Seal(i == 1    ? firstValue
                                    : i == 10 ? "2024-03-05 00:00:00 +0000"
                                              : ""));
        }
        pairs.emplace_back("NOTE", Seal("a note"));
        pairs.emplace_back("HASCUSTOMFIELD", "0");
        pairs.emplace_back("VIEWCOUNT", "0");
        return pairs;
    }

    CVaultService m_service{m_store, HashStrength::Minimal};
};

// The client's sign-in reads the character two places after the first colon.
int ClientDigit(const std::string& reply) {
    const std::size_t colon = reply.find(':');
    return colon == std::string::npos || colon + 2 >= reply.size() ? -1 : reply[colon + 2] - '0';
}

TEST_F(VaultServiceTest, SignInAnswersEveryOutcomeTheClientMaps) {
    const struct {
        const char* name;
        std::string email;
        std::string password;
        std::string companyKey;
        const char* host;
        int expected;
    } cases[] = {
        {"signed in", m_alice.email, m_alice.password, kCompanyKey, kSelfHost, 1},
        {"e-mail in other letter case", "ALICE@example.com", m_alice.password, kCompanyKey,
         kSelfHost, 1},
        {"hosted service key", m_alice.email, m_alice.password, kCompanyKey, "", 1},
        {"wrong company key", m_alice.email, m_alice.password, "wrong key", kSelfHost, 0},
        {"empty company key", m_alice.email, m_alice.password, "", kSelfHost, 0},
        {"wrong password", m_alice.email, "nope", kCompanyKey, kSelfHost, 2},
        {"wrong password and key", m_alice.email, "nope", "wrong key", kSelfHost, 2},
        {"unknown user", "zed@example.com", "pw", kCompanyKey, kSelfHost, 2},
        {"disabled account", m_carol.email, m_carol.password, kCompanyKey, kSelfHost, 3},
        {"blank user name", "", "pw", kCompanyKey, kSelfHost, 4},
    };
    for (const auto& c : cases) {
        const auto credentials = EncryptCredentials(c.host, c.email, c.password, c.companyKey);
        const auto reply =
            m_service.Handle("loginauth.php", kFormContentType, CredentialsText(credentials));
        EXPECT_EQ(reply.httpStatus, 200) << c.name;
        EXPECT_EQ(reply.body, "{\"auth\":\"" + std::to_string(c.expected) + "\"}") << c.name;
        EXPECT_EQ(ClientDigit(reply.body), c.expected) << c.name;
    }
    // A disabled account reads the user list, where the client finds out why,
    // and nothing else.
    const ptree users = FormJson("getUserInfo.php", m_carol);
    EXPECT_EQ(users.get<std::string>("auth"), "1");
    EXPECT_EQ(users.get_child("userListAry").size(), 3u);
    EXPECT_EQ(Form("getAllRecords.php", m_carol).body, "{\"auth\":\"3\"}");
    EXPECT_EQ(m_service
                  .Handle("getUserInfo.php", kFormContentType,
                          FormBody(Credentials(m_carol, "wrong key"), ""))
                  .body,
              "{\"auth\":\"3\"}");
    // Every other endpoint refuses the same way and returns nothing else.
    const auto bad = EncryptCredentials(kSelfHost, m_alice.email, "nope", kCompanyKey);
    EXPECT_EQ(m_service.Handle("getAllRecords.php", kFormContentType, CredentialsText(bad)).body,
              "{\"auth\":\"2\"}");
}

// Credentials encrypted by an independent AES-128-ECB, so both sides sharing
// one cipher bug could not hide it.
TEST_F(VaultServiceTest, CredentialsFromAnIndependentCipherSignIn) {
    const auto encrypt = [](const std::string& text) {
        std::string padded = text;
        padded.resize((text.size() + 15) / 16 * 16, '\0');
        std::string out(padded.size(), '\0');
        const unsigned char* key = reinterpret_cast<const unsigned char*>("hG7v!Rw2#pLq9&Zm");
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        int written = 0;
        EVP_EncryptInit_ex(context, EVP_aes_128_ecb(), nullptr, key, nullptr);
        EVP_CIPHER_CTX_set_padding(context, 0);
        EVP_EncryptUpdate(context, reinterpret_cast<unsigned char*>(out.data()), &written,
                          reinterpret_cast<const unsigned char*>(padded.data()),
                          static_cast<int>(padded.size()));
        EVP_CIPHER_CTX_free(context);
        return HexUpper(std::span<const unsigned char>(
            reinterpret_cast<const unsigned char*>(out.data()), out.size()));
    };
    const std::string body = "user_name=" + encrypt(m_alice.email) +
                             "&pwd=" + encrypt(m_alice.password) +
                             "&masterpwd=" + encrypt(kCompanyKey);
    EXPECT_EQ(m_service.Handle("loginauth.php", kFormContentType, body).body, "{\"auth\":\"1\"}");
}

TEST_F(VaultServiceTest, MalformedRequestsGetACleanRefusal) {
    const std::string good = MultipartBody(Credentials(m_alice), {{"DATA", "0x00"}});
    const struct {
        const char* name;
        std::string endpoint;
        std::string contentType;
        std::string body;
        int status;
    } cases[] = {
        {"unknown endpoint", "nothing.php", kFormContentType, "", 404},
        {"truncated multipart", "saveCustomIcon.php", MultipartContentType(),
         good.substr(0, good.size() - 5), 400},
        {"multipart without boundary", "saveCustomIcon.php", "multipart/form-data", good, 400},
        {"form piece without value", "loginauth.php", kFormContentType, "user_name", 400},
        {"credential not hexadecimal", "loginauth.php", kFormContentType, "user_name=XYZ", 200},
        {"credential not whole blocks", "loginauth.php", kFormContentType, "user_name=ABCD", 200},
    };
    for (const auto& c : cases) {
        const auto reply = m_service.Handle(c.endpoint, c.contentType, c.body);
        EXPECT_EQ(reply.httpStatus, c.status) << c.name;
        EXPECT_EQ(reply.body, "{\"auth\":\"6\"}") << c.name;
    }
    // Well-formed but wrong values are refused without storing anything.
    EXPECT_EQ(FormJson("deleteRecord.php", m_alice, "&RECORDID=xyz").get<int>("auth"), 6);
    EXPECT_EQ(
        MultipartJson("saveNewType.php", m_alice, {{"NAME", "plain, not 0x"}}).get<int>("auth"), 6);
    EXPECT_TRUE(m_store.ListTypes().empty());
}

TEST_F(VaultServiceTest, WrittenRecordsReadBackInTheReaderShapes) {
    const std::string type = NewType("Web Login");
    ASSERT_FALSE(type.empty());
    const std::string group = NewGroup(m_alice, "Shared", 0, false, m_alice.id + "," + m_bob.id);
    ASSERT_FALSE(group.empty());

    Pairs custom = RecordPairs(type, group, "custom one");
    custom[custom.size() - 2].second = "1"; // HASCUSTOMFIELD
    for (int i = 1; i <= 10; ++i) {
        custom.emplace_back("FIELDTITLE" + std::to_string(i), Seal(i == 3 ? "PIN" : ""));
    }
    custom.emplace_back("ICONID", "70");
    custom.emplace_back("MASKS", "4");
    const ptree first = MultipartJson("saveNewRecord.php", m_alice, custom);
    ASSERT_EQ(first.get<std::string>("auth"), "1");
    const std::string customId = first.get<std::string>("RECORDID");
    const std::string plainId =
        MultipartJson("saveNewRecord.php", m_alice, RecordPairs("0000000000000000", group, "plain"))
            .get<std::string>("RECORDID");

    const ptree all = FormJson("getAllRecords.php", m_bob);
    ASSERT_EQ(all.get<std::string>("auth"), "1");
    const ptree& records = all.get_child("recordsAry");
    const ptree& fields = all.get_child("fieldAry");
    ASSERT_EQ(records.size(), 2u);
    ASSERT_EQ(fields.size(), 2u);
    const ptree& r0 = records.begin()->second;
    EXPECT_EQ(r0.get<std::string>("RECORDID"), customId);
    EXPECT_EQ(r0.get<std::string>("TYPEUID"), type);
    EXPECT_EQ(r0.get<std::string>("GROUPUID"), group);
    EXPECT_EQ(Open(r0.get<std::string>("FIELD1")), "custom one");
    EXPECT_EQ(Open(r0.get<std::string>("FIELD2")), "");
    EXPECT_EQ(Open(r0.get<std::string>("FIELD10")), "2024-03-05 00:00:00 +0000");
    EXPECT_EQ(Open(r0.get<std::string>("NOTE")), "a note");
    EXPECT_EQ(r0.get<std::string>("HASATTACHMENT"), "0");
    EXPECT_EQ(r0.get<std::string>("HASCUSTOMFIELD"), "1");
    EXPECT_EQ(r0.get<std::string>("VIEWCOUNT"), "0");
    const ptree& f0 = fields.begin()->second;
    EXPECT_EQ(f0.get<std::string>("ICONID"), "70");
    EXPECT_EQ(f0.get<std::string>("MASKS"), "4");
    EXPECT_EQ(Open(f0.get<std::string>("FIELD3")), "PIN");
    // The record of no type reads back with the null id and the default icon.
    const ptree& r1 = std::next(records.begin())->second;
    EXPECT_EQ(r1.get<std::string>("RECORDID"), plainId);
    EXPECT_EQ(r1.get<std::string>("TYPEUID"), "0000000000000000");
    EXPECT_EQ(std::next(fields.begin())->second.get<std::string>("ICONID"), "31");

    const ptree types = FormJson("getAllType.php", m_bob);
    ASSERT_EQ(types.get_child("typesAry").size(), 1u);
    const ptree& t0 = types.get_child("typesAry").begin()->second;
    EXPECT_EQ(Open(t0.get<std::string>("NAME")), "Web Login");
    EXPECT_EQ(Open(t0.get<std::string>("FIELD10")), "Field 10");
    EXPECT_EQ(t0.get<std::string>("ICONID"), "12");

    const ptree added = FormJson("getRecentlyAdded.php", m_alice);
    ASSERT_EQ(added.get_child("recordIdAry").size(), 2u);
    EXPECT_EQ(added.get_child("recordIdAry").begin()->second.data(), customId);
    EXPECT_TRUE(FormJson("getRecentlyAdded.php", m_bob).get_child("recordIdAry").empty());

    ASSERT_EQ(FormJson("updateViewCount.php", m_bob, "&RECORDID=" + plainId).get<int>("auth"), 1);
    EXPECT_EQ(
        FormJson("getRecentlyViewed.php", m_bob).get_child("recordIdAry").begin()->second.data(),
        plainId);
    EXPECT_EQ(FormJson("getMostViewed.php", m_bob).get_child("recordIdAry").size(), 1u);
    EXPECT_EQ(m_store.FindRecord(plainId)->viewCount, 1);
}

TEST_F(VaultServiceTest, PermissionsAreEnforcedOnTheServer) {
    const std::string type = NewType("Login");
    const std::string open = NewGroup(m_alice, "Open", 0, false, m_bob.id);
    // Add and delete, no edit; the group's word prevails over everyone's own.
    const std::string deleteOnly = NewGroup(m_alice, "No editing", 5, true, m_bob.id);
    const std::string inOpen =
        MultipartJson("saveNewRecord.php", m_alice, RecordPairs(type, open, "x"))
            .get<std::string>("RECORDID");
    const std::string inDeleteOnly =
        MultipartJson("saveNewRecord.php", m_alice, RecordPairs(type, deleteOnly, "y"))
            .get<std::string>("RECORDID");

    // Bob's own words: edit records only.
    EXPECT_EQ(
        MultipartJson("saveNewRecord.php", m_bob, RecordPairs(type, open, "z")).get<int>("auth"),
        5);
    EXPECT_FALSE(
        MultipartJson("saveNewRecord.php", m_bob, RecordPairs(type, open, "z")).count("RECORDID"));
    EXPECT_EQ(NewGroup(m_bob, "Mine", 7, false, ""), "");
    EXPECT_EQ(FormJson("deleteType.php", m_bob, "&UID=" + type).get<int>("auth"), 5);
    EXPECT_EQ(FormJson("deleteRecord.php", m_bob, "&RECORDID=" + inOpen).get<int>("auth"), 5);
    Pairs edit = RecordPairs(type, open, "edited by bob");
    edit.insert(edit.begin(), {"RECORDID", inOpen});
    edit.emplace_back("HASATTACHMENT", "0");
    EXPECT_EQ(MultipartJson("saveEditedRecord.php", m_bob, edit).get<int>("auth"), 1);
    // Moving the record into a group where the group's word forbids editing fails.
    Pairs move = edit;
    move[2].second = deleteOnly;
    EXPECT_EQ(MultipartJson("saveEditedRecord.php", m_bob, move).get<int>("auth"), 5);
    EXPECT_EQ(m_store.FindRecord(inOpen)->groupUid, open);

    // The group's word prevails: bob may delete there although his own word says no.
    EXPECT_EQ(FormJson("deleteRecord.php", m_bob, "&RECORDID=" + inDeleteOnly).get<int>("auth"), 1);
    EXPECT_EQ(m_store.ListTypes().size(), 1u);
    EXPECT_EQ(m_store.ListRecords().size(), 1u);

    // Another user's personal group is closed even to a user who may do everything.
    ASSERT_EQ(Form("loginauth.php", m_bob).body, "{\"auth\":\"1\"}");
    EXPECT_EQ(MultipartJson("saveNewRecord.php", m_alice, RecordPairs(type, m_bob.id, "p"))
                  .get<int>("auth"),
              5);
    EXPECT_EQ(FormJson("deleteGroup.php", m_alice, "&UID=" + m_bob.id).get<int>("auth"), 5);
}

TEST_F(VaultServiceTest, GroupsAndMembershipsReadBackParallel) {
    ASSERT_EQ(Form("loginauth.php", m_alice).body, "{\"auth\":\"1\"}");
    const std::string group = NewGroup(m_alice, "Team", 3, true, m_alice.id + "," + m_bob.id);
    const std::string parent = NewGroup(m_alice, "Parent", 0, false, "");
    const ptree edited = MultipartJson("saveEditedGroup.php", m_alice,
                                       {{"UID", parent},
                                        {"NAME", Seal("Parent 2")},
                                        {"RECORDPERMISSION", "1"},
                                        {"GROUPPERMISSIONPREVAILS", "0"},
                                        {"userIdAry", m_bob.id},
                                        {"subGroupIdAry", group}});
    ASSERT_EQ(edited.get<int>("auth"), 1);
    EXPECT_EQ(NewGroup(m_alice, "Ghost member", 0, false, "NOSUCHUSER"), "");

    const ptree all = FormJson("getAllCategory.php", m_bob);
    const ptree& groups = all.get_child("categoriesAry");
    ASSERT_EQ(groups.size(), 3u);
    ASSERT_EQ(all.get_child("userIdAry").size(), 3u);
    ASSERT_EQ(all.get_child("subGroupAry").size(), 3u);
    auto group0 = groups.begin()->second;
    EXPECT_EQ(group0.get<std::string>("GROUPID"), m_alice.id);
    EXPECT_EQ(Open(group0.get<std::string>("NAME")), "Personal-alice@example.com");
    auto group2 = std::next(groups.begin(), 2)->second;
    EXPECT_EQ(Open(group2.get<std::string>("NAME")), "Parent 2");
    EXPECT_EQ(group2.get<std::string>("RECORDPERMISSION"), "1");
    const ptree& members2 = std::next(all.get_child("userIdAry").begin(), 2)->second;
    ASSERT_EQ(members2.get_child("USERID").size(), 1u);
    EXPECT_EQ(members2.get_child("USERID").begin()->second.data(), m_bob.id);
    const ptree& sub2 = std::next(all.get_child("subGroupAry").begin(), 2)->second;
    EXPECT_EQ(sub2.get_child("SUBGROUPID").begin()->second.data(), group);

    const ptree mine = FormJson("editcategory.php", m_bob, "&catgid=" + m_bob.id);
    std::vector<std::string> ids;
    for (const auto& item : mine.get_child("categoriesAry")) {
        ids.push_back(item.second.get<std::string>("GROUPID"));
    }
    EXPECT_EQ(ids, (std::vector<std::string>{group, parent}));

    const ptree users = FormJson("getUserInfo.php", m_bob);
    ASSERT_EQ(users.get_child("userListAry").size(), 3u);
    const ptree& u0 = users.get_child("userListAry").begin()->second;
    EXPECT_EQ(u0.get<std::string>("USERNAME"), "alice@example.com");
    EXPECT_EQ(u0.get<std::string>("PLATFORMNAME"), "Standalone");
    EXPECT_EQ(u0.get<std::string>("DATAPERMISSION"), "63");
    EXPECT_EQ(u0.get<std::string>("CANCHANGEPASSWORD"), "1");
    EXPECT_EQ(std::next(users.get_child("userListAry").begin(), 2)
                  ->second.get<std::string>("ISACCOUNTDISABLED"),
              "1");
}

TEST_F(VaultServiceTest, PreferencesRoundTripInTheClientsNames) {
    ptree prefs = FormJson("getAppPrefDetails.php", m_alice);
    EXPECT_EQ(prefs.get<std::string>("appdetailsAry.DETAILPANEWIDTH"), "250");
    EXPECT_EQ(prefs.get<std::string>("appdetailsAry.CURRENTTYPE"), "");
    EXPECT_EQ(prefs.get<std::string>("appdetailsAry.PASSWDPOLICYMINLENGTH"), "4");
    EXPECT_TRUE(prefs.get_child("colmnDetailsAry").empty());

    EXPECT_EQ(MultipartJson("saveAppPre.php", m_alice,
                            {{"MINIMISETOSYSTRAY", "1"},
                             {"CLEARCLIPBOARDONEXIT", "0"},
                             {"CLEARCLIPBOARDTIMER ", "15"}})
                  .get<int>("auth"),
              1);
    EXPECT_EQ(
        MultipartJson("saveAppPre.php", m_alice,
                      {{"HINTQNO", "2"}, {"HINTQUESTION", "0x41420043"}, {"HINTQANSWER", "0x"}})
            .get<int>("auth"),
        1);
    EXPECT_EQ(MultipartJson("saveAppPre.php", m_alice,
                            {{"appPrefTable", "1"}, {"FONTHEIGHT", "12"}, {"FONTNAME", "Sans"}})
                  .get<int>("auth"),
              1);
    Pairs columns = {{"columnInfoTable", "1"}, {"TYPEID", ""}};
    for (int i = 1; i <= 14; ++i) {
        columns.emplace_back("COLUMN" + std::to_string(i), std::to_string(0x10000 + i));
    }
    EXPECT_EQ(MultipartJson("saveAppPre.php", m_alice, columns).get<int>("auth"), 1);
    for (const Pairs& refused :
         {Pairs{{"NOSUCHPREF", "1"}}, Pairs{{"MAXSLEEPMINUTES", "999"}},
          Pairs{{"SLEEPMINUTES", "ten"}}, Pairs{{"WINDOWPOS", std::string(261, 'x')}}}) {
        EXPECT_EQ(MultipartJson("saveAppPre.php", m_alice, refused).get<int>("auth"), 6);
    }

    prefs = FormJson("getAppPrefDetails.php", m_alice);
    EXPECT_EQ(prefs.get<std::string>("appdetailsAry.CLEARCLIPBOARDTIMER"), "15");
    EXPECT_EQ(prefs.get<std::string>("appdetailsAry.MINIMISETOSYSTRAY"), "1");
    EXPECT_EQ(prefs.get<std::string>("appdetailsAry.HINTQNO"), "2");
    EXPECT_EQ(prefs.get<std::string>("appdetailsAry.HINTQUESTION"), "QUIAQw==");
    EXPECT_EQ(prefs.get<std::string>("appdetailsAry.HINTQANSWER"), "");
    EXPECT_EQ(prefs.get<std::string>("appdetailsAry.FONTHEIGHT"), "12");
    EXPECT_EQ(prefs.get<std::string>("appdetailsAry.MAXSLEEPMINUTES"), "60");
    EXPECT_EQ(prefs.get<std::string>("colmnDetailsAry.COLUMN14"), std::to_string(0x1000E));
    // Another user's preferences are untouched.
    EXPECT_EQ(FormJson("getAppPrefDetails.php", m_bob)
                  .get<std::string>("appdetailsAry.MINIMISETOSYSTRAY"),
              "0");
}

TEST_F(VaultServiceTest, ChangePasswordReplacesTheOldOne) {
    CDBEncrypter service(kSelfHostedServiceKeyText);
    const std::string sealed = Hex0xLower(service.EncryptText("new-secret"));
    EXPECT_EQ(FormJson("changePassword.php", m_bob, "&PASSWORD=" + sealed).get<int>("auth"), 1);
    EXPECT_EQ(Form("loginauth.php", m_bob).body, "{\"auth\":\"2\"}");
    TestUser renewed = m_bob;
    renewed.password = "new-secret";
    EXPECT_EQ(Form("loginauth.php", renewed).body, "{\"auth\":\"1\"}");
    EXPECT_EQ(FormJson("changePassword.php", renewed, "&PASSWORD=0x").get<int>("auth"), 6);
}

TEST_F(VaultServiceTest, AttachmentsAndIconsTravelAsHexAndComeBackAsBase64) {
    const std::string type = NewType("Files");
    const std::string record =
        MultipartJson("saveNewRecord.php", m_alice, RecordPairs(type, "0000000000000000", "f"))
            .get<std::string>("RECORDID");
    const std::string copy =
        MultipartJson("saveNewRecord.php", m_alice, RecordPairs(type, "0000000000000000", "g"))
            .get<std::string>("RECORDID");
    const std::string data = "0x" + std::string(48, 'a');
    ASSERT_EQ(MultipartJson("saveAttachment.php", m_alice,
                            {{"RECORDID", record},
                             {"ATTACHMENTNAME", Seal("notes.txt")},
                             {"ENCRYPTIONKEY", Seal("0123456789abcdef")},
                             {"DATA", data}})
                  .get<int>("auth"),
              1);
    ptree attachment = FormJson("getAttachment.php", m_bob, "&RECORDID=" + record);
    EXPECT_EQ(attachment.get<std::string>("DATA"), Base64Encode(std::string(24, '\xaa')));
    ASSERT_EQ(MultipartJson("copyAttachment.php", m_alice,
                            {{"srcRECORDID", record}, {"destRECORDID", copy}})
                  .get<int>("auth"),
              1);
    ASSERT_EQ(FormJson("removeAttachment.php", m_alice, "&RECORDID=" + record).get<int>("auth"), 1);
    const ptree records = FormJson("getAllRecords.php", m_alice).get_child("recordsAry");
    EXPECT_EQ(records.begin()->second.get<std::string>("HASATTACHMENT"), "0");
    const ptree& copied = std::next(records.begin())->second;
    EXPECT_EQ(copied.get<std::string>("HASATTACHMENT"), "1");
    EXPECT_EQ(Open(copied.get<std::string>("ATTACHMENTNAME")), "notes.txt");
    EXPECT_EQ(Open(copied.get<std::string>("ENCRYPTIONKEY")), "0123456789abcdef");

    const ptree icon = MultipartJson("saveCustomIcon.php", m_alice, {{"DATA", "0x89504E47"}});
    EXPECT_EQ(icon.get<std::string>("ICONINDEX"), "64");
    EXPECT_EQ(MultipartJson("saveCustomIcon.php", m_bob, {{"DATA", "0x00"}}).get<int>("auth"), 5);
    const ptree icons = FormJson("getCustomIcon.php", m_bob).get_child("customIconAry");
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons.begin()->second.get<std::string>("DATA"), "iVBORw==");
}

// A company without a key keeps and returns vault texts as they are.
TEST(PlainVaultTest, TextsTravelUnencryptedWhenTheCompanyHasNoKey) {
    TempDir dir;
    CVaultStore store;
    std::string error;
    ASSERT_TRUE(store.Open((dir.Path() / "plain.sqlite").string(), error)) << error;
    CCompanyAdmin admin(store, HashStrength::Minimal);
    ASSERT_TRUE(admin.Init("", error)) << error;
    UserRow user;
    user.userName = "erin@example.com";
    user.typePermission = 1;
    ASSERT_TRUE(admin.AddUser(user, "pw", error)) << error;
    CVaultService service(store, HashStrength::Minimal);
    const auto credentials = EncryptCredentials(kSelfHost, "erin@example.com", "pw", "");
    ASSERT_EQ(service.Handle("loginauth.php", kFormContentType, CredentialsText(credentials)).body,
              "{\"auth\":\"1\"}");
    Pairs pairs = {{"NAME", "Bank"}, {"ICONID", "1"}, {"MASKS", "0"}};
    for (int i = 1; i <= 10; ++i) {
        pairs.emplace_back("FIELD" + std::to_string(i), i == 1 ? "0x41" : "");
    }
    const ptree saved = ParseJson(
        service.Handle("saveNewType.php", MultipartContentType(), MultipartBody(credentials, pairs))
            .body);
    ASSERT_EQ(saved.get<std::string>("auth"), "1");
    const ptree types = ParseJson(
        service.Handle("getAllType.php", kFormContentType, CredentialsText(credentials)).body);
    const ptree& type = types.get_child("typesAry").begin()->second;
    EXPECT_EQ(type.get<std::string>("NAME"), "Bank");
    EXPECT_EQ(type.get<std::string>("FIELD1"), "0x41");
    EXPECT_EQ(type.get<std::string>("FIELD2"), "");
    // The personal group's name is plain too.
    const ptree groups = ParseJson(
        service.Handle("getAllCategory.php", kFormContentType, CredentialsText(credentials)).body);
    EXPECT_EQ(groups.get_child("categoriesAry").begin()->second.get<std::string>("NAME"),
              "Personal-erin@example.com");
}

TEST(VaultServiceEndpointsTest, AnswersEveryEndpointTheClientCalls) {
    const std::vector<std::string_view> expected = {
        "loginauth.php",           "getUserInfo.php",       "editcategory.php",
        "changePassword.php",      "getAppPrefDetails.php", "saveAppPre.php",
        "getAllCategory.php",      "getAllType.php",        "getAllRecords.php",
        "getAttachment.php",       "getCustomIcon.php",     "getRecentlyAdded.php",
        "getRecentlyModified.php", "getRecentlyViewed.php", "getMostViewed.php",
        "updateViewCount.php",     "saveNewType.php",       "saveEditedType.php",
        "deleteType.php",          "saveNewRecord.php",     "saveEditedRecord.php",
        "deleteRecord.php",        "saveNewGroup.php",      "saveEditedGroup.php",
        "deleteGroup.php",         "saveAttachment.php",    "copyAttachment.php",
        "removeAttachment.php",    "saveCustomIcon.php"};
    EXPECT_EQ(CVaultService::Endpoints(), expected);
}

TEST(JsonValueTest, WritesEveryLeafAsTextAndNeverSpellsAccessDenied) {
    CJsonValue reply = CJsonValue::Object();
    reply.Set("auth", CJsonValue::Number(1));
    reply.Set("text", std::string("a\"b\\c\n\x01\xe9") + " Access Denied");
    reply.Set("list", CJsonValue::Array().Append(CJsonValue::String("x")));
    const std::string json = reply.Serialize();
    EXPECT_EQ(json, "{\"auth\":\"1\",\"text\":\"a\\\"b\\\\c\\n\\u0001\xe9 Access\\u0020Denied\","
                    "\"list\":[\"x\"]}");
}

} // namespace
} // namespace cofferly
