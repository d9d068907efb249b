/*
 * Tests of the program's start through InitInstance. They cover a first sign-in that loads the
 * vault and shows the main window, start-up that ends with no window after cancelled or failed
 * sign-ins, the forgot-password link, and the busy window's refusal to close before its work ends.
 * The sign-in dialog is driven by CUiScript steps started before InitInstance, because that call
 * blocks while the dialog is modal. Messages shown to the user are recorded by the fixture's
 * prompt, and exit codes are read from the app or the client.
 */
#include "AppFixture.h"

#include "core/service/CSignInStore.h"
#include "gui/app/CBasicProgressBar.h"
#include "gui/dialogs/CDBConnectionDlg.h"

#include <QKeyEvent>
#include <QStatusBar>

#include <atomic>
#include <fstream>
#include <thread>

namespace cofferly::guitest {
namespace {

class StartUpTest : public AppFixture {};

TEST_F(StartUpTest, FirstStartSignsInLoadsAndShowsTheVault) {
    CShowRecorder busy("busyWindow");
    CShowRecorder connecting("connectingLabel");
    // Temporary folders of an ended client and of a running one.
    const std::filesystem::path runtime = m_client->Root() / "runtime";
    // Treated as the folder of a client that has ended, so start-up removes it.
    const std::filesystem::path ended = runtime / "cofferly-tmp-999999999";
    // Named for this test's parent process, which is alive, so start-up keeps it and the file
    // inside it.
    const std::filesystem::path running = runtime / ("cofferly-tmp-" + std::to_string(::getppid()));
    for (const std::filesystem::path& folder : {ended, running}) {
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "attachment.pdf") << "plain";
    }
    m_app = std::make_unique<CCofferlyDesktopApp>();
    QString title;
    bool hostHiddenAtFirst = false;
    bool hostShownByLink = false;
    CUiScript script;
    script.Then([] { return ModalNamed("signInDialog") != nullptr; },
                [&] {
                    QWidget* dialog = ModalNamed("signInDialog");
                    title = dialog->windowTitle();
                    auto* host = Child<QLineEdit>(dialog, "hostEdit");
                    // The host field stays hidden until the self-hosted link is activated.
                    hostHiddenAtFirst = !host->isVisible();
                    emit Child<QLabel>(dialog, "selfHostedLink")->linkActivated("#");
                    hostShownByLink =
                        host->isVisible() && Child<QLineEdit>(dialog, "caFileEdit")->isVisible();
                    FillAndSubmit(dialog, Input());
                },
                "sign-in dialog");
    script.Start();
    ASSERT_TRUE(m_app->InitInstance({}));
    EXPECT_EQ(title, "Welcome to Cofferly Teams Edition");
    EXPECT_TRUE(hostHiddenAtFirst);
    EXPECT_TRUE(hostShownByLink);
    // The connecting label is shown once during sign-in, and the busy window once, for the load.
    EXPECT_EQ(connecting.Titles().size(), 1);
    EXPECT_EQ(busy.Titles(), QStringList{"Load Database"});
    EXPECT_TRUE(m_client->Prompt().Texts().empty());

    ASSERT_NE(Frame(), nullptr);
    EXPECT_TRUE(Frame()->isVisible());
    EXPECT_EQ(Frame()->windowTitle(), "Cofferly: Teams Edition");
    EXPECT_EQ(Frame()->minimumSize(), QSize(890, 400));
    EXPECT_FALSE(Frame()->statusBar()->isVisible());
    // Every record alice may see is listed under "All Groups".
    EXPECT_GT(RowCount(), 0);
    // Every live record is listed, so the row count equals the fixture's count of live records.
    EXPECT_EQ(RowCount(), LiveRecordCount());
    const QStringList groups = GroupEntries();
    ASSERT_GE(groups.size(), 2);
    EXPECT_TRUE(groups.first().startsWith("All Groups (")) << groups.first().toStdString();
    EXPECT_EQ(groups.last(), "Edit Groups...");
    EXPECT_EQ(m_app->Session()->CurrentUser()->GetPassword(), e2e::kPassword);

