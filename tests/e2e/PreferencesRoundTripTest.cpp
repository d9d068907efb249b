/*
 * Checks that preferences saved through one CAppPrefMgr are what a second manager reads back when
 * built afresh for the same user and data folder. The first load shows the defaults, each setter
 * is then called once, and every value is compared after the second load.
 */
#include "ServerFixture.h"

#include "core/prefs/CAppPrefMgr.h"

namespace cofferly::e2e {
namespace {

using PreferencesRoundTripTest = ServerFixture;

TEST_F(PreferencesRoundTripTest, SavedPreferencesComeBackOnTheNextLoad) {
    SignIn();
    CUserList users;
    ASSERT_EQ(CAccountRequests(m_connector).LoadUserList(users), kHttpSuccess);
    const CUserItem* alice = users.FindByName(kUser);
    ASSERT_NE(alice, nullptr);
    ASSERT_EQ(m_database->Load(), CDatabaseObj::kLoadOk);
    const CUID typeID = m_database->GetTypes().GetIDAt(0);
    const CRecord* intranet = FindRecordByField("alice");
    ASSERT_NE(intranet, nullptr);
    const CUID groupID = intranet->GetGroupID();

    // A user who never saved anything reads the server's defaults and the company policy.
    CAppPrefMgr first(m_connector, s_directory / "data");
    ASSERT_TRUE(first.LoadPreferences(alice));
    EXPECT_EQ(first.GetSleepMinutes(), 60);
    EXPECT_EQ(first.GetDetailPaneWidth(), 250);
    EXPECT_EQ(first.GetRowColor(), 0xFFFFFFu);

    const ClipboardTimer timer{true, 5};
    // These are read back below as auto-lock 1, sleep 15 minutes, auto-submit 1 and search column
    // 2; each save returns 1 when it succeeds.
    EXPECT_EQ(first.SaveOptionsSheet(1, 15, 1, 2), 1);
    EXPECT_EQ(first.SaveSecurityPage(true, true, timer), 1);
    // The arguments are the sort info, the detail pane hidden (0), a pane width of 320, and then
    // the current type and group taken above.
    EXPECT_EQ(first.SaveViewState(0x00020001, 0, 320, typeID, groupID), 1);
    EXPECT_EQ(first.SetRowColor(0x00C0FFEE), 1);
    EXPECT_EQ(first.SetWindowPosText("0,1,10,20,810,620"), 1);
    EXPECT_EQ(first.SetPwdGenFlag(0x15), 1);
    EXPECT_EQ(first.SetLoginAttemptCount(alice, 3), 1);

    // A separate object, so nothing is carried over in memory from the first one.
    CAppPrefMgr second(m_connector, s_directory / "data");
    ASSERT_TRUE(second.LoadPreferences(alice));
    EXPECT_EQ(second.GetAutoLock(), 1);
    EXPECT_EQ(second.GetSleepMinutes(), 15);
    EXPECT_EQ(second.GetAutoSubmit(), 1);
    EXPECT_EQ(second.GetSearchColumn(), 2);
    EXPECT_EQ(second.GetMinimiseToSysTray(), 1);
    EXPECT_EQ(second.GetClearClipboardOnExit(), 1);
    EXPECT_EQ(second.GetClearClipboardTimer(), timer);
    EXPECT_EQ(second.GetSortInfo(), 0x00020001u);
    EXPECT_EQ(second.GetShowDetailPane(), 0);
    EXPECT_EQ(second.GetDetailPaneWidth(), 320);
    EXPECT_EQ(second.GetCurrentType(), typeID);
    EXPECT_EQ(second.GetCurrentGroup(), groupID);
    EXPECT_EQ(second.GetRowColor(), 0x00C0FFEEu);
    EXPECT_EQ(second.GetWindowPosText(), "0,1,10,20,810,620");
    EXPECT_EQ(second.GetPwdGenFlag(), 0x15);
    EXPECT_EQ(second.GetLoginAttemptCount(), 3);
    EXPECT_TRUE(m_notices.empty());
}

} // namespace
} // namespace cofferly::e2e
