#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QAction;
class QMainWindow;
class QMenu;
class QSystemTrayIcon;

namespace cofferly {

class CAppPrefMgr;

// The notification-area icon of a window minimised to the tray. Minimising the window while
// MINIMISETOSYSTRAY is 1 (and a tray exists) hides it and shows the icon; the menu offers
// "Open", "Add", "Preference" and "Exit Cofferly"; a double click shows the window and removes
// the icon, as do maximising, restoring or closing the window.
class CTrayIcon : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kTip = "Cofferly: Teams Edition";

    CTrayIcon(QMainWindow& window, std::shared_ptr<CAppPrefMgr> prefs);
    ~CTrayIcon() override;

    // Whether the desktop has a notification area; tests may answer for it.
    static bool IsAvailable();
    static void SetAvailabilityCheck(std::function<bool()> check);

    bool IsShown() const;
    QMenu* Menu() const { return m_menu.get(); }
    // Shows the window; the icon stays ("Open").
    void Open();

signals:
    void AddRequested();
    void OptionsRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Hide();

    QMainWindow& m_window;
    std::shared_ptr<CAppPrefMgr> m_prefs;
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon* m_icon;
    // "Open" shows the window but leaves the icon.
    bool m_opening = false;
};

} // namespace cofferly
