/*
 * Locks the vault after a period without input or on command, then asks for the password again. An
 * application-wide event filter restarts a single-shot idle timer on key presses, mouse moves and
 * left clicks. When the timer fires, or the Lock command runs, Lock closes the dialogs chosen by
 * IsClosedByLock, marks the database locked, drops the view's and the session's vault, and shows
 * the unlock dialog. m_promptShowing keeps the timer unarmed and stops Lock from running again
 * while that dialog is open.
 */
#include "gui/app/CLockController.h"

#include "core/app/CSession.h"
#include "core/app/LockRules.h"
#include "core/model/CUserItem.h"
#include "core/prefs/CAppPrefMgr.h"
#include "gui/app/CBasicProgressBar.h"
#include "gui/app/CMainFrame.h"
#include "gui/dialogs/CGetPasswordDlg.h"
#include "gui/platform/CQtPrompt.h"
#include "gui/platform/ExitAtOnce.h"
#include "gui/views/CCofferlyDesktopView.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPointer>

namespace cofferly {

CLockController::CLockController(CMainFrame& frame, CSession& session)
    : QObject(&frame), m_frame(frame), m_session(session) {
    // Single-shot, so each input restarts the countdown and the timer fires at most once per quiet
    // period.
    m_idleTimer.setSingleShot(true);
    connect(&m_idleTimer, &QTimer::timeout, this, &CLockController::Lock);
    // Installed on the application, so input in any window counts as activity.
    qApp->installEventFilter(this);
}

CLockController::~CLockController() {
    qApp->removeEventFilter(this);
}

bool CLockController::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseMove:
        ResetIdleTimer();
        break;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            ResetIdleTimer();
        break;
    default:
        break;
    }
    // The base result is passed on, so the filter only observes and events still reach their
    // targets.
    return QObject::eventFilter(watched, event);
}

void CLockController::ResetIdleTimer() {
    m_idleTimer.stop();
    // While a worker has the session, its user is not read; the timer is re-armed after it.
    if (m_promptShowing || m_frame.IsBusy() || !m_session.Prefs() ||
        m_session.Prefs()->GetAutoLock() == 0)
        return;
    const CUserItem* user = m_session.CurrentUser();
    if (user == nullptr || !user->HasPassword())
        return;
    // A sleep setting of 0 or less is raised to 1 minute. For example, 5 minutes gives an interval
    // of 5 * m_minuteMs.
    m_idleTimer.start(std::max(1, m_session.Prefs()->GetSleepMinutes()) * m_minuteMs);
}

void CLockController::LockCommand() {
    const CUserItem* user = m_session.CurrentUser();
    if (user == nullptr || !user->HasPassword()) {
        AppPrompt().ShowMessage(kNeedPasswordMessage, MessageIcon::Exclamation);
        return;
    }
    Lock();
}

void CLockController::Lock() {
    if (m_promptShowing || m_frame.IsBusy())
        return;
    // A worker behind the busy window (a deletion, an import, an export) uses the vault a lock
    // would free: the lock waits until it is done.
    if (CBasicProgressBar::Current() != nullptr) {
        // Retries every kBusyRetryMs until the busy window is gone.
        m_idleTimer.start(kBusyRetryMs);
        return;
    }
    m_idleTimer.stop();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog != nullptr && dialog->isVisible() &&
            IsClosedByLock(dialog->windowTitle().toStdString()))
            dialog->reject();
    }
    // Set before anything is released, so input during the unlock prompt does not arm the timer.
    m_promptShowing = true;
    m_session.Database().SetLocked();
    // The view lets go of the vault before the session clears it, so the view never points into a
    // freed vault.
    m_frame.View()->ReleaseVault();
    m_session.ClearVault();

    CGetPasswordDlg unlock(m_session, &m_frame);
    if (unlock.exec() != QDialog::Accepted) {
        // Any result other than Accepted ends the process with code 1, so a locked session is
        // never left running.
        ExitAtOnce(1);
        return;
    }
    // The timer is not started again here; the next input re-arms it through ResetIdleTimer.
    m_promptShowing = false;
    m_session.Database().ClearLocked();
    m_frame.ReloadVault();
}

} // namespace cofferly
