#pragma once

#include "core/exchange/ExchangeUi.h"

#include <memory>

class QWidget;

namespace cofferly {

class CGetImportPasswordDlg;

// The exchange engines' message boxes and import password prompt, on the window thread
// whatever thread asks. The progress calls do nothing: the exchange commands keep the busy
// window up around the whole worker.
class CQtExchangeUi : public IExchangeUi {
public:
    explicit CQtExchangeUi(QWidget* window);
    ~CQtExchangeUi() override;

    void ShowMessage(const std::string& text, MessageIcon icon) override;
    // The first ask of an import opens the password dialog; asks after a wrong password open the
    // same dialog again with its text selected.
    bool AskImportPassword(std::string& password) override;
    void StartProgress() override {}
    void ShowProgress() override {}
    void FinishProgress() override {}

    // Forgets the password dialog of the import that has been started or abandoned.
    void EndPasswordPrompt();

private:
    QWidget* m_window;
    std::unique_ptr<CGetImportPasswordDlg> m_password;
};

} // namespace cofferly
