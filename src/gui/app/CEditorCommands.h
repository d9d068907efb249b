#pragma once

#include <QObject>

class QWidget;

namespace cofferly {

class CCofferlyDesktopView;
class CSession;

// The main window's commands that maintain types and groups and the user's own password:
// Edit Types, Edit Groups, New Type and Reset Password.
class CEditorCommands : public QObject {
    Q_OBJECT
public:
    // view may be null (no view to refresh); window parents the dialogs.
    CEditorCommands(CSession& session, CCofferlyDesktopView* view, QWidget* window);

    void EditTypes();
    void EditGroups();
    void NewType();
    void ResetPassword();

private:
    void RunItemsEditor(int kind, bool newOnly);
    void RefreshView();

    CSession& m_session;
    CCofferlyDesktopView* m_view;
    QWidget* m_window;
};

} // namespace cofferly
