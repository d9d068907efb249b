/*
 * Exercises CVaultService end to end through Handle, which takes an endpoint name, content type,
 * body and peer address and returns an HTTP status and JSON body. Requests are built with the
 * support helpers the way the client sends them, and replies are parsed with property_tree. The
 * store is read directly to show that refused writes changed nothing. VaultServiceTest adds
 * request and object-creation helpers over CompanyFixture, and AccessRuleTest builds a larger
 * company on top for visibility rules. Further tests cover hash counting under throttling, hash
 * slot waiting, password policy, a keyless company, the endpoint list and CJsonValue output.
 */
#include "server/CVaultService.h"

#include "ServerTestSupport.h"
#include "server/CJsonValue.h"
#include "server/WireCodec.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <atomic>
#include <future>
#include <set>
#include <thread>
#include <tuple>

namespace cofferly {
namespace {

using namespace cofferly::testing;
using boost::property_tree::ptree;

class VaultServiceTest : public CompanyFixture {
protected:
    // Every call carries the user's full credentials in front of params, which must begin with
    // '&'.
    CVaultService::Reply Form(const std::string& endpoint, const TestUser& user,
                              const std::string& params = "") {
        return m_service.Handle(endpoint, kFormContentType, FormBody(Credentials(user), params),
                                kPeer);
    }
    // Saves, attachments and icons are sent this way, because their values travel as named
    // multipart parts.
    CVaultService::Reply Multipart(const std::string& endpoint, const TestUser& user,
                                   const Pairs& pairs) {
        return m_service.Handle(endpoint, MultipartContentType(),
                                MultipartBody(Credentials(user), pairs), kPeer);
    }
    // A reply that is not JSON makes ParseJson throw, which fails the calling test.
    ptree FormJson(const std::string& endpoint, const TestUser& user,
                   const std::string& params = "") {
        return ParseJson(Form(endpoint, user, params).body);
    }
    ptree MultipartJson(const std::string& endpoint, const TestUser& user, const Pairs& pairs) {
        return ParseJson(Multipart(endpoint, user, pairs).body);
    }

    // Creates a type as alice with a sealed name, ten sealed field titles, icon 12 and masks 2. It
    // returns the UID, or an empty string if the reply has none; an auth other than 1 is recorded
    // but does not stop the test.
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

    // members is a comma-separated list of user ids and sub-groups are always empty; an empty
    // return means the reply held no GROUPID, as when bob may not create groups or a member id is
    // unknown.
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

    // FIELD1 gets firstValue, FIELD10 a date text and the rest empty text, all sealed, plus a
    // sealed note; HASCUSTOMFIELD ends up second to last, which the custom-record test relies on.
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

    // m_store belongs to the base fixture, so it is constructed before this member; it is opened
    // only later, in SetUp.
    CVaultService m_service{m_store, HashStrength::Minimal};
};

// The client's sign-in reads the character two places after the first colon.
int ClientDigit(const std::string& reply) {
    // For the body {"auth":"1"} the first colon is at index 7 and index 9 holds '1', giving 1; -1
    // means there was no character there.
    const std::size_t colon = reply.find(':');
    return colon == std::string::npos || colon + 2 >= reply.size() ? -1 : reply[colon + 2] - '0';
}

// The cases map outcomes to the auth digit: 1 signed in, 0 wrong company key, 2 wrong password or
// unknown user, 3 disabled, 4 blank user name. When both the password and the key are wrong the
// answer is 2, the password outcome.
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
        // An empty host selects the hosted service key instead of the self-hosted one, so both
        // keys are covered.
        const auto credentials = EncryptCredentials(c.host, c.email, c.password, c.companyKey);
        const auto reply = m_service.Handle("loginauth.php", kFormContentType,
                                            CredentialsText(credentials), kPeer);
        EXPECT_EQ(reply.httpStatus, 200) << c.name;
        // The body must match byte for byte, because the client reads the digit at a fixed
        // position, as ClientDigit does.
        EXPECT_EQ(reply.body, "{\"auth\":\"" + std::to_string(c.expected) + "\"}") << c.name;
        EXPECT_EQ(ClientDigit(reply.body), c.expected) << c.name;
    }
    // A disabled account reads the user list, where the client finds out why,
    // and nothing else.
    const ptree users = FormJson("getUserInfo.php", m_carol);
    // Although disabled, carol gets auth 1 and the full three-user list here, while getAllRecords
    // answers 3.
    EXPECT_EQ(users.get<std::string>("auth"), "1");
    EXPECT_EQ(users.get_child("userListAry").size(), 3u);
    EXPECT_EQ(Form("getAllRecords.php", m_carol).body, "{\"auth\":\"3\"}");
    // Even with a wrong company key, carol's request answers 3.
    EXPECT_EQ(m_service
                  .Handle("getUserInfo.php", kFormContentType,
                          FormBody(Credentials(m_carol, "wrong key"), ""), kPeer)
                  .body,
              "{\"auth\":\"3\"}");
    // Every other endpoint refuses the same way and returns nothing else.
    const auto bad = EncryptCredentials(kSelfHost, m_alice.email, "nope", kCompanyKey);
    // A wrong password on a data endpoint answers 2 and carries no data fields.
    EXPECT_EQ(
        m_service.Handle("getAllRecords.php", kFormContentType, CredentialsText(bad), kPeer).body,
        "{\"auth\":\"2\"}");
}

