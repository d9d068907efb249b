/*
 * Builds the main window's Edit menu and owns its tray icon, routing menu and tray requests to the
 * frame's record commands, lock controller and the Options dialog. The constructor puts the menu
 * after the first menu-bar entry, fills it from the detail view's copy commands and the record
 * commands' select-all action, then adds Options on Ctrl+T. The menu item and the tray icon's
 * request both open the same modal dialog through ShowOptions.
 */
#include "gui/app/CViewCommands.h"

#include "core/app/CSession.h"
#include "gui/app/CLockController.h"
#include "gui/app/CMainFrame.h"
#include "gui/app/CRecordCommands.h"
#include "gui/app/CTrayIcon.h"
#include "gui/dialogs/COptionsDlg.h"
#include "gui/views/CCofferlyDesktopView.h"
#include "gui/views/CCopyCommandSet.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace cofferly {

CViewCommands::CViewCommands(CMainFrame& frame, CSession& session)
    : QObject(&frame), m_frame(frame), m_session(session),
      m_tray(new CTrayIcon(frame, session.Prefs())) {
    setObjectName(QStringLiteral("viewCommands"));
    auto* edit = new QMenu(QStringLiteral("&Edit"), &frame);
    edit->setObjectName(QStringLiteral("editMenu"));
    const QList<QAction*> menus = frame.menuBar()->actions();
    // After "&File".
    frame.menuBar()->insertMenu(menus.size() > 1 ? menus[1] : nullptr, edit);
    frame.View()->CopyCommands().AddToMenu(edit);
    edit->addSeparator();
    edit->addAction(frame.Records().SelectAllAction());
    edit->addSeparator();
    m_options = edit->addAction(QStringLiteral("Op&tions..."));
    m_options->setObjectName(QStringLiteral("optionsAction"));
    m_options->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    connect(m_options, &QAction::triggered, this, &CViewCommands::ShowOptions);
    // Hovering over the menu counts as activity and restarts the idle timer.
    connect(edit, &QMenu::hovered, &frame.Lock(), &CLockController::ResetIdleTimer);
    connect(m_tray, &CTrayIcon::OptionsRequested, this, &CViewCommands::ShowOptions);
    connect(m_tray, &CTrayIcon::AddRequested, &frame.Records(), &CRecordCommands::NewRecord);
}

void CViewCommands::ShowOptions() {
    COptionsDlg dialog(*m_frame.View(), m_session, &m_frame);
    // Only an accepted dialog restarts the idle timer; cancelling leaves it running as it was.
    if (dialog.exec() == QDialog::Accepted)
        m_frame.Lock().ResetIdleTimer();
}

} // namespace cofferly
