#include "LoginPageServer.h"
#include "PageReader.h"
#include "gui/editors/EditorsFixture.h"

#include "core/model/CRecord.h"
#include "core/model/CUserItem.h"
#include "core/view/AutofillRules.h"
#include "gui/platform/CChromiumAutofill.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QUrlQuery>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>

namespace cofferly::guitest {
namespace {

const QByteArray kSignInPage = R"(<html><body>
<form name="signin" method="post" action="/submit">
  <input name="email"> <input type="password" name="pwd">
</form></body></html>)";

AutofillOptions Headless() {
    AutofillOptions options;
    options.headless = true;
    return options;
}

// The inodes of the TCP sockets listening on this machine, IPv4 and IPv6 (column 4 is the
// state, 0A for listening; column 10 the inode).
std::set<QByteArray> ListeningInodes() {
    std::set<QByteArray> inodes;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(table);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> columns = line.simplified().split(' ');
            if (columns.size() > 9 && columns[3] == "0A")
                inodes.insert(columns[9]);
        }
    }
    return inodes;
}

// The process and all it started, by the parent in each process's stat (after the name in
// parentheses: the state, then the parent).
std::set<qint64> ProcessTree(qint64 root) {
    std::map<qint64, qint64> parents;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + entry + "/stat");
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parents[pid] = fields[1].toLongLong();
    }
    std::set<qint64> tree = {root};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, parent] : parents)
            grew |= tree.contains(parent) && tree.insert(pid).second;
    }
    return tree;
}

// How many listening TCP sockets the process or one it started holds open.
int ListeningSocketsOf(qint64 root) {
    const std::set<QByteArray> listening = ListeningInodes();
    int count = 0;
    for (const qint64 pid : ProcessTree(root)) {
        // The descriptors' links name sockets as "socket:[inode]"; a process that ends while
        // they are read has no links left to count.
        std::error_code error;
        const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
        for (auto fd = std::filesystem::directory_iterator(fds, error);
             !error && fd != std::filesystem::directory_iterator(); fd.increment(error)) {
            const std::string target = std::filesystem::read_symlink(fd->path(), error).string();
            if (!error && target.starts_with("socket:[") && target.ends_with(']') &&
                listening.contains(QByteArray::fromStdString(target.substr(8, target.size() - 9))))
                ++count;
        }
    }
    return count;
}

// Decodes a form's body ("a=b&c=d", spaces as "+").
QUrlQuery Posted(QByteArray body) {
    return QUrlQuery(QString::fromUtf8(body.replace('+', ' ')));
}

class AutofillTest : public EditorsFixture {};

