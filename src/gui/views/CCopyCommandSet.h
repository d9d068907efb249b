#pragma once

#include <QObject>

#include <vector>

class QAction;
class QMenu;
class QPoint;

namespace cofferly {

class CCofferlyDesktopView;

// The detail pane's copy commands as actions with their shortcuts (Copy Group Ctrl+B, the ten
// fields Ctrl+1 .. Ctrl+9 and Ctrl+0, Copy Note Ctrl+O) and "Clear Clipboard". Their texts and
// enabled states follow the selected record whenever a menu holding them opens.
class CCopyCommandSet : public QObject {
    Q_OBJECT
public:
    explicit CCopyCommandSet(CCofferlyDesktopView& view);

    // Adds the commands to the menu (the window's "&Edit" menu) and keeps them current.
    void AddToMenu(QMenu* menu);
    // Texts and enabled states for the selected record now.
    void Update();
    // The pane's own menu: one copy entry per non-empty field, in field order.
    void ShowPaneMenu(const QPoint& globalPosition);
    // 0 Copy Group, 1..10 the fields, 11 Copy Note.
    QAction* CopyAction(int index) const { return m_copyActions[static_cast<std::size_t>(index)]; }
    QAction* ClearAction() const { return m_clearAction; }

private:
    void Copy(int index);

    CCofferlyDesktopView& m_view;
    std::vector<QAction*> m_copyActions;
    QAction* m_clearAction = nullptr;
};

} // namespace cofferly
