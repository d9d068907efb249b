/*
 * Exercises server features beyond plain load and save. These are smart lists (recently added,
 * modified and viewed, and most viewed) built by CSmartTypesMgr from a server-backed source, a
 * reply that is not JSON, custom icons, a password change, copying an attachment between records,
 * per-user group lists, and refused operations for a user with limited rights. The smart-list
 * tests install a factory on the process-wide manager, rebuild the manager to force a new read,
 * and clear the factory at the end. Every test ends by checking which service error codes the
 * connector's handler received.
 */
#include "ServerFixture.h"

#include "core/model/CCustomIconRes.h"
#include "core/search/CServiceSmartListSource.h"
#include "core/search/CSmartTypesMgr.h"
#include "core/service/CDBReader.h"
#include "core/service/CDBWriter.h"

#include <algorithm>

namespace cofferly::e2e {
namespace {

using ServiceFeaturesTest = ServerFixture;

// Matches by id rather than by pointer, so the check does not depend on which record objects the
// manager holds.
bool Contains(const std::vector<CRecord*>& records, const CUID& id) {
    return std::any_of(records.begin(), records.end(),
                       [&](const CRecord* record) { return record->GetID() == id; });
}

// A fresh smart-types manager reads every list from the server again.
std::shared_ptr<CSmartTypesMgr> FreshManager() {
    // Release drops the current instance, so Instance builds a new manager that reads its lists
    // through the installed factory.
    CSmartTypesMgr::Release();
    return CSmartTypesMgr::Instance();
}

TEST_F(ServiceFeaturesTest, SmartListsFollowAddEditAndViewsOnTheServer) {
    SignIn();
    ASSERT_EQ(m_database->Load(), CDatabaseObj::kLoadOk);
    const CRecord* intranet = FindRecordByField("alice");
    ASSERT_NE(intranet, nullptr);
    // Until SetFactory(nullptr) below, managers built by Instance use this connector and this
    // record list.
    CServiceSmartListSource::InstallFactory(m_connector, m_database->GetRecords());

    // The first value names an existing built-in type, Web Login.
    CRecord* added =
        m_database->AddImportedRecord({"Web Login", "smart-user", "pw-1", "https://smart.example"},
                                      0, {}, intranet->GetGroupID(), 0, 0, 0, {});
    ASSERT_NE(added, nullptr);
    const CUID id = added->GetID();
    std::shared_ptr<CSmartTypesMgr> manager = FreshManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(Contains(manager->GetContents(SmartKind::RecentlyAdded), id));
    // A record that was just added counts as added, but not yet as modified.
    EXPECT_FALSE(Contains(manager->GetContents(SmartKind::RecentlyModified), id));

    added->SetField(1, "pw-2");
    ASSERT_EQ(m_database->Save(IVaultBackend::kSaveEdited, kKindRecord, added), 1);
    // Rebuilt so that the lists are read from the server again after the edit.
    manager = FreshManager();
    EXPECT_TRUE(Contains(manager->GetContents(SmartKind::RecentlyModified), id));

    // The view is reported once the recently-viewed list is loaded; the server then lists the
    // record as recently viewed and most viewed for a manager built afterwards.
    EXPECT_FALSE(Contains(manager->GetContents(SmartKind::RecentlyViewed), id));
    // Reports the view; the manager's own recently-viewed list includes the record at once.
    manager->RecordViewed(added);
    EXPECT_TRUE(Contains(manager->GetContents(SmartKind::RecentlyViewed), id));
    // A new manager reads both viewed lists from the server, which shows that the view was stored
    // there.
    manager = FreshManager();
    EXPECT_TRUE(Contains(manager->GetContents(SmartKind::RecentlyViewed), id));
    EXPECT_TRUE(Contains(manager->GetContents(SmartKind::MostViewed), id));

    // The manager holds record objects, which a reload replaces.
    manager.reset();
    // Clears the factory so that no later manager uses this test's connector or records.
    CSmartTypesMgr::SetFactory(nullptr);
    // The server counted the view in the record's view count.
    ASSERT_EQ(m_database->Load(), CDatabaseObj::kLoadOk);
    const CRecord* reloaded = m_database->GetRecords().FindRecordByID(id);
    ASSERT_NE(reloaded, nullptr);
    // The single view reported above gives a count of 1.
    EXPECT_EQ(reloaded->GetViewCount(), 1u);
    EXPECT_TRUE(m_notices.empty());
}

TEST_F(ServiceFeaturesTest, UnreadableSmartListReplyIsTheServiceError) {
    SignIn();
    ASSERT_EQ(m_database->Load(), CDatabaseObj::kLoadOk);
    // A server that answers with something other than JSON.
    m_connector->SetTransport([](const std::string&, const std::string&, std::string& reply,
                                 const std::string&, const HttpOptions&) {
        // Every request now gets a success status with an HTML body, so any failure below comes
        // from reading the reply and not from the transport.
        reply = "<html>maintenance</html>";
        return kHttpSuccess;
    });
    const CRecord* record = FindRecordByField("alice");
    ASSERT_NE(record, nullptr);
    CServiceSmartListSource source(m_connector);
    std::vector<CUID> ids;
    // A list reply that cannot be parsed is a ServiceError and leaves the id list empty.
    EXPECT_EQ(source.GetSmartList(SmartKind::MostViewed, ids),
              ISmartListSource::Status::ServiceError);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(source.RecordViewed(record->GetID()), ISmartListSource::Status::ServiceError);

    CServiceSmartListSource::InstallFactory(m_connector, m_database->GetRecords());
    // A manager over the same failing source ends up with an empty list.
    EXPECT_TRUE(FreshManager()->GetContents(SmartKind::RecentlyAdded).empty());
    CSmartTypesMgr::SetFactory(nullptr);
    // Across all the failing calls above, the handler received exactly one code, the service
    // error.
    EXPECT_EQ(m_notices, (std::vector<std::uint16_t>{kStatusServiceError}));
}

TEST_F(ServiceFeaturesTest, CustomIconSavedAndListed) {
    SignIn();
    // The picture is 48 bytes, 8 and then 40; the stored icon must match them byte for byte.
    const std::string picture = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, '\x7f');
    std::uint16_t number = 0;
    // The icon number comes back through the out-parameter and is the key for the lookup below.
    ASSERT_EQ(m_connector->GetWriter()->SaveCustomIcon(picture, number), 1);
    EXPECT_NE(number, 0);

