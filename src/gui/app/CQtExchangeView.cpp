/*
 * Lets exchange workers read and change the main view through the window thread, with each engine
 * call wrapped in RunAndWait. ImportStarting releases the vault once per import, and m_imported
 * collects the records. The exchange commands then take those records with TakeImported and pass
 * them to ShowImported. Export scopes are read from whatever mode the view is in.
 */
#include "gui/app/CQtExchangeView.h"

#include "core/app/CSession.h"
#include "core/model/CDatabaseObj.h"
#include "core/model/CRecord.h"
#include "core/model/CTypeItem.h"
#include "core/platform/TextCodec.h"
#include "core/prefs/CAppPrefMgr.h"
#include "core/search/CSearchFilter.h"
#include "core/view/CMainViewState.h"
#include "core/view/CPanelContent.h"
#include "gui/platform/CUiDispatcher.h"
#include "gui/views/CCofferlyDesktopView.h"
#include "gui/views/CRecordListCtrl.h"
#include "gui/views/CRecordListModel.h"
#include "gui/views/CRecordTreeModel.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTreeView>

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace cofferly {

CQtExchangeView::CQtExchangeView(CCofferlyDesktopView& view, CSession& session)
    : m_view(view), m_session(session) {}

CUID CQtExchangeView::GetCurrentGroupID() const {
    CUID group;
    CUiDispatcher::Instance().RunAndWait([&] { group = m_view.GetCurrentGroupID(); });
    return group;
}

void CQtExchangeView::ImportStarting() {
    // The flag makes the release happen once per import, however often the engine calls this;
    // TakeImported clears it for the next import.
    CUiDispatcher::Instance().RunAndWait([this] {
        if (!m_released)
            m_view.ReleaseVault();
        m_released = true;
    });
}

void CQtExchangeView::AddImportedRecords(const std::vector<CRecord*>& records) {
    // The list is only touched on the window thread, which is also where TakeImported reads it.
    CUiDispatcher::Instance().RunAndWait(
        [&] { m_imported.insert(m_imported.end(), records.begin(), records.end()); });
}

void CQtExchangeView::ClearRecordList() {
    // The view let go of the vault when the worker started; there is nothing left to empty.
    ImportStarting();
}

std::vector<CRecord*> CQtExchangeView::GetScopeRecords(ExportScope scope) {
    std::vector<CRecord*> records;
    CUiDispatcher::Instance().RunAndWait([&] { records = CollectScope(scope); });
    return records;
}

std::vector<CRecord*> CQtExchangeView::TakeImported() {
    // Clears the flag and leaves m_imported empty, so the next import starts from nothing.
    m_released = false;
    return std::exchange(m_imported, {});
}

void CQtExchangeView::ShowImported(const std::vector<CRecord*>& records) {
    m_view.RefreshAll();
    // Only list mode gets the imported rows selected; other modes and an empty import stop after
    // the refill.
    if (m_view.Mode() != CMainViewState::kList || records.empty())
        return;
    CRecordListCtrl* list = m_view.RecordList();
    const CRecordListModel* model = list->Model();
    // One pass over the rows with a set: looking each record up by row would be quadratic, and
    // a run of neighbouring rows becomes one range so the selection stays small.
    const std::unordered_set<const CRecord*> imported(records.begin(), records.end());
    const int rows = model->rowCount();
    const int lastColumn = model->columnCount() - 1;
    QItemSelection selection;
    int first = -1;
    // With imported records on rows 2, 3, 4 and 7, the loop adds the ranges 2–4 and 7–7 across all
    // columns, and first becomes 2.
    for (int row = 0; row < rows; ++row) {
        if (imported.count(model->RecordAt(row)) == 0)
            continue;
        int end = row;
        while (end + 1 < rows && imported.count(model->RecordAt(end + 1)) != 0)
            ++end;
        selection.select(model->index(row, 0), model->index(end, lastColumn));
        if (first < 0)
            first = row;
        // Jumps to the end of the range, and the loop's increment then moves past it.
        row = end;
    }
    if (first < 0)
        return;
    list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the current row without changing the selection just made.
    list->selectionModel()->setCurrentIndex(model->index(first, 0), QItemSelectionModel::NoUpdate);
    list->scrollTo(model->index(first, 0));
}

std::vector<CRecord*> CQtExchangeView::CollectScope(ExportScope scope) const {
    if (scope == ExportScope::CurrentView)
        return ShownRecords();
    // Scopes other than CurrentView and Selected give no records.
    if (scope != ExportScope::Selected)
        return {};
    // Outside list mode, only the single selected record counts.
    if (m_view.Mode() != CMainViewState::kList) {
        CRecord* record = m_view.GetSelectedRecord();
        return record != nullptr ? std::vector<CRecord*>{record} : std::vector<CRecord*>{};
    }
    const CRecordListCtrl* list = m_view.RecordList();
    std::vector<int> rows;
    for (const QModelIndex& index : list->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // Sorting puts the records in row order rather than in the order selectedRows returns them.
    std::sort(rows.begin(), rows.end());
    std::vector<CRecord*> records;
    for (const int row : rows) {
        if (CRecord* record = list->Model()->RecordAt(row))
            records.push_back(record);
    }
    return records;
}

std::vector<CRecord*> CQtExchangeView::ShownRecords() const {
    std::vector<CRecord*> records;
    switch (m_view.Mode()) {
    case CMainViewState::kList: {
        const CRecordListModel* model = m_view.RecordList()->Model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (CRecord* record = model->RecordAt(row))
                records.push_back(record);
        }
        break;
    }
    case CMainViewState::kTree: {
        const auto* model = qobject_cast<const CRecordTreeModel*>(m_view.Tree()->model());
        if (model == nullptr)
            break;
        // Only the records under each top-level branch are taken; the branch rows themselves are
        // never looked up.
        for (int top = 0; top < model->rowCount(); ++top) {
            const QModelIndex branch = model->index(top, 0);
            for (int row = 0; row < model->rowCount(branch); ++row) {
                if (CRecord* record = model->RecordAt(model->index(row, 0, branch)))
                    records.push_back(record);
            }
        }
        break;
    }
    default: {
        // The panel shows one type at a time; its view is every type row's records in turn,
        // each as the panel lists them when that row is chosen.
        const CDatabaseObj& database = m_session.Database();
        // The panel's search is rebuilt from the preferences' case and whole-word options, the
        // view's column mask and the search box text converted to CP-1252. It runs over every type
        // in the current group.
        SearchOptions options;
        if (const std::shared_ptr<CAppPrefMgr>& prefs = m_session.Prefs())
            options =
                SearchOptionsFromPreferences(prefs->GetCaseSensitiveSearch(),
                                             prefs->GetWholeWordSearch(), prefs->GetSearchColumn());
        options.columnMask = m_view.SearchColumns();
        const CSearchFilter filter(Utf8ToCp1252(m_view.SearchBox()->text().toStdString()), options);
        std::vector<CRecord*> passing;
        filter.Collect(database.GetRecords(), CUID::Wildcard(), m_view.GetCurrentGroupID(),
                       passing);
        // Rows without a type, and records whose type has no row, add nothing. Each row scans all
        // passing records, so the work grows with rows times records.
        for (const CPanelContent::TypeRow& row :
             CPanelContent::TypeRows(database.GetTypes(), passing)) {
            for (CRecord* record : passing) {
                if (row.type != nullptr && record->GetTypeID() == row.type->GetID())
                    records.push_back(record);
            }
        }
        break;
    }
    }
    return records;
}

} // namespace cofferly
