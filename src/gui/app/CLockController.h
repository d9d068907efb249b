#pragma once

#include <QObject>
#include <QTimer>

namespace cofferly {

class CMainFrame;
class CSession;

// Locks the main window on command or after a time without input: open vault dialogs are
// closed, the displays emptied and the decrypted vault dropped until the user types the
// password again in the unlock dialog; "Quit" there ends the program at once.
//
// The idle timer runs only with auto-lock on and a password typed at sign-in; key presses,
// mouse moves, left clicks and menu use anywhere in the application restart it.
class CLockController : public QObject {
    Q_OBJECT
public:
    static constexpr int kMinuteMs = 60000;
    // How soon a lock that found a worker running tries again.
    static constexpr int kBusyRetryMs = 1000;

    CLockController(CMainFrame& frame, CSession& session);
    ~CLockController() override;

    // The Lock command: refuses without a password, else locks.
    void LockCommand();
    // Locks and runs the unlock dialog; returns after the unlock and the reload.
    void Lock();
    void ResetIdleTimer();

    bool IsLocked() const { return m_promptShowing; }
    bool IsIdleTimerArmed() const { return m_idleTimer.isActive(); }
    // The length of one idle minute (tests shorten it).
    void SetMinuteLength(int milliseconds) { m_minuteMs = milliseconds; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CMainFrame& m_frame;
    CSession& m_session;
    QTimer m_idleTimer;
    bool m_promptShowing = false;
    int m_minuteMs = kMinuteMs;
};

} // namespace cofferly