// Credentials encrypted by an independent AES-128-ECB, so both sides sharing
// one cipher bug could not hide it.
TEST_F(VaultServiceTest, CredentialsFromAnIndependentCipherSignIn) {
    const auto encrypt = [](const std::string& text) {
        std::string padded = text;
        // (n + 15) / 16 * 16 rounds up to a whole block: the 8-byte alice-pw becomes 16 bytes, the
        // 16-byte company key stays 16, and 17 bytes become 32.
        padded.resize((text.size() + 15) / 16 * 16, '\0');
        std::string out(padded.size(), '\0');
        // This fixed key must equal the one the service decrypts self-hosted credentials with, or
        // sign-in would not answer 1.
        const unsigned char* key = reinterpret_cast<const unsigned char*>("hG7v!Rw2#pLq9&Zm");
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        int written = 0;
        EVP_EncryptInit_ex(context, EVP_aes_128_ecb(), nullptr, key, nullptr);
        // Padding is off because the text is already zero-padded to whole blocks, so EncryptUpdate
        // writes every block and no EncryptFinal is needed.
        EVP_CIPHER_CTX_set_padding(context, 0);
        EVP_EncryptUpdate(context, reinterpret_cast<unsigned char*>(out.data()), &written,
                          reinterpret_cast<const unsigned char*>(padded.data()),
                          static_cast<int>(padded.size()));
        EVP_CIPHER_CTX_free(context);
        return HexUpper(std::span<const unsigned char>(
            reinterpret_cast<const unsigned char*>(out.data()), out.size()));
    };
    // The fields are joined by hand instead of through CredentialsText, so only the wire format is
    // shared with the service.
    const std::string body = "user_name=" + encrypt(m_alice.email) +
                             "&pwd=" + encrypt(m_alice.password) +
                             "&masterpwd=" + encrypt(kCompanyKey);
    EXPECT_EQ(m_service.Handle("loginauth.php", kFormContentType, body, kPeer).body,
              "{\"auth\":\"1\"}");
}

// Each request here answers auth 6. Structural faults in the body get HTTP 400 and an unknown
// endpoint gets 404, while credentials that are not hex or not whole blocks still get 200.
TEST_F(VaultServiceTest, MalformedRequestsGetACleanRefusal) {
    // A valid body, cut at its tail for the truncated case and reused whole where only the
    // boundary is missing.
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
        const auto reply = m_service.Handle(c.endpoint, c.contentType, c.body, kPeer);
        EXPECT_EQ(reply.httpStatus, c.status) << c.name;
        EXPECT_EQ(reply.body, "{\"auth\":\"6\"}") << c.name;
    }
    // Well-formed but wrong values are refused without storing anything.
    EXPECT_EQ(FormJson("deleteRecord.php", m_alice, "&RECORDID=xyz").get<int>("auth"), 6);
    // Vault fields must arrive as 0x hex, so a plain name answers 6 and no type is stored; only
    // the built-in types remain.
    EXPECT_EQ(
        MultipartJson("saveNewType.php", m_alice, {{"NAME", "plain, not 0x"}}).get<int>("auth"), 6);
    EXPECT_EQ(m_store.ListTypes().size(), std::size(CCompanyAdmin::kBuiltInTypes));
}

// Writes a typed record with custom field titles and an untyped one, then reads them back as bob,
// a member of Shared. It checks the record list, the parallel customisation list, the types and
// the smart lists.
TEST_F(VaultServiceTest, WrittenRecordsReadBackInTheReaderShapes) {
    const std::string type = NewType("Web Login");
    ASSERT_FALSE(type.empty());
    const std::string group = NewGroup(m_alice, "Shared", 0, false, m_alice.id + "," + m_bob.id);
    ASSERT_FALSE(group.empty());

    Pairs custom = RecordPairs(type, group, "custom one");
    // size() - 2 is HASCUSTOMFIELD, because RecordPairs appends it just before VIEWCOUNT.
    custom[custom.size() - 2].second = "1"; // HASCUSTOMFIELD
    for (int i = 1; i <= 10; ++i) {
        // Only title 3 is set; it comes back as FIELD3 of the record's customisation entry.
        custom.emplace_back("FIELDTITLE" + std::to_string(i), Seal(i == 3 ? "PIN" : ""));
    }
    custom.emplace_back("ICONID", "70");
    custom.emplace_back("MASKS", "4");
    const ptree first = MultipartJson("saveNewRecord.php", m_alice, custom);
    ASSERT_EQ(first.get<std::string>("auth"), "1");
    const std::string customId = first.get<std::string>("RECORDID");
    // The null type id stores a record of no type.
    const std::string plainId =
        MultipartJson("saveNewRecord.php", m_alice, RecordPairs("0000000000000000", group, "plain"))
            .get<std::string>("RECORDID");

    // bob may only edit records, yet he sees both records through his membership of Shared.
    const ptree all = FormJson("getAllRecords.php", m_bob);
    ASSERT_EQ(all.get<std::string>("auth"), "1");
    const ptree& records = all.get_child("recordsAry");
    const ptree& fields = all.get_child("fieldAry");
    // recordsAry and fieldAry have the same length and order, so entry i of each describes the
    // same record; the custom record comes first.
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
    // No attachment was sent, so HASATTACHMENT reads 0 although the request never named it.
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
    // The new type comes after the built-in types, hence rbegin.
    ASSERT_EQ(types.get_child("typesAry").size(), std::size(CCompanyAdmin::kBuiltInTypes) + 1);
    const ptree& t0 = types.get_child("typesAry").rbegin()->second;
    EXPECT_EQ(t0.get<std::string>("UID"), type);
    EXPECT_EQ(Open(t0.get<std::string>("NAME")), "Web Login");
    EXPECT_EQ(Open(t0.get<std::string>("FIELD10")), "Field 10");
    EXPECT_EQ(t0.get<std::string>("ICONID"), "12");

    const ptree added = FormJson("getRecentlyAdded.php", m_alice);
    ASSERT_EQ(added.get_child("recordIdAry").size(), 2u);
    EXPECT_EQ(added.get_child("recordIdAry").begin()->second.data(), customId);
    // Only alice added records, so bob's recently-added list is empty while hers holds both.
    EXPECT_TRUE(FormJson("getRecentlyAdded.php", m_bob).get_child("recordIdAry").empty());

    // The view raises plainId's stored count from 0 to 1 and makes it the record bob last viewed
    // and most viewed.
    ASSERT_EQ(FormJson("updateViewCount.php", m_bob, "&RECORDID=" + plainId).get<int>("auth"), 1);
    EXPECT_EQ(
        FormJson("getRecentlyViewed.php", m_bob).get_child("recordIdAry").begin()->second.data(),
        plainId);
    EXPECT_EQ(FormJson("getMostViewed.php", m_bob).get_child("recordIdAry").size(), 1u);
    EXPECT_EQ(m_store.FindRecord(plainId)->viewCount, 1);
}

