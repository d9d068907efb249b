/*
 * End-to-end checks against the demo server: sign-in outcomes for good and bad credentials, a full
 * load, create, edit and delete cycle for records, types and groups, and an attachment upload,
 * download and removal. Each change is followed by Load, and the checks read the reloaded objects,
 * so what is tested is what the server stored. Records are looked up again by id after each reload
 * because Load replaces the record objects. Each test ends by checking that the service error
 * handler received no code.
 */
#include "ServerFixture.h"

#include <fstream>
#include <iterator>

namespace cofferly::e2e {
namespace {

using ServerRoundTripTest = ServerFixture;

TEST_F(ServerRoundTripTest, SignInStatusesAndUserList) {
    CSignIn signIn(m_connector, CSignInStore(s_directory / "statuses.ini"));
    struct Case {
        SignInFields fields;
        int status;
    };
    // Good credentials, a wrong password, an unknown user, a wrong company key and the disabled
    // account each map to their own status.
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

    // Signs in as alice once more after the failing cases, so the user list is requested after a
    // successful sign-in.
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
    // A user's personal group carries the user's own id.
    EXPECT_TRUE(alice->IsMemberOf(alice->GetUserID()));
}

TEST_F(ServerRoundTripTest, LoadThenSaveEditAndDeleteRecordsTypesAndGroups) {
    SignIn();
    ASSERT_EQ(m_database->Load(), CDatabaseObj::kLoadOk);
    ASSERT_TRUE(m_notices.empty());
    // The built-in types: Bank Account, Credit Card, E-mail Account, Software Licence, Web Login.
    ASSERT_EQ(m_database->GetTypes().GetCount(), 5u);
    EXPECT_EQ(m_database->GetTypes().GetTypeName(m_database->GetTypes().GetIDAt(0)),
              "Bank Account");
    // Matches on field 0 only and returns the first record whose field 0 is alice.
    const CRecord* intranet = FindRecordByField("alice");
    ASSERT_NE(intranet, nullptr);
    EXPECT_EQ(intranet->GetField(1), "alice");
    EXPECT_EQ(intranet->GetField(2), "Tr0ub4dor&3");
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
    // The reload shows where each imported value landed: the third value is field 1, the eleventh
    // is field 9, the twelfth is the note, and the first named the new type.
    ASSERT_EQ(m_database->Load(), CDatabaseObj::kLoadOk);
    // FindByName yields a base item, so the cast is needed for the type setters used below.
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
    // Called with the record's type after the title and icon changes, before the record is saved.
    reloaded->UpdateCustomFlag(serverRoom);
    // Save returns 1 on success; the record and its type are saved separately, each with its own
    // kind.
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
    // The id is read after the new-group save and used for the lookups below.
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
    // The record, the group and then the type are deleted, each with its own save, before one
    // reload checks that all three are gone.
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
    // Builds 1000 bytes from i*7 truncated to char, including a zero byte at i = 0, so the file is
    // not text.
    for (int i = 0; i < 1000; ++i)
        contents += static_cast<char>(i * 7);
    const std::filesystem::path source = s_directory / "report.bin";
    std::ofstream(source, std::ios::binary) << contents;
    // Uploads through the backend writer with the given key; the record's attachment name becomes
    // the source file's name.
    ASSERT_EQ(m_backend->GetWriter().UploadAttachment(*record, source, "Ab3$Cd4%Ef5^Gh6&"), 1);
    EXPECT_EQ(record->GetAttachmentName(), "report.bin");

    ASSERT_EQ(m_database->Load(), CDatabaseObj::kLoadOk);
    record = m_database->GetRecords().FindRecordByID(recordID);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetAttachmentName(), "report.bin");
    // The attachment key comes back from the server with the record.
    EXPECT_EQ(record->GetAttachmentKey(), "Ab3$Cd4%Ef5^Gh6&");

    const std::filesystem::path target = s_directory / "restored.bin";
    ASSERT_EQ(m_backend->GetReader().DownloadAttachment(*record, target), 1);
    std::ifstream in(target, std::ios::binary);
    // The 1000 bytes grow to 1008, which is 42 whole blocks of 24, so the download holds 8 more
    // zero bytes than the upload.
    const std::string restored((std::istreambuf_iterator<char>(in)), {});
    // The cipher's padding to whole 24-byte blocks stays at the end.
    EXPECT_EQ(restored, contents + std::string(8, '\0'));

    // Removal is checked on a reloaded record, whose attachment name is then empty.
    ASSERT_EQ(m_backend->GetWriter().RemoveAttachment(*record), 1);
    ASSERT_EQ(m_database->Load(), CDatabaseObj::kLoadOk);
    record = m_database->GetRecords().FindRecordByID(recordID);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetAttachmentName(), "");
    EXPECT_TRUE(m_notices.empty());
}

} // namespace
} // namespace cofferly::e2e
