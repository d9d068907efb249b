/*
 * Runs the type and group editor and the password dialogs for the main window. Each command first
 * needs a signed-in user. After the editor, the view lets go of the vault's records and reads the
 * lists again, because types, groups and records may have changed under it.
 */
#include "gui/app/CEditorCommands.h"

#include "core/app/CSession.h"
#include "core/model/CBaseItem.h"
#include "core/model/CUserItem.h"
#include "core/model/Permissions.h"
#include "gui/dialogs/CEditItemsDlg.h"
#include "gui/dialogs/CSetPasswordDlg.h"
#include "gui/platform/CQtPrompt.h"
#include "gui/views/CCofferlyDesktopView.h"

namespace cofferly {

CEditorCommands::CEditorCommands(CSession& session, CCofferlyDesktopView* view, QWidget* window)
    : QObject(window), m_session(session), m_view(view), m_window(window) {
    // Without a view, the view's requests are not connected and nothing is refreshed.
    if (m_view != nullptr) {
        connect(m_view, &CCofferlyDesktopView::EditGroupsRequested, this,
                &CEditorCommands::EditGroups);
        connect(m_view, &CCofferlyDesktopView::NewTypeRequested, this, &CEditorCommands::NewType);
    }
}

void CEditorCommands::EditTypes() {
    RunItemsEditor(kKindType, false);
}

void CEditorCommands::EditGroups() {
    RunItemsEditor(kKindGroup, false);
}

void CEditorCommands::NewType() {
    RunItemsEditor(kKindType, true);
}

void CEditorCommands::RunItemsEditor(int kind, bool newOnly) {
    // Without a signed-in user, none of these commands does anything.
    if (m_session.CurrentUser() == nullptr)
        return;
    CEditItemsDlg editor(m_session, kind, m_window);
    // The hooks let the editor release the view's record pointers before it changes the lists, and
    // refresh the view afterwards.
    if (m_view != nullptr)
        editor.SetViewHooks([this] { m_view->ReleaseVault(); }, [this] { m_view->RefreshAll(); });
    // New Type calls the editor's OnNew step directly instead of showing the whole editor.
    if (newOnly)
        editor.OnNew();
    else
        editor.exec();
    // Refreshes after both paths, even when the editor changed nothing.
    RefreshView();
}

void CEditorCommands::RefreshView() {
    if (m_view == nullptr)
        return;
    // Types, groups and records may have changed under the view's lists.
    m_view->ReleaseVault();
    m_view->RefreshAll();
}

void CEditorCommands::ResetPassword() {
    const CUserItem* user = m_session.CurrentUser();
    if (user == nullptr)
        return;
    // A refused gate shows its message and stops before any dialog.
    const GateResult gate = CheckGate(Gate::ChangePassword, *user);
    if (!gate.allowed) {
        AppPrompt().ShowMessage(std::string(gate.message), MessageIcon::Exclamation);
        return;
    }
    // A user with a password gets the dialog that asks for the old one; a user without one gets
    // the dialog that skips it.
    if (user->HasPassword()) {
        CSetPasswordDlg dialog(m_session, m_window);
        dialog.exec();
    } else {
        CSetPasswordNoOldDlg dialog(m_session, m_window);
        dialog.exec();
    }
}

} // namespace cofferly
