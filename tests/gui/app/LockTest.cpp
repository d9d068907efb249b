/*
 * Tests of the vault lock on a signed-in main window, driven through the frame's lock controller.
 * A manual lock empties the record list and the database, and only the right password reloads
 * them. A lock asked for while a busy-window worker runs waits until the worker ends. Ten wrong
 * passwords lock the user out, delete the cached files and end the program with exit code 1. Idle
 * time locks the window, and key input postpones that lock. Each test starts a CUiScript before
 * the call that opens the modal unlock dialog, so the script's steps act from inside that dialog,
 * and then asserts Finish.
 */
#include "AppFixture.h"

#include "core/app/CSession.h"
#include "core/model/CUserItem.h"
#include "gui/app/CBasicProgressBar.h"
#include "gui/app/CLockController.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

namespace cofferly::guitest {
namespace {

class LockTest : public AppFixture {
protected:
    // Types into the unlock dialog and presses OK.
    static void TypeAndSubmit(const std::string& password) {
        QWidget* dialog = ModalNamed("unlockDialog");
        Child<QLineEdit>(dialog, "unlockPasswordEdit")->setText(QString::fromStdString(password));
        QTest::mouseClick(Child<QPushButton>(dialog, "unlockOkButton"), Qt::LeftButton);
    }
    // Finds the unlock dialog again on each call instead of keeping a pointer, so each read sees
    // the dialog as it is at that moment.
    static QLabel* AttemptsLabel() {
        return Child<QLabel>(ModalNamed("unlockDialog"), "attemptsLabel");
    }
};

TEST_F(LockTest, LockEmptiesTheDisplaysAndTheRightPasswordReloads) {
    ASSERT_TRUE(StartSignedIn());
    const int rows = RowCount();
    ASSERT_GT(rows, 0);
    // Records the titles of every window named busyWindow shown from here on. The test expects
    // exactly one, the reload that follows a correct unlock.
    CShowRecorder busy("busyWindow");
    // A vault dialog open at the lock is closed by it; another dialog stays.
    QDialog options(Frame());
    // The two bare dialogs differ only in their titles. The lock closes this one and leaves the
    // other open.
    options.setWindowTitle("Options");
    options.show();
    QDialog other(Frame());
    other.setWindowTitle("About Cofferly");
    other.show();

    // Both start at values the checks reject, -1 rows and 99 records. A step that never runs
    // cannot then pass the zero checks by accident.
    int rowsWhileLocked = -1;
    std::size_t recordsWhileLocked = 99;
    QString prompt;
    std::vector<std::string> afterWrong;
    CUiScript script;
    // Runs once the unlock dialog is modal. It captures the locked state, then submits a wrong
    // password and the right one from within the dialog.
    script.Then([] { return ModalNamed("unlockDialog") != nullptr; },
                [&] {
                    rowsWhileLocked = RowCount();
                    recordsWhileLocked = m_app->Session()->Database().GetRecords().GetCount();
                    prompt = Child<QLabel>(ModalNamed("unlockDialog"), "unlockPrompt")->text();
                    TypeAndSubmit("Alice-Password");
                    // Taken between the two submits, so it holds only what the wrong password
                    // produced.
                    afterWrong = m_client->Prompt().Texts();
                    TypeAndSubmit(e2e::kPassword);
                },
                "unlock dialog");
    // Started before LockCommand because that call does not return until the unlock dialog closes.
    // The checks after it therefore see the unlocked and reloaded state.
    script.Start();
    Frame()->Lock().LockCommand();
    ASSERT_TRUE(script.Finish());

    EXPECT_FALSE(options.isVisible());
    EXPECT_TRUE(other.isVisible());
    EXPECT_EQ(rowsWhileLocked, 0);
    EXPECT_EQ(recordsWhileLocked, 0u);
    EXPECT_EQ(prompt, "Please enter the password for this user.");
    EXPECT_EQ(afterWrong, std::vector<std::string>{"The password you entered is incorrect."});
    EXPECT_EQ(busy.Titles(), QStringList{"Reload Database"});
    EXPECT_FALSE(Frame()->Lock().IsLocked());
    EXPECT_FALSE(m_app->Session()->Database().IsLocked());
    EXPECT_EQ(RowCount(), rows);
    EXPECT_TRUE(m_client->ExitCodes().empty());
    // The right password reset the count the wrong one had raised.
    EXPECT_EQ(m_app->Session()->Prefs()->GetLoginAttemptCount(), 0);
}

// A deletion, import or export worker uses the vault that a lock frees, so an idle lock that
// comes while the busy window shows waits for the worker to end.
TEST_F(LockTest, LockWaitsForTheWorkerBehindTheBusyWindow) {
    ASSERT_TRUE(StartSignedIn());
    // Atomic because the worker thread polls it while the script step on the UI thread sets it.
    std::atomic<bool> release{false};
    bool lockedDuringWork = true;
    CUiScript script;
    script
        .Then([] { return CBasicProgressBar::Current() != nullptr; },
              [&] {
                  // Asked for while the busy window is up. IsLocked read straight after must still
                  // be false, since the lock is held back until the worker ends.
                  Frame()->Lock().Lock();
                  lockedDuringWork = Frame()->Lock().IsLocked();
                  // Lets the worker finish. The worker's loop also stops by itself after 1000 × 10
                  // ms = 10 s, so a step that never runs cannot hang the test.
                  release = true;
              },
              "busy window")
        .Then([] { return ModalNamed("unlockDialog") != nullptr; },
              [] { TypeAndSubmit(e2e::kPassword); }, "unlock after the work");
    script.Start();
    // Blocks until the worker returns. The first script step runs while the busy window is shown.
    // The unlock dialog appears only after the work ends.
    CBasicProgressBar::Run(BusyMode::DeleteRecords, [&] {
        for (int waited = 0; !release && waited < 1000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    ASSERT_TRUE(script.Finish());
    EXPECT_FALSE(lockedDuringWork);
    EXPECT_FALSE(Frame()->Lock().IsLocked());
    EXPECT_GT(RowCount(), 0);
}

TEST_F(LockTest, TenWrongPasswordsLockTheUserOutAndQuitEndsTheProgram) {
    ASSERT_TRUE(StartSignedIn());
    // The signed-in user's data folder. Files placed in it and in two subfolders let the test see
    // what the lockout deletes: the files go, but the Files folder itself stays.
    const std::filesystem::path folder =
        m_app->Session()->Prefs()->GetUserDataFolder(m_app->Session()->CurrentUser()->GetUserID());
    ASSERT_FALSE(folder.empty());
    for (const char* sub : {"Files", "Icons"})
        std::filesystem::create_directories(folder / sub);
    for (const std::filesystem::path& file :
         {folder / "cache.bin", folder / "Files" / "a.cfa", folder / "Icons" / "301.png"})
        std::ofstream(file) << "cached";

    std::vector<std::string> fifthMessages;
    QString fifthLabel;
    bool labelHiddenBeforeFive = false;
    std::vector<CScriptedPrompt::Shown> tenthMessages;
    QString tenthLabel;
    bool okEnabledAfterTen = true;
    bool filesGone = false;
    CUiScript script;
    script.Then(
        [] { return ModalNamed("unlockDialog") != nullptr; },
        [&] {
            // All ten tries run inside one step because the dialog stays open after each wrong
            // password. The prompt record is cleared before each try, so it holds only that try's
            // messages.
            for (int attempt = 1; attempt <= 10; ++attempt) {
                m_client->Prompt().Clear();
                TypeAndSubmit("wrong-" + std::to_string(attempt));
                // After four wrong tries the attempts label is still hidden. It first appears at
                // the fifth try, reading "5 Attempts Left.", next to a second warning message.
                if (attempt == 4)
                    labelHiddenBeforeFive = !AttemptsLabel()->isVisible();
                if (attempt == 5) {
                    fifthMessages = m_client->Prompt().Texts();
                    fifthLabel = AttemptsLabel()->isVisible() ? AttemptsLabel()->text() : QString();
                }
            }
            // All() keeps each message's caption with its text, which the check for the lockout
            // caption needs.
            tenthMessages = m_client->Prompt().All();
            tenthLabel = AttemptsLabel()->text();
            // After the tenth try OK is disabled, so the quit button is the only way out of the
            // dialog.
            okEnabledAfterTen =
                Child<QPushButton>(ModalNamed("unlockDialog"), "unlockOkButton")->isEnabled();
            // Checked inside the step, before Quit, so the deletion is shown to happen at the
            // lockout itself and not at exit.
            filesGone = !std::filesystem::exists(folder / "cache.bin") &&
                        !std::filesystem::exists(folder / "Files" / "a.cfa") &&
                        !std::filesystem::exists(folder / "Icons" / "301.png");
            // Quitting records exit code 1, and the stored attempt count is back to 0 afterwards.
            QTest::mouseClick(Child<QPushButton>(ModalNamed("unlockDialog"), "quitButton"),
                              Qt::LeftButton);
        },
        "unlock dialog");
    script.Start();
    Frame()->Lock().LockCommand();
    ASSERT_TRUE(script.Finish());

    EXPECT_TRUE(labelHiddenBeforeFive);
    EXPECT_EQ(fifthMessages, (std::vector<std::string>{"The password you entered is incorrect.",
                                                       "Only 5 attempts left...!!!"}));
    EXPECT_EQ(fifthLabel, "5 Attempts Left.");
    ASSERT_EQ(tenthMessages.size(), 1u);
    EXPECT_EQ(tenthMessages[0].caption, "User Locked");
    EXPECT_EQ(tenthMessages[0].text, "Since you have entered an incorrect password 10 times.\n"
                                     "Quit Cofferly: Teams Edition, and try to login again.\n");
    EXPECT_EQ(tenthLabel, "You have reached Attempt Limit.");
    EXPECT_FALSE(okEnabledAfterTen);
    EXPECT_TRUE(filesGone);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "Files"));
    EXPECT_EQ(m_client->ExitCodes(), std::vector<int>{1});
    EXPECT_EQ(m_app->Session()->Prefs()->GetLoginAttemptCount(), 0);
}

TEST_F(LockTest, IdleTimeLocksAndInputPostponesIt) {
    ASSERT_TRUE(StartSignedIn());
    const int rows = RowCount();
    CLockController& lock = Frame()->Lock();
    EXPECT_FALSE(lock.IsIdleTimerArmed()) << "auto-lock is off for a new user";

    // One idle minute lasts 400 ms here; the stored period is one minute.
    auto& prefs = *m_app->Session()->Prefs();
    // The first two arguments switch auto-lock on with a stored period of one. A nonzero return
    // means the options were saved. The last line of the test saves 0 and 60 again.
    ASSERT_NE(prefs.SaveOptionsSheet(1, 1, prefs.GetAutoSubmit(), prefs.GetSearchColumn()), 0);
    // Makes one idle minute 400 ms long. ResetIdleTimer then re-arms the timer using this length
    // and the new period.
    lock.SetMinuteLength(400);
    lock.ResetIdleTimer();
    EXPECT_TRUE(lock.IsIdleTimerArmed());

    // Key presses every 50 ms for well over the period keep the window unlocked.
    QElapsedTimer typing;
    typing.start();
    // 1200 ms covers three idle periods. A Shift press on the search box every 50 ms must keep
    // restarting the timer, and the loop checks after each press that no unlock dialog has
    // appeared.
    while (typing.elapsed() < 1200) {
        QTest::keyClick(Frame()->findChild<QLineEdit*>("searchBox"), Qt::Key_Shift);
        QTest::qWait(50);
        ASSERT_EQ(ModalNamed("unlockDialog"), nullptr) << "locked despite input";
    }

    bool lockedByIdle = false;
    CUiScript script;
    // Nothing in the test calls for a lock here. The step can run only if the idle timer fires
    // while Finish is pending after typing stops.
    script.Then([] { return ModalNamed("unlockDialog") != nullptr; },
                [&] {
                    lockedByIdle = lock.IsLocked();
                    TypeAndSubmit(e2e::kPassword);
                },
                "idle lock");
    script.Start();
    EXPECT_TRUE(script.Finish());
    EXPECT_TRUE(lockedByIdle);
    EXPECT_EQ(RowCount(), rows);
    // Unlocked and reloaded, the timer runs again.
    EXPECT_TRUE(lock.IsIdleTimerArmed());
    prefs.SaveOptionsSheet(0, 60, prefs.GetAutoSubmit(), prefs.GetSearchColumn());
}

} // namespace
} // namespace cofferly::guitest
