/*
 * Ties a main window to a notification-area icon and its menu. The icon object is a child of this
 * one, and this one is a child of the window. The menu has no Qt parent and is owned through a
 * unique_ptr. An event filter on the window watches state changes: when the window is minimised
 * with the preference at 1 and a tray available, the icon is shown and the window hidden. Any
 * other state change removes the icon unless Open is under way.
 */
#include "gui/app/CTrayIcon.h"

#include "core/prefs/CAppPrefMgr.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindowStateChangeEvent>

namespace cofferly {

namespace {

// A function-local static shared by every instance, so SetAvailabilityCheck affects them all. When
// it is empty, the platform's own check decides.
std::function<bool()>& AvailabilityCheck() {
    static std::function<bool()> check;
    return check;
}

} // namespace

CTrayIcon::CTrayIcon(QMainWindow& window, std::shared_ptr<CAppPrefMgr> prefs)
    : QObject(&window), m_window(window), m_prefs(std::move(prefs)),
      m_menu(std::make_unique<QMenu>()), m_icon(new QSystemTrayIcon(this)) {
    setObjectName(QStringLiteral("trayIcon"));
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    QAction* open = m_menu->addAction(QStringLiteral("Open"));
    open->setObjectName(QStringLiteral("trayOpenAction"));
    connect(open, &QAction::triggered, this, &CTrayIcon::Open);
    QAction* add = m_menu->addAction(QStringLiteral("Add"));
    add->setObjectName(QStringLiteral("trayAddAction"));
    connect(add, &QAction::triggered, this, &CTrayIcon::AddRequested);
    QAction* options = m_menu->addAction(QStringLiteral("Preference"));
    options->setObjectName(QStringLiteral("trayPreferenceAction"));
    connect(options, &QAction::triggered, this, &CTrayIcon::OptionsRequested);
    QAction* exit = m_menu->addAction(QStringLiteral("Exit Cofferly"));
    exit->setObjectName(QStringLiteral("trayExitAction"));
    // Exit shows the window before closing it, so the close goes through a visible window.
    connect(exit, &QAction::triggered, &m_window, [this] {
        Open();
        m_window.close();
    });

    m_icon->setIcon(QApplication::windowIcon());
    m_icon->setToolTip(QString::fromLatin1(kTip));
    m_icon->setContextMenu(m_menu.get());
    connect(m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // A double click restores the window and then removes the icon itself, since Open
                // leaves the icon in place.
                if (reason == QSystemTrayIcon::DoubleClick) {
                    Open();
                    Hide();
                } else if (reason == QSystemTrayIcon::Trigger) {
                    // A single click opens the same menu at the cursor.
                    m_menu->popup(QCursor::pos());
                }
            });
    m_window.installEventFilter(this);
}

CTrayIcon::~CTrayIcon() = default;

bool CTrayIcon::IsAvailable() {
    return AvailabilityCheck() ? AvailabilityCheck()() : QSystemTrayIcon::isSystemTrayAvailable();
}

void CTrayIcon::SetAvailabilityCheck(std::function<bool()> check) {
    AvailabilityCheck() = std::move(check);
}

bool CTrayIcon::IsShown() const {
    return m_icon->isVisible();
}

void CTrayIcon::Open() {
    // showNormal sends a state change while m_opening is true, so the filter keeps the icon. The
    // old value is restored rather than cleared, which lets a nested Open keep the flag.
    const bool wasOpening = m_opening;
    m_opening = true;
    m_window.showNormal();
    m_opening = wasOpening;
    m_window.raise();
    m_window.activateWindow();
}

void CTrayIcon::Hide() {
    m_icon->hide();
}

bool CTrayIcon::eventFilter(QObject* watched, QEvent* event) {
    // Only the window's state changes are handled. Every event is still passed to the base class,
    // so nothing is consumed.
    if (watched != &m_window || event->type() != QEvent::WindowStateChange)
        return QObject::eventFilter(watched, event);
    if (m_window.isMinimized()) {
        // The preference must be exactly 1, and without a preference manager the window never goes
        // to the tray.
        if (m_prefs && m_prefs->GetMinimiseToSysTray() == 1 && IsAvailable()) {
            m_icon->show();
            // Hiding inside the state change would be undone by the window system's own
            // handling of the minimise; the window goes once that is over.
            QTimer::singleShot(0, &m_window, [this] { m_window.hide(); });
        }
    } else if (!m_opening) {
        Hide();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace cofferly
