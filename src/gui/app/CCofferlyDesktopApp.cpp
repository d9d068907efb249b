/*
 * Runs the client's start-up. It checks for another running instance, captures the locale and
 * makes a private temporary folder. It then signs the user in and starts the session behind the
 * busy window, then builds the main window and restores its placement. Later starts reach this
 * process through COneInstance signals: activation raises the right window, and a command line is
 * opened at once or held until the main window exists. Teardown destroys the main window before
 * the session it refers to and then removes the temporary folder.
 */
#include "gui/app/CCofferlyDesktopApp.h"

#include "core/app/CSession.h"
#include "core/app/CWindowPlacement.h"
#include "core/crypto/SecureWipe.h"
#include "core/platform/CProcessRandom.h"
#include "core/platform/TickCount.h"
#include "core/platform/XdgPaths.h"
#include "core/prefs/CAppPrefMgr.h"
#include "core/service/CDBConnector.h"
#include "gui/app/CBasicProgressBar.h"
#include "gui/app/CMainFrame.h"
#include "gui/app/COneInstance.h"
#include "gui/app/CViewCommands.h"
#include "gui/dialogs/CDBConnectionDlg.h"
#include "gui/platform/CQtPrompt.h"
#include "gui/views/CQtPicture.h"

#include <QApplication>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace cofferly {

namespace {

// Exit code when the session could not start; a declined sign-in or a hand-off to another instance
// ends with 0.
constexpr int kStartFailed = 1;

// Each client's folder is this prefix followed by its process id, which lets the sweep below find
// the owner.
constexpr std::string_view kTempPrefix = "cofferly-tmp-";

// A client that ended at once (a lock's "Quit", a service error) left its folder behind.
void RemoveFoldersOfEndedClients(const std::filesystem::path& runtime) {
    // With the error_code overloads, an unreadable runtime directory or entry ends or skips the
    // sweep instead of throwing.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(runtime, error)) {
        const std::string name = entry.path().filename().string();
        // rfind(prefix, 0) == 0 is a starts-with test. Symbolic links are skipped, so remove_all
        // never follows a link out of the runtime directory.
        if (name.rfind(kTempPrefix, 0) != 0 || !entry.is_directory(error) ||
            entry.is_symlink(error))
            continue;
        char* end = nullptr;
        // "cofferly-tmp-1234" gives pid 1234; "cofferly-tmp-12x" stops at 'x', so *end is not '\0'
        // and the entry is left alone.
        const long pid = std::strtol(name.c_str() + kTempPrefix.size(), &end, 10);
        if (pid <= 0 || *end != '\0')
            continue;
        // Signal 0 only probes the process. Only ESRCH (no such process) removes the folder; EPERM
        // means the process exists under another user, so its folder is kept.
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            std::filesystem::remove_all(entry.path(), error);
    }
}

// Gives an empty path when there is no runtime directory or the folder cannot be made private.
// Callers treat empty as having no temporary folder.
std::filesystem::path MakeTempFolder() {
    const std::filesystem::path runtime = RuntimeDir();
    if (runtime.empty())
        return {};
    RemoveFoldersOfEndedClients(runtime);
    // Named by this process's id, which is alive, so the sweep just run never removes it.
    const std::filesystem::path folder =
        runtime / (std::string(kTempPrefix) + std::to_string(::getpid()));
    return EnsurePrivateDirectory(folder) ? folder : std::filesystem::path();
}

} // namespace

CCofferlyDesktopApp::CCofferlyDesktopApp() = default;

CCofferlyDesktopApp::~CCofferlyDesktopApp() {
    // The main window was built over *m_session, so it goes first; the session follows, and the
    // folder its files may use is removed last.
    m_frame.reset();
    m_session.reset();
    if (!m_tempFolder.empty()) {
        std::error_code ignored;
        // Failures are ignored: a folder left behind is removed by the next start's sweep, since
        // its pid no longer runs.
        std::filesystem::remove_all(m_tempFolder, ignored);
    }
}

