#pragma once

#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <string>

class QAction;

namespace cofferly {

class CCofferlyDesktopView;
class CEditorCommands;
class CExchangeCommands;
class CLockController;
class CRecordCommands;
class CSession;

// The application's one top-level window: menus, the toolbar with the view's group and search
// boxes, the hidden status bar and the main view. It keeps its placement between runs, answers
// the service notices of failing requests, and runs the reload and the lock.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Cofferly: Teams Edition";

    // tempFolder is the client's private temporary folder: opened attachments and mailed exports
    // go there.
    explicit CMainFrame(CSession& session, const std::filesystem::path& tempFolder = {},
                        QWidget* parent = nullptr);
    ~CMainFrame() override;

    CCofferlyDesktopView* View() const { return m_view; }
    CLockController& Lock() const { return *m_lock; }
    CEditorCommands& Editors() const { return *m_editors; }
    CRecordCommands& Records() const { return *m_records; }
    CExchangeCommands& Exchange() const { return *m_exchange; }

    // Applies the stored WINDOWPOS text (normalised, clamped to the primary screen's work
    // area, "/rl" offset) and shows the window, maximised when it was.
    void RestorePlacement(const std::string& windowPos, bool relaunched);
    // The WINDOWPOS text of the window as it is now, clamped like the restore.
    std::string PlacementText() const;

    // Reloads users, icons and vault on a worker behind the busy window, then refreshes the view.
    void ReloadVault();
    // True while a worker owns the session.
    bool IsBusy() const { return m_busy; }

    // Brings the window to the front (a later start asked for it).
    void Activate();
    // The command line a later start handed over (a file to import).
    void OpenCommandLine(const QString& commandLine);
    const QString& LastCommandLine() const { return m_lastCommandLine; }

    // Reacts to a service notice on the user-interface thread.
    void HandleServiceNotice(std::uint16_t code);

signals:
    void CommandLineReceived(const QString& commandLine);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void BuildToolbar();

    CSession& m_session;
    CCofferlyDesktopView* m_view;
    CLockController* m_lock;
    CEditorCommands* m_editors;
    CRecordCommands* m_records;
    CExchangeCommands* m_exchange;
    QAction* m_maskAction = nullptr;
    QAction* m_detailsAction = nullptr;
    QString m_lastCommandLine;
    bool m_busy = false;
};

} // namespace cofferly