TEST_F(AutofillTest, FillsTheLoginPageSubmitsOnlyANamedLoginFormAndKeepsTheBrowser) {
    ASSERT_TRUE(StartAs(e2e::kUser, e2e::kPassword));
    CLoginPageServer site;
    site.AddPage("/login", kLoginPage);
    site.AddPage("/signin", kSignInPage);

    // A copy of a stored web login, so the vault keeps its values.
    CRecord login = *FindRecord("alice");
    ASSERT_TRUE(autofill::IsAutofillRecord(login));
    login.SetField(1, "alice.w");
    login.SetField(2, "p\xE4ss \"w'rd&=");
    login.SetField(3, site.Url("/login").toStdString());
    const QString password = QString::fromUtf8("p\u00E4ss \"w'rd&=");

    CChromiumAutofill autofill(Session(), Headless());
    EXPECT_EQ(autofill.ProfileFolder(),
              Session().Prefs()->GetUserDataFolder(Session().CurrentUser()->GetUserID()) /
                  "Browser");
    Session().Prefs()->SetAutoSubmit(0);
    ASSERT_TRUE(autofill.AutoFill(login));
    const qint64 browser = autofill.BrowserProcessId();
    ASSERT_GT(browser, 0);
    CPageReader reader(autofill.DevTools());
    ASSERT_TRUE(reader.Attach(site.Url("/login")));
    EXPECT_EQ(reader.Value("q"), "");
    EXPECT_EQ(reader.Value("USERNAME"), "alice.w");
    EXPECT_EQ(reader.Value("Password"), password);
    EXPECT_TRUE(site.Posts().empty()) << "submitted with auto-submit off";

    // Auto-submit on: the form named "loginform" posts what was filled; the browser that is
    // still open takes the new window.
    Session().Prefs()->SetAutoSubmit(1);
    ASSERT_TRUE(autofill.AutoFill(login));
    EXPECT_EQ(autofill.BrowserProcessId(), browser);
    ASSERT_TRUE(WaitFor([&] { return site.Posts().size() == 1; }, 10s));
    const QUrlQuery posted = Posted(site.Posts().front());
    EXPECT_EQ(posted.queryItemValue("USERNAME", QUrl::FullyDecoded), "alice.w");
    EXPECT_EQ(posted.queryItemValue("Password", QUrl::FullyDecoded), password);

    // A login form of another name is filled but not submitted.
    login.SetField(3, site.Url("/signin").toStdString());
    ASSERT_TRUE(autofill.AutoFill(login));
    ASSERT_TRUE(reader.Attach(site.Url("/signin")));
    EXPECT_EQ(reader.Value("email"), "alice.w");
    EXPECT_EQ(reader.Value("pwd"), password);
    EXPECT_FALSE(WaitFor([&] { return site.Posts().size() > 1; }, 1500ms));

    // A record of another type opens nothing and says nothing.
    CRecord bank = *FindRecord("First Harbour Bank");
    bank.SetField(3, site.Url("/login").toStdString());
    EXPECT_FALSE(autofill.AutoFill(bank));
    EXPECT_TRUE(m_prompt->Texts().empty()) << m_prompt->Texts().front();

    // The password went to the browser only over the pipe: not in its command line.
    QFile commandLine(QString("/proc/%1/cmdline").arg(browser));
    ASSERT_TRUE(commandLine.open(QIODevice::ReadOnly));
    const QByteArray arguments = commandLine.readAll();
    EXPECT_FALSE(arguments.contains("ss \"w'rd"));
    EXPECT_TRUE(arguments.contains("--user-data-dir=" +
                                   QByteArray::fromStdString(autofill.ProfileFolder().string())));
    // No other local user can drive the browser: it listens on no TCP port, neither it nor the
    // processes it started (the count does see the page server of this process).
    EXPECT_TRUE(arguments.contains("--remote-debugging-pipe"));
    EXPECT_FALSE(arguments.contains("--remote-debugging-port"));
    EXPECT_FALSE(std::filesystem::exists(autofill.ProfileFolder() / "DevToolsActivePort"));
    EXPECT_GT(ListeningSocketsOf(QCoreApplication::applicationPid()), 0);
    EXPECT_EQ(ListeningSocketsOf(browser), 0);
    reader.CloseBrowser(browser);
}

// Without the server: the failures happen before any vault access.
class AutofillFailureTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_prefs = std::make_shared<CAppPrefMgr>(nullptr, m_client.Root() / "data");
        m_session = std::make_unique<CSession>(nullptr, m_prefs);
        m_login.SetTypeID(CUID::FromText(autofill::kWebLoginTypeID));
        m_login.SetField(1, "alice");
        m_login.SetField(2, "secret");
        m_login.SetField(3, "http://127.0.0.1:9/login");
    }
    AutofillOptions Options() const {
        AutofillOptions options = Headless();
        options.profileFolder = m_client.Root() / "profile";
        return options;
    }

    CIsolatedClient m_client;
    std::shared_ptr<CAppPrefMgr> m_prefs;
    std::unique_ptr<CSession> m_session;
    CRecord m_login;
};

