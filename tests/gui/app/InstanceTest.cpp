#include "AppFixture.h"

#include "gui/app/COneInstance.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>

#include <sys/socket.h>
#include <sys/un.h>

namespace cofferly::guitest {
namespace {

class InstanceTest : public AppFixture {
protected:
    // Runs the client binary as a later start in this test's folders; its exit code, or -1 when
    // it did not end within the limit.
    int RunSecondCopy(const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(environment);
        process.start(COFFERLY_CLIENT_BINARY, arguments);
        // This process must keep serving its socket while the copy waits for the answer.
        if (!WaitFor([&] { return process.state() == QProcess::NotRunning; },
                     std::chrono::seconds(30))) {
            process.kill();
            process.waitForFinished(5000);
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
};

TEST_F(InstanceTest, SecondCopyRaisesTheFirstHandsOverItsCommandLineAndEnds) {
    ASSERT_TRUE(StartSignedIn());
    QSignalSpy received(Frame(), &CMainFrame::CommandLineReceived);
    Frame()->showMinimized();
    ASSERT_TRUE(WaitFor([this] { return Frame()->isMinimized(); }));

    EXPECT_EQ(RunSecondCopy({"/tmp/exported records.cvx"}), 0);
    ASSERT_TRUE(WaitFor([&] { return received.count() == 1; }));
    EXPECT_EQ(received.at(0).at(0).toString(), "/tmp/exported records.cvx");
    EXPECT_EQ(Frame()->LastCommandLine(), "/tmp/exported records.cvx");
    EXPECT_FALSE(Frame()->isMinimized());
    EXPECT_TRUE(Frame()->isVisible());

    // Without arguments the first copy is only raised.
    EXPECT_EQ(RunSecondCopy({}), 0);
    QApplication::processEvents();
    EXPECT_EQ(received.count(), 1);
}

TEST_F(InstanceTest, SocketLeftByACrashedClientDoesNotBlockTheNextStart) {
    const std::filesystem::path runtime = m_client->Root() / "runtime";
    const std::string path = (runtime / COneInstance::kSocketName).string();
    // A bound socket whose owner is gone: the file stays, nobody listens.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(std::filesystem::exists(path));

    COneInstance first(runtime);
    EXPECT_FALSE(first.ActivateOtherInstance({}));
    EXPECT_TRUE(first.IsListening());

    // A later start in this process is handed over too; a refused tag is not.
    QSignalSpy received(&first, &COneInstance::CommandLineReceived);
    QSignalSpy raised(&first, &COneInstance::ActivateRequested);
    std::atomic<bool> handedOver = false;
    std::thread later([&] {
        COneInstance second(runtime);
        handedOver = second.ActivateOtherInstance("file.cvx");
    });
    EXPECT_TRUE(WaitFor([&] { return received.count() == 1; }));
    later.join();
    EXPECT_TRUE(handedOver);
    EXPECT_EQ(raised.count(), 1);
    EXPECT_EQ(received.at(0).at(0).toString(), "file.cvx");
}

} // namespace
} // namespace cofferly::guitest
