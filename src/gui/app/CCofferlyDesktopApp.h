#pragma once

#include "core/platform/LocaleInfo.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <memory>

namespace cofferly {

class CAppPrefMgr;
class CDBConnector;
class CMainFrame;
class COneInstance;
class CSession;

// The application: start-up in its fixed order (settings store, random generator, single
// instance, locale, sign-in, users, vault, preferences, main window, placement), the session and
// the private temporary folder of the running client.
class CCofferlyDesktopApp : public QObject {
    Q_OBJECT
public:
    CCofferlyDesktopApp();
    ~CCofferlyDesktopApp() override;

    // Start-up; false when the program is to end (ExitCode() then says with what) before any
    // main window was shown. arguments is the command line without the program name.
    bool InitInstance(const QStringList& arguments);
    // Start-up and the event loop; the process's exit code.
    int Run(const QStringList& arguments);

    int ExitCode() const { return m_exitCode; }
    CMainFrame* MainFrame() const { return m_frame.get(); }
    CSession* Session() const { return m_session.get(); }
    COneInstance* Instance() const { return m_instance.get(); }
    const LocaleInfo& Locale() const { return m_locale; }
    // Private to the user (mode 0700) and removed when the application ends; empty when it
    // could not be made.
    const std::filesystem::path& TempFolder() const { return m_tempFolder; }

private:
    void OnActivateRequested();
    void OnCommandLine(const QString& commandLine);

    std::shared_ptr<CDBConnector> m_connector;
    std::shared_ptr<CAppPrefMgr> m_prefs;
    std::unique_ptr<COneInstance> m_instance;
    std::unique_ptr<CSession> m_session;
    std::unique_ptr<CMainFrame> m_frame;
    LocaleInfo m_locale = kDefaultLocaleInfo;
    std::filesystem::path m_tempFolder;
    QString m_commandLine;
    // Handed over by a later start while this one was still signing in.
    QString m_pendingCommandLine;
    int m_exitCode = 0;
};

} // namespace cofferly
