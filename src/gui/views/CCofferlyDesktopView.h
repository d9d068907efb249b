#pragma once

#include "core/model/CUID.h"
#include "core/platform/LocaleInfo.h"
#include "core/view/CGroupBoxModel.h"
#include "core/view/CMainViewState.h"

#include <QWidget>

#include <vector>

class QAction;
class QComboBox;
class QItemSelection;
class QLineEdit;
class QSplitter;
class QToolBar;

namespace cofferly {

class CCofferlyDetailView;
class CRecord;
class CRecordListCtrl;
class CRecordListModel;
class CSession;

// The main window's view in list mode: the group box and the search box (placed in the
// frame's toolbar by the frame), a row of command buttons, the record list and the detail
// pane beside it.
//
// Threads: everything here runs on the GUI thread. Between ReleaseVault() and the next
// RefreshAll() nothing in the view reads the vault, the users or the custom icons, so a worker
// may replace them in that time.
class CCofferlyDesktopView : public QWidget {
    Q_OBJECT
public:
    // The session (its vault, preferences and custom icons) must outlive the view.
    explicit CCofferlyDesktopView(CSession& session, QWidget* parent = nullptr);
    ~CCofferlyDesktopView() override;

    // Shown in the view's top row until the frame moves them into its toolbar after
    // "Select Group:" (adding them to a toolbar takes them out of the view).
    QComboBox* GroupBox() const { return m_groupBox; }
    // Present with its cue text; it filters nothing yet.
    QLineEdit* SearchBox() const { return m_searchBox; }

    // Refills the group box and the list from the vault, sorts by the sort key and shows the
    // selection (the records selected before ReleaseVault when they are still there, else the
    // first row).
    void RefreshAll();
    // Before a worker takes the vault and on lock: the boxes and the list emptied, the pane
    // cleared; nothing reads the vault until RefreshAll().
    void ReleaseVault();

    void ToggleMask();
    bool IsUnmasked() const { return m_state.unmasked; }
    void ToggleDetails();
    bool IsDetailPaneShown() const { return m_state.showDetailPane; }

    // On close: SORTINFO, SHOWDETAILPANE, DETAILPANEWIDTH, CURRENTTYPE and CURRENTCATEGORY.
    void SaveViewState();

    // The single selected row's record; none when no row or several rows are selected.
    CRecord* GetSelectedRecord() const;
    CUID GetCurrentGroupID() const { return m_state.currentGroup; }
    CUID GetCurrentTypeID() const { return m_state.currentType; }
    std::uint32_t GetSortKey() const { return m_state.sortKey; }

    CRecordListCtrl* RecordList() const { return m_list; }
    CCofferlyDetailView* DetailPane() const { return m_pane; }

signals:
    void ReloadRequested();
    void EditGroupsRequested();
    void SelectionChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildButtonRow();
    void ApplyListFont();
    void FillGroupBox();
    void SelectGroupEntry();
    void ApplyColumns();
    void FillList();
    void SortList();
    // Selects the rows of the records with these server ids, else the first row.
    void SelectRecords(std::vector<CUID> recordIDs);
    void ShowSelection();
    void OnGroupChosen(int index);
    void OnHeaderClicked(int section);
    void OnSelectionChanged(const QItemSelection& selected);

    CSession& m_session;
    CMainViewState m_state;
    LocaleInfo m_locale;
    CGroupBoxModel m_groupEntries;
    bool m_vaultHeld = false;
    bool m_fillingGroupBox = false;
    bool m_paneWidthApplied = false;
    std::vector<CUID> m_selectionBeforeRelease;

    QComboBox* m_groupBox = nullptr;
    QLineEdit* m_searchBox = nullptr;
    QToolBar* m_buttons = nullptr;
    QAction* m_detailsAction = nullptr;
    QAction* m_maskAction = nullptr;
    QAction* m_reloadAction = nullptr;
    QSplitter* m_splitter = nullptr;
    CRecordListCtrl* m_list = nullptr;
    CRecordListModel* m_model = nullptr;
    CCofferlyDetailView* m_pane = nullptr;
};

} // namespace cofferly
