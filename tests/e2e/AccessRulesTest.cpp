/*
 * Drives a running server end to end with hand-built requests to check who can see and change
 * what. RawRequests signs in through ServerFixture, sends form or multipart requests, and seals
 * field values with the company key. It loads the vault as a given user into a map of record ids
 * by group name and fills m_groupIds on the way. LoadAs leaves that user signed in, so the
 * requests that follow it run in that user's session. Further fixtures cover the sign-in back-off
 * and admin commands run against the vault file the server is serving.
 */
#include "ServerFixture.h"

#include "core/crypto/CDBEncrypter.h"
#include "core/crypto/Encodings.h"
#include "core/service/CReplyTree.h"

#include <algorithm>
#include <map>
#include <set>

namespace cofferly::e2e {
namespace {

// Raw requests as the client builds them, for what the client itself never asks.
class RawRequests : public ServerFixture {
protected:
    // Returns the raw reply body so two replies can be compared byte for byte. A reply without
    // HTTP success is flagged but still returned.
    std::string Form(const std::string& endpoint, const std::string& parameters) {
        std::string reply;
        EXPECT_EQ(m_connector->RequestText(endpoint, parameters, reply), kHttpSuccess);
        return reply;
    }

    // Only the auth value is kept. An unparsable reply becomes a fixed string, so two replies that
    // both fail to parse still compare equal.
    std::string Multipart(const std::string& endpoint, const ParameterPairs& pairs) {
        CReplyTree tree;
        try {
            m_connector->RequestMultipart(endpoint, pairs, tree);
            return tree.GetText("auth");
        } catch (const TreeError&) {
            return "unreadable reply";
        }
    }

    // Values go out encrypted with the company key and hex-encoded, as the client sends them.
    static std::string Seal(const std::string& text) {
        CDBEncrypter encrypter;
        encrypter.SetKeyFromText(kCompanyKey);
        return Hex0xLower(encrypter.EncryptText(text));
    }

    // A record save with every member the client sends; edits name the record.
    static ParameterPairs Record(const std::string& type, const std::string& group,
                                 const std::string& recordId = "") {
        // FIELD1 carries a sealed non-empty value, while FIELD2 to FIELD10 and NOTE carry sealed
        // empty text. Only edits add RECORDID and HASATTACHMENT.
        ParameterPairs pairs;
        if (!recordId.empty())
            pairs.emplace_back("RECORDID", recordId);
        pairs.emplace_back("TYPEUID", type);
        pairs.emplace_back("GROUPUID", group);
        for (int i = 1; i <= 10; ++i)
            pairs.emplace_back("FIELD" + std::to_string(i), Seal(i == 1 ? "raw" : ""));
        pairs.emplace_back("NOTE", Seal(""));
        pairs.emplace_back("HASCUSTOMFIELD", "0");
        pairs.emplace_back("VIEWCOUNT", "0");
        if (!recordId.empty())
            pairs.emplace_back("HASATTACHMENT", "0");
        return pairs;
    }

    // Signs in and loads; the record ids by group name, every seen group listed.
    std::map<std::string, std::vector<std::string>> LoadAs(const std::string& user,
                                                           const std::string& password) {
        // A failed sign-in or load yields an empty map, so a later at() on it throws instead of
        // reading stale ids.
        std::map<std::string, std::vector<std::string>> byGroup;
        SignIn(user, password);
        if (m_database == nullptr || m_database->Load() != CDatabaseObj::kLoadOk) {
            ADD_FAILURE() << "cannot load as " << user;
            return byGroup;
        }
        for (const CCategoryItem* group : m_database->GetGroups()) {
            // Indexing creates an empty entry, so a group with no visible record still appears
            // among the names. m_groupIds is overwritten name by name on each call.
            byGroup[group->GetName()];
            m_groupIds[group->GetName()] = group->GetID().ToText();
        }
        for (const CRecord* record : m_database->GetRecords()) {
            const CBaseItem* group = m_database->GetGroups().FindByID(record->GetGroupID());
            byGroup[group != nullptr ? group->GetName() : "no group"].push_back(
                record->GetID().ToText());
        }
        return byGroup;
    }

    static std::set<std::string> Names(const std::map<std::string, std::vector<std::string>>& map) {
        std::set<std::string> names;
        for (const auto& entry : map)
            names.insert(entry.first);
        return names;
    }

