/*
 * A modal busy window with a moving bar, driven from a worker thread. Run shows the window and
 * starts the work once the dialog's event loop runs. When the work ends, the worker calls Finish,
 * which marks the window finished and closes it on the window's own thread. SetMode, SetTitle and
 * Finish post their changes through QMetaObject::invokeMethod, so other threads never touch
 * widgets directly. A file-level pointer names the innermost running window, and nested Runs
 * restore the outer one.
 */
#include "gui/app/CBasicProgressBar.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QVBoxLayout>

#include <thread>

namespace cofferly {

namespace {

// Set only by Run for as long as its window exists; each Run puts back the value it found.
CBasicProgressBar* g_current = nullptr;

} // namespace

CBasicProgressBar::CBasicProgressBar(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_status(new QLabel(this)), m_bar(new QProgressBar(this)) {
    setObjectName("busyWindow");
    setWindowTitle("Progress bar");
    setModal(true);
    m_status->setObjectName("busyStatus");
    // A range of 0..0 is Qt's moving (marquee) bar.
    m_bar->setRange(0, 0);
    m_bar->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addWidget(m_bar);
    setMinimumWidth(320);
}

void CBasicProgressBar::SetMode(int mode) {
    // invokeMethod with this as context runs the lambda on the window's thread: queued when called
    // from a worker, direct when called from that thread.
    QMetaObject::invokeMethod(this, [this, mode] { ApplyMode(mode); });
}

void CBasicProgressBar::SetTitle(const QString& title) {
    QMetaObject::invokeMethod(this, [this, title] { setWindowTitle(title); });
}

void CBasicProgressBar::Finish() {
    QMetaObject::invokeMethod(this, [this] {
        // Set before done() so that the closeEvent and reject overrides let the close through.
        m_finished = true;
        // The range leaves marquee mode and shows a full bar for the moment before the window
        // closes.
        m_bar->setRange(0, 100);
        m_bar->setValue(100);
        done(QDialog::Accepted);
    });
}

void CBasicProgressBar::ApplyMode(int mode) {
    // BusyCaptionFor gives nothing for an unknown mode; the title and status then stay as they
    // were.
    const std::optional<BusyCaption> caption = BusyCaptionFor(mode);
    if (!caption)
        return;
    setWindowTitle(QString::fromUtf8(caption->title));
    m_status->setText(QString::fromUtf8(caption->status));
}

void CBasicProgressBar::Run(BusyMode mode, const std::function<void()>& work, QWidget* parent) {
    // The window lives on this stack frame, and the lambdas below capture it by reference. exec()
    // returns only after Finish, so the window outlives every queued call.
    CBasicProgressBar window(parent);
    window.ApplyMode(static_cast<int>(mode));
    CBasicProgressBar* const previous = g_current;
    g_current = &window;
    // The worker starts only once the window's loop runs, so its first dispatched call finds
    // the window shown.
    std::thread worker;
    QMetaObject::invokeMethod(
        &window,
        [&] {
            // The worker's last action is Finish, so the dialog closes only after the work has
            // returned, even when the work's result is empty.
            worker = std::thread([&] {
                work();
                window.Finish();
            });
        },
        Qt::QueuedConnection);
    window.exec();
    // exec() returned because of Finish, so the worker is at its end; join waits for the thread to
    // exit before worker and window are destroyed.
    worker.join();
    g_current = previous;
}

CBasicProgressBar* CBasicProgressBar::Current() {
    return g_current;
}

void CBasicProgressBar::keyPressEvent(QKeyEvent* event) {
    // Escape is consumed; passed on, QDialog would call reject and try to close the window.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CBasicProgressBar::closeEvent(QCloseEvent* event) {
    // The title-bar close is ignored until Finish has run.
    if (m_finished)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

// Blocks every reject path until Finish, for example a reject slot connected elsewhere.
void CBasicProgressBar::reject() {
    if (m_finished)
        QDialog::reject();
}

} // namespace cofferly
