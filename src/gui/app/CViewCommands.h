#pragma once

#include <QObject>

class QAction;
class QMenu;

namespace cofferly {

class CMainFrame;
class CSession;
class CTrayIcon;

// The window's "&Edit" menu (the detail pane's copy commands, "Clear Clipboard" and
// "Op&tions..." Ctrl+T) and its notification-area icon.
class CViewCommands : public QObject {
    Q_OBJECT
public:
    CViewCommands(CMainFrame& frame, CSession& session);

    CTrayIcon& Tray() const { return *m_tray; }
    QAction* OptionsAction() const { return m_options; }
    // Runs the Options sheet.
    void ShowOptions();

private:
    CMainFrame& m_frame;
    CSession& m_session;
    CTrayIcon* m_tray;
    QAction* m_options = nullptr;
};

} // namespace cofferly