// bob's own permission allows record edits only. Group Open has permission 0 and defers to that,
// while No editing has permission 5 and prevails.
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
    // A refused save returns no RECORDID, so nothing was created.
    EXPECT_FALSE(
        MultipartJson("saveNewRecord.php", m_bob, RecordPairs(type, open, "z")).count("RECORDID"));
    // bob may not create groups, so NewGroup returns no id.
    EXPECT_EQ(NewGroup(m_bob, "Mine", 7, false, ""), "");
    EXPECT_EQ(FormJson("deleteType.php", m_bob, "&UID=" + type).get<int>("auth"), 5);
    EXPECT_EQ(FormJson("deleteRecord.php", m_bob, "&RECORDID=" + inOpen).get<int>("auth"), 5);
    Pairs edit = RecordPairs(type, open, "edited by bob");
    edit.insert(edit.begin(), {"RECORDID", inOpen});
    edit.emplace_back("HASATTACHMENT", "0");
    // Editing within Open is within bob's own permission and answers 1.
    EXPECT_EQ(MultipartJson("saveEditedRecord.php", m_bob, edit).get<int>("auth"), 1);
    // Moving the record into a group where the group's word forbids editing fails.
    Pairs move = edit;
    // With RECORDID inserted at the front, index 2 is GROUPUID (RECORDID, TYPEUID, GROUPUID).
    move[2].second = deleteOnly;
    EXPECT_EQ(MultipartJson("saveEditedRecord.php", m_bob, move).get<int>("auth"), 5);
    // The refused move leaves the record in Open.
    EXPECT_EQ(m_store.FindRecord(inOpen)->groupUid, open);

    // The group's word prevails: bob may delete there although his own word says no.
    EXPECT_EQ(FormJson("deleteRecord.php", m_bob, "&RECORDID=" + inDeleteOnly).get<int>("auth"), 1);
    // The type survives bob's refused delete, and of the two records only the one in No editing
    // was deleted, leaving one.
    EXPECT_EQ(m_store.ListTypes().size(), std::size(CCompanyAdmin::kBuiltInTypes) + 1);
    EXPECT_EQ(m_store.ListRecords().size(), 1u);

    // Another user's personal group is closed even to a user who may do everything,
    // and answered as if it did not exist.
    ASSERT_EQ(Form("loginauth.php", m_bob).body, "{\"auth\":\"1\"}");
    // A write into bob's personal group answers 7, the code used for an item that does not exist,
    // even for alice, who may do everything.
    EXPECT_EQ(MultipartJson("saveNewRecord.php", m_alice, RecordPairs(type, m_bob.id, "p"))
                  .get<int>("auth"),
              7);
    // Deleting bob's personal group also answers 7.
    EXPECT_EQ(FormJson("deleteGroup.php", m_alice, "&UID=" + m_bob.id).get<int>("auth"), 7);
    ASSERT_EQ(Form("loginauth.php", m_alice).body, "{\"auth\":\"1\"}");
    // alice's own personal group is visible to her but may not be deleted, so she gets 5 instead
    // of 7.
    EXPECT_EQ(FormJson("deleteGroup.php", m_alice, "&UID=" + m_alice.id).get<int>("auth"), 5);
}

// Creates Team and Parent, then edits Parent to hold bob as member and Team as sub-group.
// categoriesAry, userIdAry and subGroupAry must come back parallel, entry i of each describing the
// same group.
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
    // One unknown member id refuses the whole group, so no id comes back.
    EXPECT_EQ(NewGroup(m_alice, "Ghost member", 0, false, "NOSUCHUSER"), "");

    // alice sees her personal group and, as an admin, every shared group.
    const ptree all = FormJson("getAllCategory.php", m_alice);
    const ptree& groups = all.get_child("categoriesAry");
    // alice's list is her personal group, Team, then Parent, so index 2 is Parent in all three
    // lists.
    ASSERT_EQ(groups.size(), 3u);
    ASSERT_EQ(all.get_child("userIdAry").size(), 3u);
    ASSERT_EQ(all.get_child("subGroupAry").size(), 3u);
    auto group0 = groups.begin()->second;
    EXPECT_EQ(group0.get<std::string>("GROUPID"), m_alice.id);
    // The personal group name is built from the user name and sealed like any other group name.
    EXPECT_EQ(Open(group0.get<std::string>("NAME")), "Personal-alice@example.com");
    auto group2 = std::next(groups.begin(), 2)->second;
    EXPECT_EQ(Open(group2.get<std::string>("NAME")), "Parent 2");
    EXPECT_EQ(group2.get<std::string>("RECORDPERMISSION"), "1");
    const ptree& members2 = std::next(all.get_child("userIdAry").begin(), 2)->second;
    ASSERT_EQ(members2.get_child("USERID").size(), 1u);
    EXPECT_EQ(members2.get_child("USERID").begin()->second.data(), m_bob.id);
    const ptree& sub2 = std::next(all.get_child("subGroupAry").begin(), 2)->second;
    EXPECT_EQ(sub2.get_child("SUBGROUPID").begin()->second.data(), group);

    // bob sees the groups he is a member of only.
    std::vector<std::string> seen;
    const ptree bobs = FormJson("getAllCategory.php", m_bob);
    for (const auto& item : bobs.get_child("categoriesAry")) {
        seen.push_back(item.second.get<std::string>("GROUPID"));
    }
    // bob's list holds exactly Team and Parent, in that order, and not alice's personal group.
    EXPECT_EQ(seen, (std::vector<std::string>{group, parent}));

    // editcategory given bob's own id lists the same two groups he belongs to.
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
    // These mirror the fixture: alice's data permission is 63, and carol, third in the list, is
    // disabled.
    EXPECT_EQ(u0.get<std::string>("DATAPERMISSION"), "63");
    EXPECT_EQ(u0.get<std::string>("CANCHANGEPASSWORD"), "1");
    EXPECT_EQ(std::next(users.get_child("userListAry").begin(), 2)
                  ->second.get<std::string>("ISACCOUNTDISABLED"),
              "1");
}

