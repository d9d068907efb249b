/*
 * Signs in to a server whose vault has no company key. It checks that a non-empty key is refused,
 * that the empty key is accepted, and that the reader and writer then report no encryption. It
 * then imports a record into the Plain group, reloads from the server and checks that the fields,
 * the note and the newly created type came back, with no master key held and no service error
 * reported.
 */
#include "ServerFixture.h"

#include "core/service/CDBReader.h"
#include "core/service/CDBWriter.h"

namespace cofferly::e2e {
namespace {

// A company set up without a company key: its vault values travel as plain text.
class KeylessVaultTest : public ServerFixture {
protected:
    static void SetUpTestSuite() { StartServer(VaultKind::Keyless); }
};

TEST_F(KeylessVaultTest, SignInLoadAndSaveWithoutCompanyKey) {
    CSignIn statuses(m_connector, CSignInStore(s_directory / "keyless.ini"));
    EXPECT_EQ(statuses.Attempt(Fields(kDave, kDavePassword, "Some Key")), kStatusWrongCompanyKey);
    SignIn(kDave, kDavePassword, "");
    ASSERT_EQ(m_database->Load(), CDatabaseObj::kLoadOk);
    EXPECT_FALSE(m_connector->GetReader()->IsEncrypted());
    EXPECT_FALSE(m_connector->GetWriter()->IsEncrypted());
    const CBaseItem* plain = m_database->GetGroups().FindByName("Plain");
    ASSERT_NE(plain, nullptr);

    // The first value names the type, created here as Door Codes; the next values fill fields 0, 1
    // and so on, and the twelfth value is the note.
    CRecord* added = m_database->AddImportedRecord(
        {"Door Codes", "north gate", "4711", "", "", "", "", "", "", "", "", "keyless note"}, 0, {},
        plain->GetID(), 0, 0, 0, {});
    ASSERT_NE(added, nullptr);
    const CUID id = added->GetID();
    ASSERT_EQ(m_database->Load(), CDatabaseObj::kLoadOk);
    const CRecord* reloaded = m_database->GetRecords().FindRecordByID(id);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->GetField(0), "north gate");
    EXPECT_EQ(reloaded->GetField(1), "4711");
    EXPECT_EQ(reloaded->GetNote(), "keyless note");
    const CBaseItem* type = m_database->GetTypes().FindByName("Door Codes");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(reloaded->GetTypeID(), type->GetID());
    EXPECT_TRUE(m_database->GetMasterKey().empty());
    EXPECT_TRUE(m_notices.empty());
}

} // namespace
} // namespace cofferly::e2e