TEST_F(AutofillFailureTest, NoBrowserAnUnsafeAddressOrAnUnreachablePageSayAutofillFailed) {
    const std::vector<std::string> failed = {std::string(autofill::kFailed)};
    {
        // Chromium missing from PATH.
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QByteArray::fromStdString(m_client.Root().string()));
        CChromiumAutofill autofill(*m_session, Options());
        const bool filled = autofill.AutoFill(m_login);
        qputenv("PATH", path);
        EXPECT_FALSE(filled);
        EXPECT_EQ(m_client.Prompt().Texts(), failed);
        EXPECT_EQ(autofill.BrowserProcessId(), 0);
    }
    for (const char* address : {"file:///etc/passwd", ""}) {
        m_client.Prompt().Clear();
        m_login.SetField(3, address);
        CChromiumAutofill autofill(*m_session, Options());
        EXPECT_FALSE(autofill.AutoFill(m_login)) << address;
        EXPECT_EQ(m_client.Prompt().Texts(), failed) << address;
        EXPECT_EQ(autofill.BrowserProcessId(), 0) << "a browser started for " << address;
    }
    // Nothing listens on the page's port: the browser starts, the page does not load.
    m_client.Prompt().Clear();
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    m_login.SetField(3, "http://127.0.0.1:" + std::to_string(port) + "/login");
    CChromiumAutofill autofill(*m_session, Options());
    EXPECT_FALSE(autofill.AutoFill(m_login));
    EXPECT_EQ(m_client.Prompt().Texts(), failed);
    ASSERT_GT(autofill.BrowserProcessId(), 0);
    CPageReader(autofill.DevTools()).CloseBrowser(autofill.BrowserProcessId());
}

TEST_F(AutofillFailureTest, ABrowserThatEndsOrNeverAnswersFailsWithinTheLimit) {
    const std::vector<std::string> failed = {std::string(autofill::kFailed)};
    const std::filesystem::path program = m_client.Root() / "browser";
    for (const char* body : {"exit 0", "exec sleep 60"}) {
        m_client.Prompt().Clear();
        std::ofstream(program) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        AutofillOptions options = Options();
        options.browser = QString::fromStdString(program.string());
        options.startLimit = 1s;
        CChromiumAutofill autofill(*m_session, options);
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(autofill.AutoFill(m_login)) << body;
        EXPECT_LT(clock.elapsed(), 6000) << body;
        EXPECT_EQ(m_client.Prompt().Texts(), failed) << body;
        // The one that did not answer was ended, not left behind.
        EXPECT_NE(::kill(static_cast<pid_t>(autofill.BrowserProcessId()), 0), 0) << body;
    }
}

TEST_F(AutofillFailureTest, ABrowserKilledWhileThePageLoadsFailsAtOnceAndTheNextRunStartsAnother) {
    CLoginPageServer site;
    site.HoldPage("/slow");
    site.AddPage("/login", kLoginPage);
    AutofillOptions options = Options();
    options.pageLimit = 30s;
    CChromiumAutofill autofill(*m_session, options);
    m_login.SetField(3, site.Url("/slow").toStdString());
    QTimer killer;
    QObject::connect(&killer, &QTimer::timeout, [&] {
        if (site.WasRequested("/slow")) {
            killer.stop();
            ::kill(static_cast<pid_t>(autofill.BrowserProcessId()), SIGKILL);
        }
    });
    killer.start(50);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(autofill.AutoFill(m_login));
    EXPECT_TRUE(site.WasRequested("/slow"));
    EXPECT_LT(clock.elapsed(), 15000) << "waited for the page limit";
    EXPECT_EQ(m_client.Prompt().Texts(), std::vector<std::string>{std::string(autofill::kFailed)});
    EXPECT_FALSE(autofill.DevTools().IsOpen());

    const qint64 killed = autofill.BrowserProcessId();
    m_login.SetField(3, site.Url("/login").toStdString());
    ASSERT_TRUE(autofill.AutoFill(m_login));
    EXPECT_NE(autofill.BrowserProcessId(), killed);
    CPageReader reader(autofill.DevTools());
    ASSERT_TRUE(reader.Attach(site.Url("/login")));
    EXPECT_EQ(reader.Value("USERNAME"), "alice");
    reader.CloseBrowser(autofill.BrowserProcessId());
}

} // namespace
} // namespace cofferly::guitest