// Reads the default preferences, then saves several batches under the client's names. Refused
// values are tried, and everything is read back at the end.
TEST_F(VaultServiceTest, PreferencesRoundTripInTheClientsNames) {
    ptree prefs = FormJson("getAppPrefDetails.php", m_alice);
    EXPECT_EQ(prefs.get<std::string>("appdetailsAry.DETAILPANEWIDTH"), "250");
    EXPECT_EQ(prefs.get<std::string>("appdetailsAry.CURRENTTYPE"), "");
    EXPECT_EQ(prefs.get<std::string>("appdetailsAry.PASSWDPOLICYMINLENGTH"), "4");
    // No column layout has been saved yet, so colmnDetailsAry is empty.
    EXPECT_TRUE(prefs.get_child("colmnDetailsAry").empty());

    EXPECT_EQ(MultipartJson("saveAppPre.php", m_alice,
                            {{"MINIMISETOSYSTRAY", "1"},
                             {"CLEARCLIPBOARDONEXIT", "0"},
                             {"CLEARCLIPBOARDTIMER ", "15"}})
                  .get<int>("auth"),
              1);
    // HINTQUESTION arrives as 0x hex of four raw bytes and is read back as their base64, QUIAQw==;
    // an empty 0x value reads back as empty text.
    EXPECT_EQ(
        MultipartJson("saveAppPre.php", m_alice,
                      {{"HINTQNO", "2"}, {"HINTQUESTION", "0x41420043"}, {"HINTQANSWER", "0x"}})
            .get<int>("auth"),
        1);
    EXPECT_EQ(MultipartJson("saveAppPre.php", m_alice,
                            {{"appPrefTable", "1"}, {"FONTHEIGHT", "12"}, {"FONTNAME", "Sans"}})
                  .get<int>("auth"),
              1);
    // Fourteen column values, 0x10001 to 0x1000E, sent as decimal text; COLUMN14 therefore reads
    // back as 65550.
    Pairs columns = {{"columnInfoTable", "1"}, {"TYPEID", ""}};
    for (int i = 1; i <= 14; ++i) {
        columns.emplace_back("COLUMN" + std::to_string(i), std::to_string(0x10000 + i));
    }
    EXPECT_EQ(MultipartJson("saveAppPre.php", m_alice, columns).get<int>("auth"), 1);
    // An unknown name, a MAXSLEEPMINUTES of 999, a value that is not a number and a 261-character
    // WINDOWPOS each answer 6. MAXSLEEPMINUTES still reads 60 afterwards.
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
    // The new password is sealed with the self-hosted service key, not the company key, and sent
    // as 0x lower-case hex.
    CDBEncrypter service(kSelfHostedServiceKeyText);
    const std::string sealed = Hex0xLower(service.EncryptText("new-secret"));
    EXPECT_EQ(FormJson("changePassword.php", m_bob, "&PASSWORD=" + sealed).get<int>("auth"), 1);
    // After the change the old password answers 2 and the new one signs in.
    EXPECT_EQ(Form("loginauth.php", m_bob).body, "{\"auth\":\"2\"}");
    TestUser renewed = m_bob;
    renewed.password = "new-secret";
    EXPECT_EQ(Form("loginauth.php", renewed).body, "{\"auth\":\"1\"}");
    // An empty sealed password answers 6.
    EXPECT_EQ(FormJson("changePassword.php", renewed, "&PASSWORD=0x").get<int>("auth"), 6);
}

TEST_F(VaultServiceTest, AttachmentsAndIconsTravelAsHexAndComeBackAsBase64) {
    const std::string type = NewType("Files");
    const std::string group = NewGroup(m_alice, "Files", 0, false, m_bob.id);
    const std::string record =
        MultipartJson("saveNewRecord.php", m_alice, RecordPairs(type, group, "f"))
            .get<std::string>("RECORDID");
    const std::string copy =
        MultipartJson("saveNewRecord.php", m_alice, RecordPairs(type, group, "g"))
            .get<std::string>("RECORDID");
    // 48 hex digits 'a' are 24 bytes of 0xaa, and getAttachment returns them as base64 of those
    // same bytes.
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
    // The copy gets the source's name, key and data, so removing the source's attachment
    // afterwards leaves the copy's in place.
    ASSERT_EQ(MultipartJson("copyAttachment.php", m_alice,
                            {{"srcRECORDID", record}, {"destRECORDID", copy}})
                  .get<int>("auth"),
              1);
    ASSERT_EQ(FormJson("removeAttachment.php", m_alice, "&RECORDID=" + record).get<int>("auth"), 1);
    // Here recordsAry lists record first, then copy.
    const ptree records = FormJson("getAllRecords.php", m_alice).get_child("recordsAry");
    EXPECT_EQ(records.begin()->second.get<std::string>("HASATTACHMENT"), "0");
    const ptree& copied = std::next(records.begin())->second;
    EXPECT_EQ(copied.get<std::string>("HASATTACHMENT"), "1");
    EXPECT_EQ(Open(copied.get<std::string>("ATTACHMENTNAME")), "notes.txt");
    EXPECT_EQ(Open(copied.get<std::string>("ENCRYPTIONKEY")), "0123456789abcdef");

    const ptree icon = MultipartJson("saveCustomIcon.php", m_alice, {{"DATA", "0x89504E47"}});
    // The first custom icon gets index 64, and its four bytes come back as base64 in
    // getCustomIcon.
    EXPECT_EQ(icon.get<std::string>("ICONINDEX"), "64");
    // bob may not save icons and gets 5.
    EXPECT_EQ(MultipartJson("saveCustomIcon.php", m_bob, {{"DATA", "0x00"}}).get<int>("auth"), 5);
    const ptree icons = FormJson("getCustomIcon.php", m_bob).get_child("customIconAry");
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons.begin()->second.get<std::string>("DATA"), "iVBORw==");
}

