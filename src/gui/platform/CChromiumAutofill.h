#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <filesystem>
#include <vector>

namespace cofferly {

class CDevToolsPipe;
class CRecord;
class CSession;

namespace autofill {
struct Credentials;
}

// How the autofill browser is started.
struct AutofillOptions {
    // The browser's program; a name without a slash is looked up on PATH.
    QString browser = QStringLiteral("chromium");
    // Without a window, and without the browser's own traffic to the Internet (tests).
    bool headless = false;
    // The browser's own profile; empty: "Browser" in the signed-in user's data folder.
    std::filesystem::path profileFolder;
    // How long the browser may take to start and the page to load.
    std::chrono::milliseconds startLimit = std::chrono::seconds(20);
    std::chrono::milliseconds pageLimit = std::chrono::seconds(30);
    std::chrono::milliseconds pollPause = std::chrono::milliseconds(100);

    // The defaults, headless when COFFERLY_AUTOFILL_HEADLESS is 1 and with the program named by
    // COFFERLY_AUTOFILL_BROWSER when it is set (the window tests drive the real client so).
    static AutofillOptions FromEnvironment();
};

// The "Auto Fill" command in Chromium: opens the web-login record's address in a new window of
// a browser with a profile of its own, puts the record's user name and password into the page's
// login inputs and, with "Auto-Submit Web Logins" on, submits its login form. The browser is
// started by this object and driven over its DevTools protocol on a pipe only this process
// holds (no port another local user could reach); the record's values go to it only over that
// pipe, never on a command line or into a file. The browser stays open after the run, and the
// next run opens its window in the same browser; one the user closed is started anew. Chromium
// quits when the pipe closes, so the browser ends with this object (the client's exit).
//
// Threads: the GUI thread. A run keeps the event loop going (windows repaint) but holds back the
// user's input until it is over.
class CChromiumAutofill : public QObject {
    Q_OBJECT
public:
    // The session gives the signed-in user's data folder and the auto-submit preference; it must
    // outlive this object.
    explicit CChromiumAutofill(CSession& session,
                               AutofillOptions options = AutofillOptions::FromEnvironment(),
                               QObject* parent = nullptr);
    ~CChromiumAutofill() override;

    // Fills the record's login into its page. A record of another type is left alone (false,
    // nothing shown); any failure shows "Autofill failed" and gives false. A page without a
    // matching input or form is no failure: what matched is filled.
    bool AutoFill(const CRecord& record);

    // The browser the last run drove, 0 before any.
    qint64 BrowserProcessId() const { return m_browserPid; }
    std::filesystem::path ProfileFolder() const;
    // The pipe to the browser, for a look at its pages (tests).
    CDevToolsPipe& DevTools() { return *m_devTools; }

private:
    struct PageSession;

    bool Run(const autofill::Credentials& credentials, bool autoSubmit);
    // Keeps the browser this object started on the profile while it runs, else starts one.
    bool ConnectToBrowser(const std::filesystem::path& profile);
    bool StartBrowser(const std::filesystem::path& profile);
    bool OpenPage(const QString& address, PageSession& page);
    bool WaitForComplete(const PageSession& page);
    // The nodes matching selector in document order with their "name" attributes.
    bool NamedNodes(const PageSession& page, const QString& selector, std::vector<int>& nodes,
                    std::vector<std::string>& names);
    bool CallOnNode(const PageSession& page, int node, const QString& function,
                    const QString& argument);

    CSession& m_session;
    AutofillOptions m_options;
    CDevToolsPipe* m_devTools;
    // The profile the running browser was started on.
    std::filesystem::path m_browserProfile;
    qint64 m_browserPid = 0;
    bool m_running = false;
};

} // namespace cofferly
