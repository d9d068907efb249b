/*
 * Tests of reloading the vault while it is open. In one, a second sign-in adds a record to a group
 * the client shares, and a reload through the busy window lists one more row without showing any
 * message. In the other, a stopped server turns a reload into an error message and exit code 1,
 * with no busy window left behind.
 */
#include "AppFixture.h"

#include "core/app/CSession.h"
#include "gui/app/CBasicProgressBar.h"

#include <QAction>

namespace cofferly::guitest {
namespace {

class ReloadTest : public AppFixture {};

TEST_F(ReloadTest, RecordAddedByAnotherClientAppearsAfterReload) {
    ASSERT_TRUE(StartSignedIn());
    const int rows = RowCount();
    ASSERT_GT(rows, 0);

    // Another client adds a record to the shared group.
    SignIn();
    ASSERT_EQ(m_database->Load(), CDatabaseObj::kLoadOk);
    const CRecord* shared = FindRecordByField("alice");
    ASSERT_NE(shared, nullptr);
    // The new record goes into the same group as the record found by field text, so the first
    // client is allowed to see it.
    ASSERT_NE(m_database->AddImportedRecord({"Web Login", "new-from-bob", "pw", "https://x.example",
                                             "", "", "", "", "", "", "", "added elsewhere"},
                                            0, {}, shared->GetGroupID(), 0, 0, 0, {}),
              nullptr);

    CShowRecorder busy("busyWindow");
    Frame()->findChild<QAction*>("reloadButton")->trigger();
    EXPECT_EQ(busy.Titles(), QStringList{"Reload Database"});
    EXPECT_EQ(RowCount(), rows + 1);
    EXPECT_TRUE(m_client->Prompt().Texts().empty());
    EXPECT_TRUE(m_client->ExitCodes().empty());
}

class ServerLossTest : public AppFixture {};

TEST_F(ServerLossTest, StoppedServerEndsTheProgramWithTheServiceErrorMessage) {
    ASSERT_TRUE(StartSignedIn());
    StopServer();
    Frame()->findChild<QAction*>("reloadAction")->trigger();
    const auto shown = m_client->Prompt().All();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].text,
              "Error ocucured while accessing web server. Please contact administrator.");
    EXPECT_EQ(shown[0].icon, MessageIcon::Error);
    ASSERT_FALSE(m_client->ExitCodes().empty());
    EXPECT_EQ(m_client->ExitCodes()[0], 1);
    // No busy window remains after the failed reload.
    EXPECT_EQ(CBasicProgressBar::Current(), nullptr);
}

} // namespace
} // namespace cofferly::guitest