// A company where every access rule has something to decide: alice is an
// admin who is no member of Team, bob is a member of Team only, dave of no
// group; each has a record in the personal group, and there are records in
// Team, in the memberless group Hidden and in no group at all.
class AccessRuleTest : public VaultServiceTest {
protected:
    // dave gets record permission 7 only. All three users sign in before any personal group is
    // written to. Attachments are then saved on Team's record and on alice's and bob's personal
    // records, each by the record's own creator.
    void SetUp() override {
        VaultServiceTest::SetUp();
        CCompanyAdmin admin(m_store, HashStrength::Minimal);
        m_dave = AddUser(admin, "dave@example.com", "dave-pw", {0, 0, 7, 0}, false);
        for (const TestUser* user : {&m_alice, &m_bob, &m_dave}) {
            ASSERT_EQ(Form("loginauth.php", *user).body, "{\"auth\":\"1\"}");
        }
        m_type = NewType("Login");
        m_team = NewGroup(m_alice, "Team", 0, false, m_bob.id);
        m_hidden = NewGroup(m_alice, "Hidden", 0, false, "");
        m_inTeam = NewRecord(m_alice, m_team, "team");
        m_inHidden = NewRecord(m_alice, m_hidden, "hidden");
        // The null id as the group stores a record in no group.
        m_noGroup = NewRecord(m_alice, std::string(kNull), "no group");
        m_aliceOwn = NewRecord(m_alice, m_alice.id, "alice own");
        m_bobOwn = NewRecord(m_bob, m_bob.id, "bob own");
        m_daveOwn = NewRecord(m_dave, m_dave.id, "dave own");
        for (const std::string& record : {m_inTeam, m_aliceOwn, m_bobOwn}) {
            // bob's personal record must be saved by bob, since alice gets 7 for it; the other two
            // go through alice.
            ASSERT_EQ(MultipartJson("saveAttachment.php", record == m_bobOwn ? m_bob : m_alice,
                                    {{"RECORDID", record},
                                     {"ATTACHMENTNAME", Seal("a.txt")},
                                     {"ENCRYPTIONKEY", Seal("k")},
                                     {"DATA", "0x0102"}})
                          .get<int>("auth"),
                      1);
        }
    }

    std::string NewRecord(const TestUser& user, const std::string& group,
                          const std::string& value) {
        const ptree reply =
            MultipartJson("saveNewRecord.php", user, RecordPairs(m_type, group, value));
        EXPECT_EQ(reply.get<int>("auth"), 1) << value;
        return reply.get<std::string>("RECORDID", "");
    }

    // An empty key takes each item's own value, as the id-only smart lists need; otherwise the
    // named field is read from each item.
    std::set<std::string> Seen(const TestUser& user, const char* endpoint, const char* list,
                               const char* key) {
        std::set<std::string> ids;
        const ptree reply = FormJson(endpoint, user);
        for (const auto& item : reply.get_child(list)) {
            ids.insert(key[0] == '\0' ? item.second.data() : item.second.get<std::string>(key));
        }
        return ids;
    }

    // What a write could change, for checking that refused writes changed nothing.
    std::vector<std::tuple<std::string, std::string, std::int64_t, std::string, bool>> Snapshot() {
        std::vector<std::tuple<std::string, std::string, std::int64_t, std::string, bool>> rows;
        // Records each record's id, group, view count, first field and attachment flag, so two
        // snapshots show whether refused requests changed any of them.
        for (const RecordRow& record : m_store.ListRecords()) {
            rows.emplace_back(record.recordId, record.groupUid, record.viewCount, record.fields[0],
                              record.hasAttachment);
        }
        return rows;
    }

    // The null id, used here for records of no type or no group.
    static constexpr std::string_view kNull = "0000000000000000";
    // An id that no item in the fixture has.
    static constexpr const char* kUnknown = "0123456789ABCDEF";
    TestUser m_dave;
    std::string m_type, m_team, m_hidden;
    std::string m_inTeam, m_inHidden, m_noGroup, m_aliceOwn, m_bobOwn, m_daveOwn;
};

// As an admin, alice sees the shared groups with their records, including Hidden and the ungrouped
// record, but not bob's or dave's personal ones. bob sees his own group and Team, and dave only
// his own.
TEST_F(AccessRuleTest, MembersSeeTheirGroupsAdminsTheSharedOnesNobodyAnothersPersonal) {
    const struct {
        const TestUser* user;
        std::set<std::string> groups;
        std::set<std::string> records;
    } cases[] = {
        {&m_alice, {m_alice.id, m_team, m_hidden}, {m_inTeam, m_inHidden, m_noGroup, m_aliceOwn}},
        {&m_bob, {m_bob.id, m_team}, {m_inTeam, m_bobOwn}},
        {&m_dave, {m_dave.id}, {m_daveOwn}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user->email);
        EXPECT_EQ(Seen(*c.user, "getAllCategory.php", "categoriesAry", "GROUPID"), c.groups);
        EXPECT_EQ(Seen(*c.user, "getAllRecords.php", "recordsAry", "RECORDID"), c.records);
        // The customisation list runs parallel to the records it belongs to.
        const ptree all = FormJson("getAllRecords.php", *c.user);
        EXPECT_EQ(all.get_child("fieldAry").size(), c.records.size());
    }
}

