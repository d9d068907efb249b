/*
 * Drives a browser to fill a web-login record. AutoFill copies the record's credentials, and Run
 * connects to (or starts) a browser on the user's own profile, opens the address in a new window
 * and waits until its document is complete. It then finds input and form nodes by their name
 * attributes and calls small page functions on the chosen ones. Every step goes through the one
 * CDevToolsPipe this object owns, one command at a time, and any failed step ends the run with
 * false. The browser and its pipe outlive a run and are reused while the profile stays the same.
 */
#include "gui/platform/CChromiumAutofill.h"

#include "core/app/CSession.h"
#include "core/model/CRecord.h"
#include "core/model/CUserItem.h"
#include "core/prefs/CAppPrefMgr.h"
#include "core/view/AutofillRules.h"
#include "gui/dialogs/QtText.h"
#include "gui/platform/CDevToolsPipe.h"
#include "gui/platform/CQtPrompt.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QStandardPaths>

#include <unistd.h>

#include <fstream>
#include <string>

namespace cofferly {

// A page's handles for one run: targetID names the new window's target, and sessionID, got by
// attaching with flatten set, goes with every command meant for that page.
struct CChromiumAutofill::PageSession {
    QString targetID;
    QString sessionID;
};

namespace {

// Sets what a user's typing sets, and tells the page's scripts as typing would.
constexpr const char* kSetValue = "function(value) { this.value = value;"
                                  " this.dispatchEvent(new Event('input', {bubbles: true}));"
                                  " this.dispatchEvent(new Event('change', {bubbles: true})); }";
// The form's own submit, even when one of its inputs is named "submit" and hides it.
constexpr const char* kSubmit = "function() { HTMLFormElement.prototype.submit.call(this); }";

// A fresh profile does not offer to save the passwords it is given: the vault keeps them.
void PrepareProfile(const std::filesystem::path& profile) {
    // Each filesystem call reports into error instead of throwing, and no result is checked, so
    // preparing the profile never stops a run by itself.
    std::error_code error;
    std::filesystem::create_directories(profile / "Default", error);
    // owner_all replaces the folder's permissions with read, write and search for the owner only,
    // so other local users cannot look into the profile.
    std::filesystem::permissions(profile, std::filesystem::perms::owner_all, error);
    const std::filesystem::path preferences = profile / "Default" / "Preferences";
    // An existing Preferences file is left as the browser last wrote it; the password-saving
    // settings go only into a profile's first file.
    if (std::filesystem::exists(preferences, error))
        return;
    std::ofstream(preferences) << R"({"credentials_enable_service": false, )"
                               << R"("profile": {"password_manager_enabled": false}})";
}

// A name with a slash is a path and counts only when it is an executable file, returned absolute;
// any other name is searched on PATH. An empty result means there is no browser to start, and
// StartBrowser then returns false.
QString FindProgram(const QString& browser) {
    if (browser.contains('/')) {
        const QFileInfo info(browser);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(browser);
}

} // namespace

AutofillOptions AutofillOptions::FromEnvironment() {
    AutofillOptions options;
    // Only the exact text "1" turns headless on; "true" or "yes" leave it off.
    options.headless = qEnvironmentVariable("COFFERLY_AUTOFILL_HEADLESS") == "1";
    if (const QString browser = qEnvironmentVariable("COFFERLY_AUTOFILL_BROWSER");
        !browser.isEmpty())
        options.browser = browser;
    return options;
}

CChromiumAutofill::CChromiumAutofill(CSession& session, AutofillOptions options, QObject* parent)
    : QObject(parent), m_session(session), m_options(std::move(options)),
      m_devTools(new CDevToolsPipe(this)) {}

CChromiumAutofill::~CChromiumAutofill() = default;

std::filesystem::path CChromiumAutofill::ProfileFolder() const {
    // An explicit profile folder wins; otherwise both a signed-in user and preferences are needed,
    // and an empty user data folder stays empty rather than becoming the relative path "Browser".
    // Run treats an empty result as failure.
    if (!m_options.profileFolder.empty())
        return m_options.profileFolder;
    const CUserItem* user = m_session.CurrentUser();
    if (user == nullptr || m_session.Prefs() == nullptr)
        return {};
    const std::filesystem::path folder = m_session.Prefs()->GetUserDataFolder(user->GetUserID());
    return folder.empty() ? folder : folder / "Browser";
}

bool CChromiumAutofill::AutoFill(const CRecord& record) {
    // Run waits inside the event loop, where events other than user input still run, so m_running
    // refuses a call that arrives during that wait.
    if (m_running || !autofill::IsAutofillRecord(record))
        return false;
    // Copies: the record may go while the page loads (a lock, a reload).
    autofill::Credentials credentials;
    autofill::ReadCredentials(record, credentials);
    // Only a preference value of exactly 1 submits; with no preferences nothing is submitted.
    const bool autoSubmit = m_session.Prefs() != nullptr && m_session.Prefs()->GetAutoSubmit() == 1;
    m_running = true;
    const bool filled = Run(credentials, autoSubmit);
    m_running = false;
    if (!filled)
        AppPrompt().ShowMessage(std::string(autofill::kFailed), MessageIcon::Exclamation);
    return filled;
}

bool CChromiumAutofill::Run(const autofill::Credentials& credentials, bool autoSubmit) {
    // PageAddress may refuse the record's address; that empty result ends the run before any
    // browser is started.
    const std::optional<std::string> address = autofill::PageAddress(credentials.address);
    const std::filesystem::path profile = ProfileFolder();
    if (!address || profile.empty() || !ConnectToBrowser(profile))
        return false;

    PageSession page;
    // Page.navigate's answer does not wait for the document to finish loading, so readyState is
    // polled until it is complete before inputs are looked for.
    if (!OpenPage(ToQt(*address), page) || !WaitForComplete(page))
        return false;

    std::vector<int> inputs;
    std::vector<std::string> inputNames;
    if (!NamedNodes(page, "input", inputs, inputNames))
        return false;
    // FirstMatching gives an index into inputNames, which lines up with inputs because NamedNodes
    // pushes to both together. No matching name skips that field without failing: a page whose
    // inputs match only the password names gets just the password.
    if (const auto user = autofill::FirstMatching(inputNames, autofill::kUserNameInputNames);
        user && !CallOnNode(page, inputs[*user], kSetValue, ToQt(credentials.userName)))
        return false;
    if (const auto password = autofill::FirstMatching(inputNames, autofill::kPasswordInputNames);
        password && !CallOnNode(page, inputs[*password], kSetValue, ToQt(credentials.password)))
        return false;

    // Forms are queried after filling, so the submitted form carries the values just set; no
    // matching form name leaves the page filled but not submitted.
    if (autoSubmit) {
        std::vector<int> forms;
        std::vector<std::string> formNames;
        if (!NamedNodes(page, "form", forms, formNames))
            return false;
        if (const auto form = autofill::FirstMatching(formNames, autofill::kLoginFormNames);
            form && !CallOnNode(page, forms[*form], kSubmit, {}))
            return false;
    }
    // The window stays; only this connection to it ends.
    m_devTools->Call("Target.detachFromTarget", {{"sessionId", page.sessionID}});
    // The detach answer is not checked: the values are already in the page, so the run counts as
    // filled either way.
    return true;
}

bool CChromiumAutofill::ConnectToBrowser(const std::filesystem::path& profile) {
    // Another user signed in since: their logins do not go into the last one's profile.
    if (m_devTools->IsOpen() && m_browserProfile == profile)
        return true;
    // StartBrowser closes the earlier pipe first, so a change of profile ends the previous user's
    // browser before the new one starts.
    return StartBrowser(profile);
}

bool CChromiumAutofill::StartBrowser(const std::filesystem::path& profile) {
    m_devTools->Close();
    const QString program = FindProgram(m_options.browser);
    if (program.isEmpty())
        return false;
    // The profile is prepared before launch so the browser finds the Preferences file as it
    // starts.
    PrepareProfile(profile);

    QStringList arguments = {
        "--user-data-dir=" + QString::fromStdString(profile.string()),
        "--no-first-run",
        "--no-default-browser-check",
        // No desktop keyring prompt for a profile that stores no passwords.
        "--password-store=basic",
    };
    if (m_options.headless)
        arguments << "--headless"
                  << "--disable-background-networking"
                  << "--disable-component-update"
                  << "--disable-sync"
                  << "--disable-default-apps";
    // Chromium refuses to start its sandbox for the superuser.
    if (::geteuid() == 0)
        arguments << "--no-sandbox";
    // The first window stays blank; each run opens a window of its own for its address.
    arguments << "about:blank";

    if (!m_devTools->Start(program, arguments))
        return false;
    // The pid and profile are recorded before the first call, so BrowserProcessId reports a
    // started browser even when it then fails to answer; ConnectToBrowser still reuses it only
    // while the pipe is open.
    m_browserPid = m_devTools->ProcessId();
    m_browserProfile = profile;
    // The first answer shows the browser is up. A browser already running on the profile (another
    // client of the same user) takes the window over and this one ends without answering.
    if (m_devTools->Call("Browser.getVersion", {}, {}, m_options.startLimit))
        return true;
    m_devTools->Close();
    return false;
}

bool CChromiumAutofill::OpenPage(const QString& address, PageSession& page) {
    // The window is created blank and navigated afterwards, so a failed load comes back as
    // errorText from Page.navigate.
    const auto target =
        m_devTools->Call("Target.createTarget", {{"url", "about:blank"}, {"newWindow", true}});
    if (!target)
        return false;
    page.targetID = target->value("targetId").toString();
    const auto attached =
        m_devTools->Call("Target.attachToTarget", {{"targetId", page.targetID}, {"flatten", true}});
    if (!attached)
        return false;
    page.sessionID = attached->value("sessionId").toString();
    // The answer comes once the page's document is the address's, or tells why it is not.
    const auto navigated =
        m_devTools->Call("Page.navigate", {{"url", address}}, page.sessionID, m_options.pageLimit);
    // Both a missing answer and a non-empty errorText (for example a host name that does not
    // resolve) fail the run.
    return navigated && navigated->value("errorText").toString().isEmpty();
}

bool CChromiumAutofill::WaitForComplete(const PageSession& page) {
    QElapsedTimer clock;
    clock.start();
    // The limit is checked before each poll, and each evaluate has Call's own 10-second default,
    // so the whole wait can run past pageLimit by one call plus one pause.
    while (clock.elapsed() < m_options.pageLimit.count()) {
        const auto state = m_devTools->Call(
            "Runtime.evaluate", {{"expression", "document.readyState"}, {"returnByValue", true}},
            page.sessionID);
        // A failed evaluate ends the wait at once rather than polling again.
        if (!state)
            return false;
        if (state->value("result").toObject().value("value").toString() == "complete")
            return true;
        CDevToolsPipe::Pause(m_options.pollPause);
    }
    return false;
}

bool CChromiumAutofill::NamedNodes(const PageSession& page, const QString& selector,
                                   std::vector<int>& nodes, std::vector<std::string>& names) {
    // depth 0 returns only the root's own node, enough to give querySelectorAll its starting ID.
    const auto document = m_devTools->Call("DOM.getDocument", {{"depth", 0}}, page.sessionID);
    if (!document)
        return false;
    const int root = document->value("root").toObject().value("nodeId").toInt();
    const auto found = m_devTools->Call("DOM.querySelectorAll",
                                        {{"nodeId", root}, {"selector", selector}}, page.sessionID);
    if (!found)
        return false;
    // One DOM.getAttributes round trip per match; a single failure fails the whole list.
    for (const QJsonValue id : found->value("nodeIds").toArray()) {
        const auto attributes =
            m_devTools->Call("DOM.getAttributes", {{"nodeId", id.toInt()}}, page.sessionID);
        if (!attributes)
            return false;
        // Name and value alternate.
        const QJsonArray pairs = attributes->value("attributes").toArray();
        std::string name;
        // Attributes come as a flat list, e.g. ["type","text","name","login"]: entries 0 and 2 are
        // checked, and the first "name" gives "login". A node without a name still gets an empty
        // entry so that nodes and names keep the same indexes.
        for (qsizetype i = 0; i + 1 < pairs.size(); i += 2) {
            if (pairs[i].toString() == "name") {
                name = pairs[i + 1].toString().toStdString();
                break;
            }
        }
        nodes.push_back(id.toInt());
        names.push_back(std::move(name));
    }
    return true;
}

bool CChromiumAutofill::CallOnNode(const PageSession& page, int node, const QString& function,
                                   const QString& argument) {
    // DOM.resolveNode turns the node ID into a remote object so that the function runs with the
    // element as this.
    const auto object = m_devTools->Call("DOM.resolveNode", {{"nodeId", node}}, page.sessionID);
    if (!object)
        return false;
    QJsonObject params{
        {"objectId", object->value("object").toObject().value("objectId")},
        {"functionDeclaration", function},
        {"returnByValue", true},
    };
    // A null QString, such as the {} passed with kSubmit, sends no arguments to the function.
    if (!argument.isNull())
        params.insert("arguments", QJsonArray{QJsonObject{{"value", argument}}});
    const auto result = m_devTools->Call("Runtime.callFunctionOn", params, page.sessionID);
    // Runtime.callFunctionOn answers even when the function throws; exceptionDetails marks the
    // throw, so that counts as failure too.
    return result && !result->contains("exceptionDetails");
}

} // namespace cofferly
