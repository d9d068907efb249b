/*
 * Checks the main frame's View menu and toolbar layout, its reaction to service notices, and the
 * lock command, each test starting signed in. Menu labels are refreshed only when aboutToShow
 * fires, so that signal is emitted before and after actions are triggered. Message boxes and
 * program exits are not real: they are read back from the isolated client's scripted prompt and
 * recorded exit codes, so a notice that would end the program lets the test go on.
 */
#include "AppFixture.h"

#include "core/app/CSession.h"
#include "gui/app/CLockController.h"
#include "gui/dialogs/CDBConnectionDlg.h"

#include <QAction>
#include <QMenu>
#include <QStatusBar>

namespace cofferly::guitest {
namespace {

class FrameTest : public AppFixture {};

TEST_F(FrameTest, ViewMenuLabelsFollowTheViewAndTheToolbarHoldsTheViewsBoxes) {
    ASSERT_TRUE(StartSignedIn());
    auto* view = Frame()->findChild<QMenu*>("viewMenu");
    auto* mask = Frame()->findChild<QAction*>("maskAction");
    auto* details = Frame()->findChild<QAction*>("detailsAction");
    auto* statusBarAction = Frame()->findChild<QAction*>("statusBarAction");
    // Emitting aboutToShow makes the frame refresh the labels, just as opening the menu would.
    emit view->aboutToShow();
    // At start the view is masked, so the action offers Unmask, and the status bar is hidden.
    EXPECT_EQ(mask->text(), "Un&mask\tCtrl+M");
    EXPECT_EQ(mask->shortcut(), QKeySequence("Ctrl+M"));
    // Compared against the view's own state, so the check holds whichever way the detail pane
    // starts.
    EXPECT_EQ(details->text(), View()->IsDetailPaneShown() ? "Hide Details" : "Show Details");
    EXPECT_FALSE(statusBarAction->isChecked());

    mask->trigger();
    details->trigger();
    statusBarAction->trigger();
    // After one trigger each, the mask state and the details label both flip and the status bar is
    // shown.
    emit view->aboutToShow();
    EXPECT_TRUE(View()->IsUnmasked());
    EXPECT_EQ(mask->text(), "&Mask\tCtrl+M");
    EXPECT_EQ(details->text(), View()->IsDetailPaneShown() ? "Hide Details" : "Show Details");
    EXPECT_TRUE(Frame()->statusBar()->isVisible());

    auto* toolbar = Frame()->findChild<QToolBar*>("dialogToolbar");
    ASSERT_NE(toolbar, nullptr);
    // The view's group and search boxes are expected to sit in the dialog toolbar, not in the
    // view.
    EXPECT_EQ(View()->GroupBox()->parentWidget(), toolbar);
    EXPECT_EQ(View()->SearchBox()->parentWidget(), toolbar);
    QStringList menus;
    for (QAction* action : Frame()->menuBar()->actions())
        menus << action->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&Item", "&View", "&Help"}));
}

TEST_F(FrameTest, ServiceNoticesEndOrReconnect) {
    ASSERT_TRUE(StartSignedIn());
    // Notices 1 and 4 are expected to produce neither a message nor an exit.
    Frame()->HandleServiceNotice(1);
    Frame()->HandleServiceNotice(4);
    EXPECT_TRUE(m_client->Prompt().Texts().empty());
    EXPECT_TRUE(m_client->ExitCodes().empty());

    // Notice 1143 shows the deleted-account message and records exit code 1 through the exit hook.
    Frame()->HandleServiceNotice(1143);
    ASSERT_EQ(
        m_client->Prompt().Texts(),
        std::vector<std::string>{"Your account has been deleted. Please contact administrator."});
    EXPECT_EQ(m_client->ExitCodes(), std::vector<int>{1});

    // A lost connection offers the same account again: typing the password carries on.
    m_client->Prompt().Clear();
    bool emailReadOnly = false;
    bool hostReadOnly = false;
    QString email;
    CUiScript script;
    // The script must run before notice 2013 is handled, since that call shows its message and
    // then blocks in a modal sign-in dialog, inside whose loop this step fills only the password.
    script.Then([] { return ModalNamed("signInDialog") != nullptr; },
                [&] {
                    QWidget* dialog = ModalNamed("signInDialog");
                    emailReadOnly = Child<QLineEdit>(dialog, "emailEdit")->isReadOnly();
                    hostReadOnly = Child<QLineEdit>(dialog, "hostEdit")->isReadOnly();
                    email = Child<QLineEdit>(dialog, "emailEdit")->text();
                    Child<QLineEdit>(dialog, "passwordEdit")->setText(e2e::kPassword);
                    QTest::mouseClick(Child<QPushButton>(dialog, "okButton"), Qt::LeftButton);
                },
                "reconnect");
    script.Start();
    Frame()->HandleServiceNotice(2013);
    EXPECT_TRUE(script.Done());
    const auto shown = m_client->Prompt().All();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Connection to the server has been lost.\nPlease connect again.");
    EXPECT_EQ(shown[0].caption, "Connection to server lost");
    EXPECT_TRUE(emailReadOnly);
    EXPECT_TRUE(hostReadOnly);
    EXPECT_EQ(email.toStdString(), e2e::kUser);
    // A successful reconnect adds no exit code, so only the earlier 1 remains.
    EXPECT_EQ(m_client->ExitCodes(), std::vector<int>{1});

    // Giving the new sign-in up ends the program.
    CUiScript cancel;
    cancel.Then([] { return ModalNamed("signInDialog") != nullptr; },
                [] {
                    QTest::mouseClick(
                        Child<QPushButton>(ModalNamed("signInDialog"), "cancelButton"),
                        Qt::LeftButton);
                },
                "cancel reconnect");
    cancel.Start();
    // This time the dialog is cancelled, which records a second exit code 1.
    Frame()->HandleServiceNotice(2013);
    EXPECT_TRUE(cancel.Done());
    EXPECT_EQ(m_client->ExitCodes(), (std::vector<int>{1, 1}));
}

TEST_F(FrameTest, LockCommandWithoutAPasswordRefuses) {
    ASSERT_TRUE(StartSignedIn());
    // With the current user's password empty, the lock command only shows a message, the frame
    // stays unlocked and the record list keeps its rows.
    m_app->Session()->CurrentUser()->SetPassword("");
    Frame()->findChild<QAction*>("lockAction")->trigger();
    EXPECT_EQ(m_client->Prompt().Texts(),
              std::vector<std::string>{"You need to set a password first."});
    EXPECT_FALSE(Frame()->Lock().IsLocked());
    EXPECT_GT(RowCount(), 0);
}

} // namespace
} // namespace cofferly::guitest
