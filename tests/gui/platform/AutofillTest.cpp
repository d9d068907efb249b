#include "LoginPageServer.h"
#include "PageReader.h"
#include "gui/editors/EditorsFixture.h"

#include "core/model/CRecord.h"
#include "core/model/CUserItem.h"
#include "core/view/AutofillRules.h"
#include "gui/platform/CChromiumAutofill.h"

#include <QByteArray>
#include <QFile>
#include <QUrlQuery>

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
    CPageReader reader(autofill.ProfileFolder());
    ASSERT_TRUE(reader.Connect());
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

    // The password went to the browser only over the connection: not in its command line.
    QFile commandLine(QString("/proc/%1/cmdline").arg(browser));
    ASSERT_TRUE(commandLine.open(QIODevice::ReadOnly));
    const QByteArray arguments = commandLine.readAll();
    EXPECT_FALSE(arguments.contains("ss \"w'rd"));
    EXPECT_TRUE(arguments.contains("--user-data-dir=" +
                                   QByteArray::fromStdString(autofill.ProfileFolder().string())));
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
    CPageReader reader(autofill.ProfileFolder());
    ASSERT_TRUE(reader.Connect());
    reader.CloseBrowser(autofill.BrowserProcessId());
}

} // namespace
} // namespace cofferly::guitest