    CCustomIconResList icons;
    ASSERT_TRUE(m_connector->GetReader()->LoadCustomIcons(icons));
    const CCustomIconRes* icon = icons.FindByIconNumber(number);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetBytes(), picture);
    EXPECT_TRUE(m_notices.empty());
}

TEST_F(ServiceFeaturesTest, ChangedPasswordIsTheOneThatSignsIn) {
    SignIn(kCarol, kCarolPassword);
    CAccountRequests account(m_connector);
    // ChangePassword returns 1 on success and stores the new password in the connector's settings.
    ASSERT_EQ(account.ChangePassword("carol-new-pass"), 1);
    EXPECT_EQ(m_connector->GetSettings().password, "carol-new-pass");
    // The connection goes on with the new password.
    EXPECT_EQ(m_connector->LoginAuth(), kStatusSuccess);

    CSignIn signIn(m_connector, CSignInStore(s_directory / "carol.ini"));
    // A fresh sign-in with the old password is refused as a wrong user or password.
    EXPECT_EQ(signIn.Attempt(Fields(kCarol, kCarolPassword, kCompanyKey)),
              kStatusWrongUserOrPassword);
    EXPECT_EQ(signIn.Attempt(Fields(kCarol, "carol-new-pass", kCompanyKey)), kStatusSuccess);
    EXPECT_TRUE(m_notices.empty());
}

TEST_F(ServiceFeaturesTest, AttachmentCopiedToAnotherRecord) {
    SignIn();
    ASSERT_EQ(m_database->Load(), CDatabaseObj::kLoadOk);
    CRecord* source = FindRecordByField("First Harbour Bank");
    CRecord* target = FindRecordByField("alice.private");
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);
    const std::filesystem::path file = s_directory / "statement.txt";
    std::ofstream(file, std::ios::binary) << "statement of account, 24 bytes";
    // Uploads onto the source record through the connector's writer rather than the backend's.
    ASSERT_EQ(m_connector->GetWriter()->UploadAttachment(*source, file, "Kx9!Lm2@Np7#Qr4$"), 1);

    // Held by id: a reload replaces the record objects.
    const CUID sourceID = source->GetID();
    const CUID targetID = target->GetID();
    // Copies by record id; after a reload, the target reports the source's file name and key.
    ASSERT_EQ(m_connector->GetWriter()->CopyAttachment(sourceID, targetID), 1);
    ASSERT_EQ(m_database->Load(), CDatabaseObj::kLoadOk);
    target = m_database->GetRecords().FindRecordByID(targetID);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetAttachmentName(), "statement.txt");
    EXPECT_EQ(target->GetAttachmentKey(), "Kx9!Lm2@Np7#Qr4$");
    const std::filesystem::path copy = s_directory / "copy.txt";
    ASSERT_EQ(m_connector->GetReader()->DownloadAttachment(*target, copy), 1);
    std::ifstream in(copy, std::ios::binary);
    const std::string restored((std::istreambuf_iterator<char>(in)), {});
    // Only the first 30 bytes, the text's own length, are compared, because the download also
    // keeps the cipher padding.
    EXPECT_EQ(restored.substr(0, 30), "statement of account, 24 bytes");

    // A record that does not exist cannot receive a copy.
    EXPECT_EQ(
        m_connector->GetWriter()->CopyAttachment(sourceID, CUID::FromText("00000000DEADBEEF")), 0);
    // The refused copy returns 0 and still reports no service error.
    EXPECT_TRUE(m_notices.empty());
}

