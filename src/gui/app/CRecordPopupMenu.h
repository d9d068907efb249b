#pragma once

#include <QMenu>

namespace cofferly {

class CCofferlyDesktopView;
class CRecordCommands;
class CSession;

// The record pop-up menu ("ListPopup"): "&Edit Item...", the "Type" and "Group" sub-menus
// (filled when the user may edit every selected record; groups without the add right greyed),
// "Customize &Fields...", "Delete", "Duplicate...", "E&xport/Email cvx", "Auto Fill",
// "&Print" and the attachment entry, greyed by the selection.
class CRecordPopupMenu : public QMenu {
    Q_OBJECT
public:
    // Position of the attachment entry among the menu's entries.
    static constexpr int kAttachmentPosition = 10;

    CRecordPopupMenu(CRecordCommands& commands, CSession& session, const CCofferlyDesktopView& view,
                     QWidget* parent = nullptr);

    QMenu* TypeMenu() const { return m_types; }
    QMenu* GroupMenu() const { return m_groups; }

private:
    QMenu* m_types = nullptr;
    QMenu* m_groups = nullptr;
};

} // namespace cofferly
