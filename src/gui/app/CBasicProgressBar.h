#pragma once

#include "core/app/BusyCaptions.h"

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;

namespace cofferly {

// The busy window: a small modal window with a moving bar and the caption of one operation,
// shown on the user-interface thread while the work runs on a worker. The user cannot close it
// (Escape and the close button do nothing); only the end of the work does.
class CBasicProgressBar : public QDialog {
    Q_OBJECT
public:
    explicit CBasicProgressBar(QWidget* parent = nullptr);

    // Sets the title and status text of a mode (0 to 8); other numbers are ignored. Callable
    // from any thread.
    void SetMode(int mode);
    void SetTitle(const QString& title);
    // Closes the window; callable from any thread.
    void Finish();

    // Shows the window for mode and runs work on a worker thread; returns once the work has
    // ended and the window is closed. The work must not touch widgets: it reaches the
    // user-interface thread through CUiDispatcher, whose calls this window's loop serves.
    static void Run(BusyMode mode, const std::function<void()>& work, QWidget* parent = nullptr);

    // The window of the running Run, null when none (tests).
    static CBasicProgressBar* Current();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void ApplyMode(int mode);

    QLabel* m_status;
    QProgressBar* m_bar;
    bool m_finished = false;
};

} // namespace cofferly