    // The temporary folder is the user's alone and goes with the application.
    const std::filesystem::path temp = m_app->TempFolder();
    ASSERT_FALSE(temp.empty());
    EXPECT_FALSE(std::filesystem::exists(ended));
    EXPECT_TRUE(std::filesystem::exists(running / "attachment.pdf"));
    // Masking with perms::all keeps only the permission bits. They must equal owner_all, that is
    // read, write and execute for the owner alone.
    EXPECT_EQ(std::filesystem::status(temp).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    // Destroying the app removes its temporary folder.
    m_app.reset();
    EXPECT_FALSE(std::filesystem::exists(temp));

    // The next start proposes the remembered values, but never the password.
    CDBConnectionDlg again(CDBConnector::Instance());
    EXPECT_EQ(Child<QLineEdit>(&again, "hostEdit")->text().toStdString(), s_host);
    EXPECT_EQ(Child<QLineEdit>(&again, "emailEdit")->text().toStdString(), e2e::kUser);
    EXPECT_EQ(Child<QLineEdit>(&again, "companyKeyEdit")->text().toStdString(), e2e::kCompanyKey);
    EXPECT_EQ(Child<QLineEdit>(&again, "caFileEdit")->text().toStdString(), s_caFile);
    EXPECT_TRUE(Child<QLineEdit>(&again, "passwordEdit")->text().isEmpty());
}

TEST_F(StartUpTest, WrongInputsKeepTheDialogOpenAndCancelEndsWithoutAWindow) {
    struct Case {
        const char* what;
        SignInInput input;
        std::string message;
    };
    std::vector<Case> cases;
    SignInInput input = Input();
    input.companyKey = "Wrong Key";
    cases.push_back({"wrong company key", input, "Invalid Master Password."});
    input = Input();
    input.password = "not-her-password";
    cases.push_back({"wrong password", input, "Invalid login credentials."});
    input = Input();
    input.user = "off@example.com";
    input.password = "off-password";
    cases.push_back({"disabled account", input, "Account disabled."});
    input = Input();
    // A name of spaces alone counts as blank.
    input.user = "   ";
    cases.push_back({"blank user name", input, "Username cannot be blank."});
    input = Input();
    // No server listens on port 1, so the connection itself fails.
    input.host = "127.0.0.1:1";
    cases.push_back({"no server on the port", input, "Cannot connect to database."});

    m_app = std::make_unique<CCofferlyDesktopApp>();
    std::vector<std::string> seen;
    std::vector<bool> stillOpen;
    CUiScript script;
    // Two steps per case: one submits the inputs, the next waits for the answer. The submitting
    // step copies the case because the step runs later.
    for (const Case& c : cases) {
        script.Then([] { return ModalNamed("signInDialog") != nullptr; },
                    [this, c] {
                        m_client->Prompt().Clear();
                        FillAndSubmit(ModalNamed("signInDialog"), c.input);
                    },
                    c.what);
        // The answer has come once a message was shown and the inputs are back.
        script.Then(
            [this] {
                QWidget* dialog = ModalNamed("signInDialog");
                // A shown message together with OK being enabled again marks the end of one
                // attempt. Reading earlier could record a previous case's state.
                return m_client->Prompt().Count() > 0 && dialog &&
                       Child<QPushButton>(dialog, "okButton")->isEnabled();
            },
            [&] {
                seen.push_back(m_client->Prompt().Texts().back());
                stillOpen.push_back(ModalNamed("signInDialog") != nullptr);
            },
            std::string(c.what) + " answered");
    }
    script.Then([] { return ModalNamed("signInDialog") != nullptr; },
                [] {
                    QTest::mouseClick(
                        Child<QPushButton>(ModalNamed("signInDialog"), "cancelButton"),
                        Qt::LeftButton);
                },
                "cancel");
    script.Start();
    // Cancelling ends InitInstance with false, exit code 0 and no main frame.
    EXPECT_FALSE(m_app->InitInstance({}));
    EXPECT_EQ(m_app->ExitCode(), 0);
    EXPECT_EQ(m_app->MainFrame(), nullptr);
    ASSERT_EQ(seen.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(seen[i], cases[i].message) << cases[i].what;
        EXPECT_TRUE(stillOpen[i]) << cases[i].what;
    }
}

TEST_F(StartUpTest, UnreadableUserListEndsStartUpBeforeAnyWindow) {
    m_app = std::make_unique<CCofferlyDesktopApp>();
    CUiScript script;
    script.Then([] { return ModalNamed("signInDialog") != nullptr; },
                [this] { FillAndSubmit(ModalNamed("signInDialog"), Input()); }, "sign-in");
    script.Start();
    // A user list that cannot be read makes the signed-in user unknown.
    CDBConnector::Instance()->SetTransport([](const std::string& url, const std::string& body,
                                              std::string& reply, const std::string& headers,
                                              const HttpOptions& options) {
        if (url.find("getUserInfo.php") != std::string::npos)
            return kHttpSuccess;
        return HttpPost(url, body, reply, headers, options);
    });
    EXPECT_FALSE(m_app->InitInstance({}));
    // The unreadable user list ends start-up with exit code 1, no main frame and a single error
    // message.
    EXPECT_EQ(m_app->ExitCode(), 1);
    EXPECT_EQ(m_app->MainFrame(), nullptr);
    const auto shown = m_client->Prompt().All();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Unexpected error. Please contact administrator.");
    EXPECT_EQ(shown[0].icon, MessageIcon::Error);
}

TEST_F(StartUpTest, ForgotPasswordOpensTheResetPageOfTheTypedHost) {
    const std::filesystem::path bin = m_client->Root() / "bin";
    const std::filesystem::path record = m_client->Root() / "opened.txt";
    std::filesystem::create_directories(bin);
    {
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\necho \"$@\" >> '" << record.string() << "'\n";
    }
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);