bool CCofferlyDesktopApp::InitInstance(const QStringList& arguments) {
    // The settings store is the user's CRegistry file under these names.
    QCoreApplication::setOrganizationName("Brindlecot");
    QCoreApplication::setApplicationName("Cofferly Teams Edition");
    // The process random generator is seeded before anything that could use it.
    CProcessRandom::Seed(GetTickCount());

    m_commandLine = arguments.join(' ');
    m_instance = std::make_unique<COneInstance>();
    // When another running client accepts this command line, this start ends with 0 and shows
    // nothing.
    if (m_instance->ActivateOtherInstance(m_commandLine)) {
        m_exitCode = 0;
        return false;
    }
    // Connected only after the check, so later starts are served by this process from here on.
    connect(m_instance.get(), &COneInstance::ActivateRequested, this,
            &CCofferlyDesktopApp::OnActivateRequested);
    connect(m_instance.get(), &COneInstance::CommandLineReceived, this,
            &CCofferlyDesktopApp::OnCommandLine);

    m_locale = CaptureLocale();
    // Made before sign-in, so it exists for the whole life of the session and the main window.
    m_tempFolder = MakeTempFolder();

    m_connector = CDBConnector::Instance();
    m_prefs = CAppPrefMgr::Instance();
    std::string email;
    std::string password;
    {
        CDBConnectionDlg signIn(m_connector);
        if (signIn.exec() != QDialog::Accepted) {
            m_exitCode = 0;
            return false;
        }
        email = signIn.GetEmail();
        password = signIn.GetPassword();
    }

    // Custom icons are decoded while the vault loads on the worker; QImage may be used there.
    InstallQtPictureDecoder();
    m_session = std::make_unique<CSession>(m_connector, m_prefs);
    CSession::Result result;
    // Run blocks until the worker has ended, so result is complete when it is read below, and
    // m_session is not used from two threads at once.
    CBasicProgressBar::Run(BusyMode::LoadDatabase,
                           [&] { result = m_session->Start(email, password); });
    // The password copy is wiped once Start has used it, whether or not Start succeeded.
    SecureWipe(password);
    if (result.status != 0) {
        // errorIcon decides whether the failure shows as an error or only as information.
        AppPrompt().ShowMessage(result.message,
                                result.errorIcon ? MessageIcon::Error : MessageIcon::Information);
        m_exitCode = kStartFailed;
        return false;
    }

    m_frame = std::make_unique<CMainFrame>(*m_session, m_tempFolder);
    new CViewCommands(*m_frame, *m_session);
    // The relaunch argument matches only when it is the whole command line. It is then passed to
    // placement restore and is not opened as a file.
    const bool relaunched =
        m_commandLine == QString::fromUtf8(CWindowPlacement::kRelaunchArgument.data(),
                                           CWindowPlacement::kRelaunchArgument.size());
    m_frame->RestorePlacement(m_prefs->GetWindowPosText(), relaunched);
    if (!m_commandLine.isEmpty() && !relaunched)
        m_frame->OpenCommandLine(m_commandLine);
    // A command line that a later start handed over during sign-in is opened last, after any of
    // this start's own.
    if (!m_pendingCommandLine.isEmpty())
        m_frame->OpenCommandLine(m_pendingCommandLine);
    return true;
}

int CCofferlyDesktopApp::Run(const QStringList& arguments) {
    if (!InitInstance(arguments))
        return m_exitCode;
    // Reached only after a successful start-up; the event loop's return value becomes the exit
    // code.
    return QApplication::exec();
}

void CCofferlyDesktopApp::OnActivateRequested() {
    // Once the main window exists, it takes activation.
    if (m_frame) {
        m_frame->Activate();
        return;
    }
    // Still signing in: the dialog on top comes to the front.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

void CCofferlyDesktopApp::OnCommandLine(const QString& commandLine) {
    // Before the main window exists, only the latest line is kept; a second hand-off replaces the
    // first.
    if (m_frame)
        m_frame->OpenCommandLine(commandLine);
    else
        m_pendingCommandLine = commandLine;
}

} // namespace cofferly