TEST_F(ServiceFeaturesTest, UserGroupsMatchTheUserList) {
    SignIn();
    CAccountRequests account(m_connector);
    CUserList users;
    ASSERT_EQ(account.LoadUserList(users), kHttpSuccess);
    // Alice and bob are each checked against their own group list, loaded per user.
    for (const char* name : {kUser, kBob}) {
        SCOPED_TRACE(name);
        const CUserItem* user = users.FindByName(name);
        ASSERT_NE(user, nullptr);
        std::vector<std::string> groups;
        ASSERT_EQ(account.LoadUserGroups(*user, groups), 1);
        // The shared groups, then the personal group last.
        ASSERT_GE(groups.size(), 3u);
        // The last entry is the personal group, whose id is the user's id.
        EXPECT_EQ(groups.back(), user->GetUserID());
        for (const std::string& group : groups)
            EXPECT_FALSE(group.empty());
    }
    const CUserItem* alice = users.FindByName(kUser);
    ASSERT_NE(alice, nullptr);
    std::vector<std::string> aliceGroups;
    ASSERT_EQ(account.LoadUserGroups(*alice, aliceGroups), 1);
    // Every group that the group request names must also appear in alice's memberships from the
    // user list.
    for (const std::string& group : aliceGroups)
        EXPECT_TRUE(alice->IsMemberOf(group)) << group;
    EXPECT_TRUE(m_notices.empty());
}

TEST_F(ServiceFeaturesTest, RefusedOperationsAreFailuresNotSuccesses) {
    // bob may edit records of the shared groups but neither add nor delete them, and may not
    // touch types or groups.
    SignIn(kBob, kBobPassword);
    ASSERT_EQ(m_database->Load(), CDatabaseObj::kLoadOk);
    CRecord* existing = FindRecordByField("build-bot");
    ASSERT_NE(existing, nullptr);
    const std::size_t before = m_database->GetRecords().GetCount();

    auto fresh = CRecordList::CreateItem();
    fresh->CopyFrom(*existing);
    fresh->SetField(0, "bob-was-here");
    // A refused new record returns 0 and gets no id.
    EXPECT_EQ(m_database->Save(IVaultBackend::kSaveNew, kKindRecord, fresh.get()), 0);
    EXPECT_TRUE(fresh->GetID().IsNull());
    EXPECT_EQ(m_database->Save(IVaultBackend::kDelete, kKindRecord, existing), 0);
    CTypeItem* type = static_cast<CTypeItem*>(m_database->GetTypes().FindByName("Web Login"));
    ASSERT_NE(type, nullptr);
    // The type is renamed only in memory; the refused save leaves the server copy as it was, so
    // Web Login is still found after the reload.
    type->SetName("Bob's Logins");
    EXPECT_EQ(m_database->Save(IVaultBackend::kSaveEdited, kKindType, type), 0);
    // The import path creates nothing either.
    EXPECT_EQ(m_database->AddImportedRecord({"Bob Type", "x", "y"}, 0, {}, existing->GetGroupID(),
                                            0, 0, 0, {}),
              nullptr);

    existing->SetNote("checked by bob");
    // Editing an existing record is within bob's rights, so this save returns 1.
    EXPECT_EQ(m_database->Save(IVaultBackend::kSaveEdited, kKindRecord, existing), 1);

    ASSERT_EQ(m_database->Load(), CDatabaseObj::kLoadOk);
    // The count matches the one taken before, so no record was added or deleted by the refused
    // calls.
    EXPECT_EQ(m_database->GetRecords().GetCount(), before);
    EXPECT_EQ(FindRecordByField("bob-was-here"), nullptr);
    ASSERT_NE(FindRecordByField("build-bot"), nullptr);
    EXPECT_EQ(FindRecordByField("build-bot")->GetNote(), "checked by bob");
    EXPECT_NE(m_database->GetTypes().FindByName("Web Login"), nullptr);
    EXPECT_EQ(m_database->GetTypes().FindByName("Bob Type"), nullptr);
    // A refusal is no service error.
    EXPECT_TRUE(m_notices.empty());
}

} // namespace
} // namespace cofferly::e2e
