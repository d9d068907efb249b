#pragma once

#include "core/exchange/ExchangeUi.h"

#include <vector>

namespace cofferly {

class CCofferlyDesktopView;
class CRecord;
class CSession;

// The main view as the exchange engines reach it. Every call is carried over to the window
// thread and returns when it is done there. From ImportStarting on the view holds nothing of
// the vault; the imported records are kept for the exchange commands, which show them once the
// worker has ended.
class CQtExchangeView : public IExchangeView {
public:
    CQtExchangeView(CCofferlyDesktopView& view, CSession& session);

    CUID GetCurrentGroupID() const override;
    void ImportStarting() override;
    void AddImportedRecords(const std::vector<CRecord*>& records) override;
    void ClearRecordList() override;
    std::vector<CRecord*> GetScopeRecords(ExportScope scope) override;

    // Window thread only. True once an import worker has taken the vault since the last
    // TakeImport; the records imported since then.
    bool VaultReleased() const { return m_released; }
    std::vector<CRecord*> TakeImported();

    // Refills the view after the import worker ended and, in list mode, selects the rows of the
    // imported records (the first one focused and scrolled to).
    void ShowImported(const std::vector<CRecord*>& records);

private:
    std::vector<CRecord*> CollectScope(ExportScope scope) const;
    std::vector<CRecord*> ShownRecords() const;

    CCofferlyDesktopView& m_view;
    CSession& m_session;
    bool m_released = false;
    std::vector<CRecord*> m_imported;
};

} // namespace cofferly