// For each case the reply about an item the caller may not see must equal the reply about an
// unknown id, so a refusal never reveals that something exists. Afterwards no record and not bob's
// personal group may have changed.
TEST_F(AccessRuleTest, UnseenItemsAnswerLikeUnknownOnesAndStayUnchanged) {
    const auto before = Snapshot();
    // RECORDID goes first, so GROUPUID sits at index 2, and HASATTACHMENT is appended as in the
    // other edit requests.
    const auto edit = [&](const std::string& record, const std::string& group) {
        Pairs pairs = RecordPairs(m_type, group, "changed");
        pairs.insert(pairs.begin(), {"RECORDID", record});
        pairs.emplace_back("HASATTACHMENT", "0");
        return pairs;
    };
    const Pairs attachment = {
        {"ATTACHMENTNAME", Seal("b.txt")}, {"ENCRYPTIONKEY", Seal("k")}, {"DATA", "0x03"}};
    const auto withRecord = [&](const std::string& record) {
        Pairs pairs = attachment;
        pairs.insert(pairs.begin(), {"RECORDID", record});
        return pairs;
    };
    // A full group edit setting permission 7 and alice as the only member; used against bob's
    // personal group, whose permission must still read 7 afterwards.
    const auto group = [&](const std::string& uid) {
        return Pairs{{"UID", uid},
                     {"NAME", Seal("taken")},
                     {"RECORDPERMISSION", "7"},
                     {"GROUPPERMISSIONPREVAILS", "0"},
                     {"userIdAry", m_alice.id},
                     {"subGroupIdAry", ""}};
    };
    // Each case: who asks, where, about an item the caller may not see, and the
    // same request about an id nobody has.
    const struct {
        const char* name;
        const TestUser* user;
        std::string endpoint;
        std::string unseen;
        std::string unknown;
        Pairs unseenPairs;
        Pairs unknownPairs;
    } cases[] = {
        {"attachment of a personal record",
         &m_bob,
         "getAttachment.php",
         "&RECORDID=" + m_aliceOwn,
         std::string("&RECORDID=") + kUnknown,
         {},
         {}},
        {"admin reading a personal attachment",
         &m_alice,
         "getAttachment.php",
         "&RECORDID=" + m_bobOwn,
         std::string("&RECORDID=") + kUnknown,
         {},
         {}},
        {"view of a personal record",
         &m_bob,
         "updateViewCount.php",
         "&RECORDID=" + m_aliceOwn,
         std::string("&RECORDID=") + kUnknown,
         {},
         {}},
        {"view of a shared record by a non-member",
         &m_dave,
         "updateViewCount.php",
         "&RECORDID=" + m_inTeam,
         std::string("&RECORDID=") + kUnknown,
         {},
         {}},
        {"admin deleting a personal record",
         &m_alice,
         "deleteRecord.php",
         "&RECORDID=" + m_bobOwn,
         std::string("&RECORDID=") + kUnknown,
         {},
         {}},
        {"removing an unseen attachment",
         &m_dave,
         "removeAttachment.php",
         "&RECORDID=" + m_inTeam,
         std::string("&RECORDID=") + kUnknown,
         {},
         {}},
        {"another user's memberships",
         &m_bob,
         "editcategory.php",
         "&catgid=" + m_alice.id,
         std::string("&catgid=") + kUnknown,
         {},
         {}},
        {"copying from an unseen record",
         &m_bob,
         "copyAttachment.php",
         "",
         "",
         {{"srcRECORDID", m_aliceOwn}, {"destRECORDID", m_inTeam}},
         {{"srcRECORDID", kUnknown}, {"destRECORDID", m_inTeam}}},
        {"saving an unseen attachment", &m_bob, "saveAttachment.php", "", "",
         withRecord(m_inHidden), withRecord(kUnknown)},
        {"editing an unseen record", &m_bob, "saveEditedRecord.php", "", "",
         edit(m_aliceOwn, m_team), edit(kUnknown, m_team)},
        {"moving a record out of sight", &m_bob, "saveEditedRecord.php", "", "",
         edit(m_inTeam, m_alice.id), edit(m_inTeam, kUnknown)},
        {"adding to a group of others", &m_bob, "saveNewRecord.php", "", "",
         RecordPairs(m_type, m_hidden, "x"), RecordPairs(m_type, kUnknown, "x")},
        {"admin adding to a personal group", &m_alice, "saveNewRecord.php", "", "",
         RecordPairs(m_type, m_bob.id, "x"), RecordPairs(m_type, kUnknown, "x")},
        {"admin editing a personal group", &m_alice, "saveEditedGroup.php", "", "", group(m_bob.id),
         group(kUnknown)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases without pairs are sent as form requests with their parameter strings, the others
        // as multipart.
        const auto unseen = c.unseenPairs.empty() ? Form(c.endpoint, *c.user, c.unseen)
                                                  : Multipart(c.endpoint, *c.user, c.unseenPairs);
        const auto unknown = c.unknownPairs.empty()
                                 ? Form(c.endpoint, *c.user, c.unknown)
                                 : Multipart(c.endpoint, *c.user, c.unknownPairs);
        EXPECT_EQ(unseen.body, unknown.body);
    }
    // Every one of the refused writes above must have left every record exactly as it was.
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(m_store.FindGroup(m_bob.id)->recordPermission, 7);
    // Seen but not allowed: bob may edit Team's records but not delete them.
    EXPECT_EQ(FormJson("deleteRecord.php", m_bob, "&RECORDID=" + m_inTeam).get<int>("auth"), 5);
    EXPECT_EQ(MultipartJson("saveEditedRecord.php", m_bob, edit(m_inTeam, m_team)).get<int>("auth"),
              1);
    // An admin lists other users' memberships in the groups the admin sees.
    const ptree bobs = FormJson("editcategory.php", m_alice, "&catgid=" + m_bob.id);
    ASSERT_EQ(bobs.get_child("categoriesAry").size(), 1u);
    EXPECT_EQ(bobs.get_child("categoriesAry").begin()->second.get<std::string>("GROUPID"), m_team);
}

// bob views two records and then loses his Team membership. His recently and most viewed lists
// must drop the Team record, just as getAllRecords no longer shows it.
TEST_F(AccessRuleTest, SmartListsNameOnlyWhatTheMemberStillSees) {
    ASSERT_EQ(FormJson("updateViewCount.php", m_bob, "&RECORDID=" + m_inTeam).get<int>("auth"), 1);
    ASSERT_EQ(FormJson("updateViewCount.php", m_bob, "&RECORDID=" + m_bobOwn).get<int>("auth"), 1);
    EXPECT_EQ(Seen(m_bob, "getRecentlyViewed.php", "recordIdAry", ""),
              (std::set<std::string>{m_inTeam, m_bobOwn}));
    // alice takes bob out of Team.
    ASSERT_EQ(MultipartJson("saveEditedGroup.php", m_alice,
                            {{"UID", m_team},
                             {"NAME", Seal("Team")},
                             {"RECORDPERMISSION", "0"},
                             {"GROUPPERMISSIONPREVAILS", "0"},
                             {"userIdAry", ""},
                             {"subGroupIdAry", ""}})
                  .get<int>("auth"),
              1);
    for (const char* list : {"getRecentlyViewed.php", "getMostViewed.php"}) {
        EXPECT_EQ(Seen(m_bob, list, "recordIdAry", ""), std::set<std::string>{m_bobOwn}) << list;
    }
    EXPECT_EQ(Seen(m_bob, "getAllRecords.php", "recordsAry", "RECORDID"),
              std::set<std::string>{m_bobOwn});
    // alice's own lists name what she added, all of which she sees.
    EXPECT_EQ(Seen(m_alice, "getRecentlyAdded.php", "recordIdAry", "").size(), 4u);
}

// deleteType answers 5 while any record of the type lies where the caller may not delete it. Once
// only records alice may delete remain, deleting the type takes them with it: the last four
// records go and the store is empty.
TEST_F(AccessRuleTest, TypeStaysWhileRecordsTheCallerCannotDeleteUseIt) {
    const std::string uidParam = "&UID=" + m_type;
    // bob's and dave's personal records use the type; alice could not delete them directly.
    EXPECT_EQ(FormJson("deleteType.php", m_alice, uidParam).get<int>("auth"), 5);
    // The refusal removed nothing: all six records remain.
    EXPECT_EQ(m_store.ListRecords().size(), 6u);
    ASSERT_EQ(FormJson("deleteRecord.php", m_bob, "&RECORDID=" + m_bobOwn).get<int>("auth"), 1);
    EXPECT_EQ(FormJson("deleteType.php", m_alice, uidParam).get<int>("auth"), 5);
    ASSERT_EQ(FormJson("deleteRecord.php", m_dave, "&RECORDID=" + m_daveOwn).get<int>("auth"), 1);
    EXPECT_EQ(FormJson("deleteType.php", m_alice, uidParam).get<int>("auth"), 1);
    EXPECT_TRUE(m_store.ListRecords().empty());
    // The built-in types stay whatever uses them.
    EXPECT_EQ(
        FormJson("deleteType.php", m_alice, "&UID=" + std::string(CCompanyAdmin::kWebLoginTypeId))
            .get<int>("auth"),
        5);
}

// SecretChecksRun counts password hashes, and each sign-in is measured by the difference before
// and after it. alice's first good sign-in costs 2 and other outcomes 1, while a remembered
// sign-in costs 0. Throttled attempts cost 0 and answer 2.
TEST_F(VaultServiceTest, EverySignInCostsOneHashAndAThrottledOneNone) {
    CCompanyAdmin admin(m_store, HashStrength::Minimal);
    const TestUser eve = AddUser(admin, "eve@example.com", "eve-pw", {0, 0, 0, 0}, false);
    const auto hashes = [&](const std::string& email, const std::string& password,
                            const std::string& key, const char* peer, std::string* body = nullptr) {
        // Nothing else runs during the request, so the difference counts only the hashes this
        // sign-in ran.
        const std::uint64_t before = SecretChecksRun();
        const auto reply = m_service.Handle(
            "loginauth.php", kFormContentType,
            CredentialsText(EncryptCredentials(kSelfHost, email, password, key)), peer);
        if (body != nullptr) {
            *body = reply.body;
        }
        return SecretChecksRun() - before;
    };
    // The first good sign-in proves the company key; later ones compare its digest.
    ASSERT_EQ(hashes(m_alice.email, m_alice.password, kCompanyKey, kPeer), 2u);
    // Every outcome after alice's first costs one hash, a wrong company key included; bob's second
    // right sign-in costs none because his credentials are remembered.
    const struct {
        const char* name;
        std::string email;
        std::string password;
        std::string key;
        std::uint64_t hashes;
    } cases[] = {
        {"unknown e-mail", "nobody@example.com", "x", kCompanyKey, 1},
        {"wrong password", m_bob.email, "x", kCompanyKey, 1},
        {"wrong company key", m_bob.email, m_bob.password, "wrong", 1},
        {"right", m_bob.email, m_bob.password, kCompanyKey, 1},
        {"right again, remembered", m_bob.email, m_bob.password, kCompanyKey, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hashes(c.email, c.password, c.key, kPeer), c.hashes) << c.name;
    }

    // Wrong passwords for eve: the first five are checked, then the back-off
    // answers without hashing.
    int checked = 0;
    // The loop stops at the first attempt that ran no hash, the first one the throttle answered by
    // itself; checked counts the hashed attempts before it.
    for (int attempt = 0; attempt < 20 && hashes(eve.email, "guess", kCompanyKey, "203.0.113.5");
         ++attempt) {
        ++checked;
    }
    EXPECT_GE(checked, CSignInThrottle::kFreeAccountFailures + 1);
    EXPECT_LT(checked, 20);
    // Even the right password is answered like a wrong one, from any new address.
    for (const char* peer : {"203.0.113.5", "203.0.113.6"}) {
        std::string body;
        // Once eve is throttled, even her right password costs no hash and answers 2, from the
        // same address and from a new one.
        EXPECT_EQ(hashes(eve.email, eve.password, kCompanyKey, peer, &body), 0u) << peer;
        EXPECT_EQ(body, "{\"auth\":\"2\"}") << peer;
    }
    // An unknown e-mail is throttled the same way, so the throttle tells nothing either.
    for (int attempt = 0; attempt < 20 && hashes("ghost@example.com", "g", "k", "203.0.113.7");
         ++attempt) {
    }
    // After its own loop, the unknown e-mail is answered without a hash from yet another address,
    // as a known account would be.
    EXPECT_EQ(hashes("ghost@example.com", "g", "k", "203.0.113.8"), 0u);
}

// Takes every hash slot, then starts bob's first sign-in on a thread, so it has to wait. alice,
// already signed in, must be served meanwhile, and releasing the slots lets bob finish.
TEST_F(VaultServiceTest, PasswordHashesWaitForASlotWithoutHoldingUpOthers) {
    ASSERT_EQ(Form("loginauth.php", m_alice).body, "{\"auth\":\"1\"}");
    std::vector<std::unique_ptr<CHashSlots::Slot>> taken;
    // Each Slot holds one of the kHashSlots slots for as long as it lives, and clearing the vector
    // later releases them all.
    for (int i = 0; i < CVaultService::kHashSlots; ++i) {
        taken.push_back(std::make_unique<CHashSlots::Slot>(m_service.HashSlots()));
    }
    std::atomic<bool> bobDone{false};
    std::string bobReply;
    std::thread bob([&] {
        bobReply = Form("loginauth.php", m_bob).body;
        bobDone = true;
    });
    // Polls up to 1000 times at 10 ms intervals until bob's request is waiting for a slot.
    for (int i = 0; i < 1000 && m_service.HashSlots().Waiting() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(m_service.HashSlots().Waiting(), 1);
    // alice's remembered credentials need no hash: her request is served while
    // bob's sign-in waits for a slot.
    auto alice = std::async(std::launch::async,
                            [&] { return FormJson("getAllType.php", m_alice).get<int>("auth"); });
    // alice's reply must arrive while every slot is still taken and bob is still waiting.
    const bool served = alice.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    EXPECT_TRUE(served);
    EXPECT_FALSE(bobDone);
    // Releasing the slots lets bob's hash run; join comes before bobReply is read.
    taken.clear();
    bob.join();
    EXPECT_EQ(bobReply, "{\"auth\":\"1\"}");
    EXPECT_EQ(alice.get(), 1);
}

// Sets a minimum length of 8 through CCompanyAdmin, which shows up in the preferences. The
// 5-letter short is then refused with 6, and the 11-character long enough is accepted.
TEST_F(VaultServiceTest, ChangedPasswordMustMeetTheCompanyMinimum) {
    CCompanyAdmin admin(m_store, HashStrength::Minimal);
    std::string error;
    ASSERT_TRUE(admin.SetPasswordPolicy(8, 0, error)) << error;
    EXPECT_EQ(FormJson("getAppPrefDetails.php", m_bob)
                  .get<std::string>("appdetailsAry.PASSWDPOLICYMINLENGTH"),
              "8");
    CDBEncrypter service(kSelfHostedServiceKeyText);
    EXPECT_EQ(FormJson("changePassword.php", m_bob,
                       "&PASSWORD=" + Hex0xLower(service.EncryptText("short")))
                  .get<int>("auth"),
              6);
    EXPECT_EQ(FormJson("changePassword.php", m_bob,
                       "&PASSWORD=" + Hex0xLower(service.EncryptText("long enough")))
                  .get<int>("auth"),
              1);
}

// A company without a key keeps and returns vault texts as they are.
TEST(PlainVaultTest, TextsTravelUnencryptedWhenTheCompanyHasNoKey) {
    TempDir dir;
    CVaultStore store;
    std::string error;
    ASSERT_TRUE(store.Open((dir.Path() / "plain.sqlite").string(), error)) << error;
    CCompanyAdmin admin(store, HashStrength::Minimal);
    // Init with an empty key makes the company keyless, and the credentials below carry an empty
    // company key to match.
    ASSERT_TRUE(admin.Init("", error)) << error;
    UserRow user;
    user.userName = "erin@example.com";
    user.typePermission = 1;
    ASSERT_TRUE(admin.AddUser(user, "pw", error)) << error;
    CVaultService service(store, HashStrength::Minimal);
    const auto credentials = EncryptCredentials(kSelfHost, "erin@example.com", "pw", "");
    ASSERT_EQ(
        service.Handle("loginauth.php", kFormContentType, CredentialsText(credentials), kPeer).body,
        "{\"auth\":\"1\"}");
    // Values go in unsealed, and FIELD1's 0x text is stored and returned unchanged rather than
    // read as hex.
    Pairs pairs = {{"NAME", "Bank"}, {"ICONID", "1"}, {"MASKS", "0"}};
    for (int i = 1; i <= 10; ++i) {
        pairs.emplace_back("FIELD" + std::to_string(i), i == 1 ? "0x41" : "");
    }
    const ptree saved = ParseJson(service
                                      .Handle("saveNewType.php", MultipartContentType(),
                                              MultipartBody(credentials, pairs), kPeer)
                                      .body);
    ASSERT_EQ(saved.get<std::string>("auth"), "1");
    const ptree types = ParseJson(
        service.Handle("getAllType.php", kFormContentType, CredentialsText(credentials), kPeer)
            .body);
    // The new type comes after the built-in ones, hence rbegin.
    const ptree& type = types.get_child("typesAry").rbegin()->second;
    EXPECT_EQ(type.get<std::string>("NAME"), "Bank");
    EXPECT_EQ(type.get<std::string>("FIELD1"), "0x41");
    EXPECT_EQ(type.get<std::string>("FIELD2"), "");
    // The personal group's name is plain too.
    const ptree groups = ParseJson(
        service.Handle("getAllCategory.php", kFormContentType, CredentialsText(credentials), kPeer)
            .body);
    EXPECT_EQ(groups.get_child("categoriesAry").begin()->second.get<std::string>("NAME"),
              "Personal-erin@example.com");
}

// EXPECT_EQ compares the vectors element by element, so the order of the endpoints matters as well
// as the set.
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
    EXPECT_EQ(json, "{\"auth\":\"1\",\"text\":\"a\\\"b\\\\c\\n\\u0001\\u00e9 Access\\u0020Denied\","
                    "\"list\":[\"x\"]}");
}

} // namespace
} // namespace cofferly
