/*
 * Gives the exchange engines message boxes and an import password dialog. The dialog runs on the
 * window thread whichever thread asks, and it is kept between asks until EndPasswordPrompt.
 */
#include "gui/app/CQtExchangeUi.h"

#include "gui/dialogs/CGetImportPasswordDlg.h"
#include "gui/platform/CQtPrompt.h"
#include "gui/platform/CUiDispatcher.h"

namespace cofferly {

CQtExchangeUi::CQtExchangeUi(QWidget* window) : m_window(window) {}

CQtExchangeUi::~CQtExchangeUi() = default;

void CQtExchangeUi::ShowMessage(const std::string& text, MessageIcon icon) {
    AppPrompt().ShowMessage(text, icon);
}

bool CQtExchangeUi::AskImportPassword(std::string& password) {
    bool accepted = false;
    // Because the dialog is kept, a retry reopens it with the wrong password selected; password is
    // written only when the dialog is accepted.
    CUiDispatcher::Instance().RunAndWait([&] {
        if (m_password)
            m_password->SelectForRetry();
        else
            m_password = std::make_unique<CGetImportPasswordDlg>(m_window);
        accepted = m_password->exec() == QDialog::Accepted;
        if (accepted)
            password = m_password->Password();
    });
    return accepted;
}

void CQtExchangeUi::EndPasswordPrompt() {
    m_password.reset();
}

} // namespace cofferly