    static inline constexpr const char* kUnknownId = "0123456789ABCDEF";
    static inline constexpr const char* kWebLoginId = "0000000000000012";
    std::map<std::string, std::string> m_groupIds;
};

using AccessRulesTest = RawRequests;

// Each user must see exactly the listed groups, no record outside a loaded group, and at least one
// record per group.
TEST_F(AccessRulesTest, EachMemberLoadsOnlyTheGroupsTheRuleAllows) {
    const struct {
        const char* user;
        const char* password;
        std::set<std::string> groups;
    } cases[] = {
        // alice is an admin: every shared group, members or not, and her own.
        {kUser,
         kPassword,
         {"Personal-alice@example.com", "Shared", "Finance", "Engineering", "Operations"}},
        {kBob, kBobPassword, {"Personal-bob@example.com", "Shared", "Finance", "Operations"}},
        {kErin, kErinPassword, {"Personal-erin@example.com"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        const auto seen = LoadAs(c.user, c.password);
        EXPECT_EQ(Names(seen), c.groups);
        EXPECT_FALSE(seen.count("no group"));
        for (const auto& [group, records] : seen)
            EXPECT_FALSE(records.empty()) << group;
    }
    EXPECT_TRUE(m_notices.empty());
}

TEST_F(AccessRulesTest, DemoCompanyHasTheBuiltInTypesAndTheWebLoginLayout) {
    LoadAs(kUser, kPassword);
    const auto* webLogin =
        static_cast<const CTypeItem*>(m_database->GetTypes().FindByID(CUID::FromText(kWebLoginId)));
    ASSERT_NE(webLogin, nullptr);
    EXPECT_EQ(webLogin->GetName(), "Web Login");
    EXPECT_EQ(webLogin->GetField(1), "User Name");
    EXPECT_EQ(webLogin->GetField(2), "Password");
    EXPECT_EQ(webLogin->GetField(3), "URL");
    const CRecord* intranet = FindRecordByField("alice");
    ASSERT_NE(intranet, nullptr);
    EXPECT_EQ(intranet->GetTypeID().ToText(), kWebLoginId);
    EXPECT_EQ(intranet->GetField(1), "alice");
    EXPECT_EQ(intranet->GetField(2), "Tr0ub4dor&3");
    EXPECT_EQ(intranet->GetField(3), "https://intranet.example.com");
    for (const char* field1 : {"build-bot", "First Harbour Bank", "alice.private"})
        EXPECT_NE(FindRecordByField(field1), nullptr) << field1;
    // A few hundred records over every built-in type; no item outside them has a reserved id.
    EXPECT_GE(m_database->GetRecords().GetCount(), 200u);
    std::set<std::string> types;
    for (const CRecord* record : m_database->GetRecords()) {
        types.insert(record->GetTypeID().ToText());
        // Ids whose first 14 hex digits are zero share the form of kWebLoginId, so no stored
        // record may have one.
        if (record->GetID().ToText().substr(0, 14) == "00000000000000")
            ADD_FAILURE() << "record with a reserved id " << record->GetID().ToText();
    }
    // The records use exactly five distinct type ids.
    EXPECT_EQ(types.size(), 5u);
}

// Loads as each user to gather one id per kind of target. It then checks that asking about a
// target the user cannot see gets the same reply as asking about an id nobody has, so a reply
// never shows that the target exists.
TEST_F(AccessRulesTest, UnseenRecordsAndGroupsAnswerLikeUnknownOnes) {
    const auto alice = LoadAs(kUser, kPassword);
    const auto bob = LoadAs(kBob, kBobPassword);
    const auto erin = LoadAs(kErin, kErinPassword);
    // The at() and front() calls need each group to be present and non-empty for the user who
    // loaded it.
    const std::string aliceOwn = alice.at("Personal-alice@example.com").front();
    const std::string engineering = alice.at("Engineering").front();
    const std::string bobOwn = bob.at("Personal-bob@example.com").front();
    const std::string shared = bob.at("Shared").front();
    const std::string erinOwn = erin.at("Personal-erin@example.com").front();
    const std::string aliceId = m_groupIds.at("Personal-alice@example.com");
    const std::string bobId = m_groupIds.at("Personal-bob@example.com");
    const std::string erinId = m_groupIds.at("Personal-erin@example.com");
    const std::string engineeringId = m_groupIds.at("Engineering");
    const std::string sharedId = m_groupIds.at("Shared");

    // (user, endpoint, target) with the request about the unseen target and the same request
    // about an id nobody has.
    struct Case {
        const char* user;
        const char* password;
        const char* endpoint;
        std::string unseen;
        std::string unknown;
    };
    const Case forms[] = {
        {kBob, kBobPassword, "getAttachment.php", "&RECORDID=" + aliceOwn,
         std::string("&RECORDID=") + kUnknownId},
        {kBob, kBobPassword, "updateViewCount.php", "&RECORDID=" + engineering,
         std::string("&RECORDID=") + kUnknownId},
        {kBob, kBobPassword, "deleteRecord.php", "&RECORDID=" + aliceOwn,
         std::string("&RECORDID=") + kUnknownId},
        {kBob, kBobPassword, "removeAttachment.php", "&RECORDID=" + engineering,
         std::string("&RECORDID=") + kUnknownId},
        {kBob, kBobPassword, "editcategory.php", "&catgid=" + aliceId,
         std::string("&catgid=") + kUnknownId},
        {kUser, kPassword, "getAttachment.php", "&RECORDID=" + bobOwn,
         std::string("&RECORDID=") + kUnknownId},
        {kUser, kPassword, "updateViewCount.php", "&RECORDID=" + erinOwn,
         std::string("&RECORDID=") + kUnknownId},
        {kUser, kPassword, "deleteRecord.php", "&RECORDID=" + bobOwn,
         std::string("&RECORDID=") + kUnknownId},
        {kErin, kErinPassword, "updateViewCount.php", "&RECORDID=" + shared,
         std::string("&RECORDID=") + kUnknownId},
    };
    for (const Case& c : forms) {
        SCOPED_TRACE(std::string(c.user) + " " + c.endpoint + c.unseen);
        SignIn(c.user, c.password);
        // Both requests run in one session, so any difference in the reply could only come from
        // the target.
        EXPECT_EQ(Form(c.endpoint, c.unseen), Form(c.endpoint, c.unknown));
    }
    struct MultipartCase {
        const char* user;
        const char* password;
        const char* endpoint;
        ParameterPairs unseen;
        ParameterPairs unknown;
    };
    // Each save points at something unseen: a record owned by another user, a group the user is
    // not in, or, in the last case, moving a visible Shared record into another user's personal
    // group.
    const MultipartCase multiparts[] = {
        {kBob, kBobPassword, "saveEditedRecord.php", Record(kWebLoginId, sharedId, aliceOwn),
         Record(kWebLoginId, sharedId, kUnknownId)},
        {kBob, kBobPassword, "saveNewRecord.php", Record(kWebLoginId, engineeringId),
         Record(kWebLoginId, kUnknownId)},
        {kBob,
         kBobPassword,
         "copyAttachment.php",
         {{"srcRECORDID", aliceOwn}, {"destRECORDID", shared}},
         {{"srcRECORDID", kUnknownId}, {"destRECORDID", shared}}},
        {kBob,
         kBobPassword,
         "saveAttachment.php",
         {{"RECORDID", engineering},
          {"ATTACHMENTNAME", Seal("a")},
          {"ENCRYPTIONKEY", Seal("k")},
          {"DATA", "0x01"}},
         {{"RECORDID", kUnknownId},
          {"ATTACHMENTNAME", Seal("a")},
          {"ENCRYPTIONKEY", Seal("k")},
          {"DATA", "0x01"}}},
        {kUser, kPassword, "saveNewRecord.php", Record(kWebLoginId, bobId),
         Record(kWebLoginId, kUnknownId)},
        {kErin, kErinPassword, "saveEditedRecord.php", Record(kWebLoginId, erinId, shared),
         Record(kWebLoginId, erinId, kUnknownId)},
        {kBob, kBobPassword, "saveEditedRecord.php", Record(kWebLoginId, aliceId, shared),
         Record(kWebLoginId, kUnknownId, shared)},
    };
    for (const MultipartCase& c : multiparts) {
        SCOPED_TRACE(std::string(c.user) + " " + c.endpoint);
        SignIn(c.user, c.password);
        const std::string unseen = Multipart(c.endpoint, c.unseen);
        EXPECT_EQ(unseen, Multipart(c.endpoint, c.unknown));
        // "1" is the success answer elsewhere in this file, so the unseen request must also have
        // failed, not just matched.
        EXPECT_NE(unseen, "1");
    }

    // Nothing changed, and bob's lists name nothing he cannot see.
    EXPECT_EQ(LoadAs(kUser, kPassword), alice);
    EXPECT_EQ(LoadAs(kBob, kBobPassword), bob);
    for (const char* list : {"getRecentlyViewed.php", "getMostViewed.php"}) {
        const std::string reply = Form(list, "");
        EXPECT_EQ(reply.find(engineering), std::string::npos) << list;
        EXPECT_EQ(reply.find(aliceOwn), std::string::npos) << list;
    }
    EXPECT_TRUE(m_notices.empty());
}

// A type used by a record in kBob's personal group, which the admin cannot see, must resist
// deletion until kBob removes that record.
TEST_F(AccessRulesTest, TypeDeletionStopsAtRecordsTheAdminCouldNotDelete) {
    SignIn(kUser, kPassword);
    ASSERT_EQ(m_database->Load(), CDatabaseObj::kLoadOk);
    auto type = CTypesList::CreateItem();
    type->SetName("Short-lived");
    ASSERT_EQ(m_database->Save(IVaultBackend::kSaveNew, kKindType, type.get()), 1);
    const std::string typeId = type->GetID().ToText();

    const auto bob = LoadAs(kBob, kBobPassword);
    const std::string bobId = m_groupIds.at("Personal-bob@example.com");
    ASSERT_EQ(Multipart("saveNewRecord.php", Record(typeId, bobId)), "1");
    const auto withRecord = LoadAs(kBob, kBobPassword);
    const auto& mine = withRecord.at("Personal-bob@example.com");
    ASSERT_EQ(mine.size(), bob.at("Personal-bob@example.com").size() + 1);
    // The added record is the one id that was missing before the save.
    const std::string added = *std::find_if(mine.begin(), mine.end(), [&](const std::string& id) {
        const auto& before = bob.at("Personal-bob@example.com");
        return std::find(before.begin(), before.end(), id) == before.end();
    });

    SignIn(kUser, kPassword);
    EXPECT_EQ(Form("deleteType.php", "&UID=" + typeId), "{\"auth\":\"5\"}");
    EXPECT_EQ(Form("deleteType.php", std::string("&UID=") + kWebLoginId), "{\"auth\":\"5\"}");
    // The refused deletion must leave kBob's view exactly as it was, and this LoadAs also switches
    // the session to kBob.
    EXPECT_EQ(LoadAs(kBob, kBobPassword), withRecord);
    // This runs in kBob's session, opened by the LoadAs above.
    EXPECT_EQ(Form("deleteRecord.php", "&RECORDID=" + added), "{\"auth\":\"1\"}");
    SignIn(kUser, kPassword);
    EXPECT_EQ(Form("deleteType.php", "&UID=" + typeId), "{\"auth\":\"1\"}");
}

// A server of its own: the failures here must not hold up the other suites' sign-ins.
class SignInThrottleEndToEndTest : public RawRequests {};

// Six wrong guesses start the back-off for kCarol. The loop then polls up to 60 times, 250 ms
// apart, until the right password is accepted.
TEST_F(SignInThrottleEndToEndTest, GuessesAreSlowedButTheUserIsBackSoon) {
    CSignIn signIn(m_connector, CSignInStore(s_directory / "throttle.ini"));
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(signIn.Attempt(Fields(kCarol, "guess", kCompanyKey)), kStatusWrongUserOrPassword);
    // In the back-off even the right password gets the wrong-password answer, no new message.
    EXPECT_EQ(signIn.Attempt(Fields(kCarol, kCarolPassword, kCompanyKey)),
              kStatusWrongUserOrPassword);
    // The first delay is a second; give it at most 15 s.
    int status = -1;
    for (int i = 0; i < 60 && status != kStatusSuccess; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        status = signIn.Attempt(Fields(kCarol, kCarolPassword, kCompanyKey));
    }
    EXPECT_EQ(status, kStatusSuccess);
    // Other accounts were never held up.
    EXPECT_EQ(signIn.Attempt(Fields(kBob, kBobPassword, kCompanyKey)), kStatusSuccess);
}

// Admin commands run against the vault file while the server serves it.
class AdminCommandsEndToEndTest : public RawRequests {
protected:
    // Puts the server binary first and the vault path right after the subcommand, so
    // {"disable-user", "--email", x} becomes {binary, "disable-user", "--db", path, "--email", x}.
    // The input goes to the command's standard input, and the exit code is returned.
    static int Admin(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin(), COFFERLY_SERVER_BINARY);
        args.insert(args.begin() + 2, {"--db", VaultPath()});
        return RunCommand(args, input);
    }
};

TEST_F(AdminCommandsEndToEndTest, AccountsAndMembershipsChangeWhileServing) {
    CSignIn signIn(m_connector, CSignInStore(s_directory / "admin.ini"));
    ASSERT_EQ(Admin({"disable-user", "--email", kBob}), 0);
    EXPECT_EQ(signIn.Attempt(Fields(kBob, kBobPassword, kCompanyKey)), kStatusAccountDisabled);
    ASSERT_EQ(Admin({"enable-user", "--email", kBob}), 0);
    EXPECT_EQ(signIn.Attempt(Fields(kBob, kBobPassword, kCompanyKey)), kStatusSuccess);

    // The new password is read from standard input, so the old password must then fail and the new
    // one succeed.
    ASSERT_EQ(Admin({"reset-password", "--email", kCarol}, "carol-renewed\n"), 0);
    EXPECT_EQ(signIn.Attempt(Fields(kCarol, kCarolPassword, kCompanyKey)),
              kStatusWrongUserOrPassword);
    EXPECT_EQ(signIn.Attempt(Fields(kCarol, "carol-renewed", kCompanyKey)), kStatusSuccess);

    // erin joins Shared, views one of its records, and leaves again.
    ASSERT_EQ(Admin({"add-member", "--group", "Shared", "--email", kErin},
                    std::string(kCompanyKey) + "\n"),
              0);
    // The company key went in on input, and after add-member kErin's load must include Shared.
    const auto joined = LoadAs(kErin, kErinPassword);
    ASSERT_TRUE(joined.count("Shared"));
    const std::string viewed = joined.at("Shared").front();
    // An auth of 1 records the view, so the recent list must then name the record.
    EXPECT_EQ(Form("updateViewCount.php", "&RECORDID=" + viewed), "{\"auth\":\"1\"}");
    EXPECT_NE(Form("getRecentlyViewed.php", "").find(viewed), std::string::npos);
    ASSERT_EQ(Admin({"remove-member", "--group", "Shared", "--email", kErin},
                    std::string(kCompanyKey) + "\n"),
              0);
    EXPECT_EQ(Names(LoadAs(kErin, kErinPassword)),
              std::set<std::string>{"Personal-erin@example.com"});
    // Once kErin is removed, the record must leave both lists, and a view-count request about it
    // must answer like one about an unknown id.
    for (const char* list : {"getRecentlyViewed.php", "getMostViewed.php"})
        EXPECT_EQ(Form(list, "").find(viewed), std::string::npos) << list;
    EXPECT_EQ(Form("updateViewCount.php", "&RECORDID=" + viewed),
              Form("updateViewCount.php", std::string("&RECORDID=") + kUnknownId));
}

// The password may come only on input, and the company key on input or from a file. The test
// expects exit code 2 for a password flag and 1 for a wrong password on input.
TEST_F(AdminCommandsEndToEndTest, CommandLineClientTakesSecretsOnItsInputOnly) {
    const std::vector<std::string> base = {COFFERLY_CLI_BINARY, "--host", s_host, "--user", kUser,
                                           "--ca-file",         s_caFile};
    EXPECT_EQ(RunCommand(base, std::string(kPassword) + "\n" + kCompanyKey + "\n"), 0);
    std::vector<std::string> withFlag = base;
    withFlag.insert(withFlag.end(), {"--password", kPassword});
    EXPECT_EQ(RunCommand(withFlag, std::string(kCompanyKey) + "\n"), 2);
    const std::string keyFile = (s_directory / "cli-key.txt").string();
    std::ofstream(keyFile) << kCompanyKey << "\n";
    std::vector<std::string> withFile = base;
    withFile.insert(withFile.end(), {"--company-key-file", keyFile});
    EXPECT_EQ(RunCommand(withFile, std::string(kPassword) + "\n"), 0);
    EXPECT_EQ(RunCommand(withFile, "wrong\n"), 1);
}

} // namespace
} // namespace cofferly::e2e