    // Built directly, without an app, on the shared connector. The reset URL is formed from
    // whatever host was typed.
    CDBConnectionDlg dialog(CDBConnector::Instance());
    dialog.show();
    emit Child<QLabel>(&dialog, "selfHostedLink")->linkActivated("#");
    Child<QLineEdit>(&dialog, "hostEdit")->setText(QString::fromStdString(s_host));
    emit Child<QLabel>(&dialog, "forgotPasswordLink")->linkActivated("#");
    const std::string expected = "https://" + s_host + "/teams/webclient/resetPassword.php";
    std::string opened;
    EXPECT_TRUE(WaitFor([&] {
        std::ifstream in(record);
        std::getline(in, opened);
        return !opened.empty();
    }));
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(opened, expected);
}

TEST_F(StartUpTest, BusyWindowSwallowsEscapeAndClosesOnlyWhenTheWorkEnds) {
    std::atomic<bool> release = false;
    bool stayedOpen = false;
    QString status;
    CUiScript script;
    script.Then(
        [] { return CBasicProgressBar::Current() && CBasicProgressBar::Current()->isVisible(); },
        [&] {
            CBasicProgressBar* window = CBasicProgressBar::Current();
            status = Child<QLabel>(window, "busyStatus")->text();
            // Escape and close are both tried on the busy window. processEvents lets both be
            // handled before the window's visibility is read.
            QTest::keyClick(window, Qt::Key_Escape);
            window->close();
            QApplication::processEvents();
            stayedOpen = window->isVisible();
            // Releasing the worker only after those checks shows the window stayed open because
            // its work was still running.
            release = true;
        },
        "busy window");
    script.Start();
    bool workerRan = false;
    // Blocks until the worker returns. The worker's wait is capped at 60 s so a step that never
    // runs cannot hang the test.
    CBasicProgressBar::Run(BusyMode::Reload, [&] {
        workerRan = true;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!release && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    EXPECT_TRUE(workerRan);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(status, "Database reload is in progress...");
    // Once Run returns, no busy window is current.
    EXPECT_EQ(CBasicProgressBar::Current(), nullptr);
}

} // namespace
} // namespace cofferly::guitest
