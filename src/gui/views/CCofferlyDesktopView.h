#pragma once

#include "core/model/CUID.h"
#include "core/platform/LocaleInfo.h"
#include "core/search/CSearchFilter.h"
#include "core/view/CGroupBoxModel.h"
#include "core/view/CMainViewState.h"

#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QItemSelection;
class QLineEdit;
class QSplitter;
class QStackedWidget;
class QToolBar;
class QTreeView;

namespace cofferly {

class CClipboardKeeper;
class CCofferlyDetailView;
class CCopyCommandSet;
class CPanelViewCtrl;
class CRecord;
class CRecordIcons;
class CRecordTreeModel;
class CViewedWorker;
class CRecordListCtrl;
class CRecordListModel;
class CSession;

// The main window's view: the group box and the search box (placed in the frame's toolbar by
// the frame), a row of command buttons, the records in panel, list or tree mode and the detail
// pane beside them.
//
// Threads: everything here runs on the GUI thread. Between ReleaseVault() and the next
// RefreshAll() nothing in the view reads the vault, the users or the custom icons, so a worker
// may replace them in that time.
class CCofferlyDesktopView : public QWidget {
    Q_OBJECT
public:
    // The session (its vault, preferences and custom icons) must outlive the view.
    explicit CCofferlyDesktopView(CSession& session, QWidget* parent = nullptr);
    // Waits for the viewed workers; clears the clipboard when CLEARCLIPBOARDONEXIT is 1.
    ~CCofferlyDesktopView() override;

    // Shown in the view's top row until the frame moves them into its toolbar after
    // "Select Group:" (adding them to a toolbar takes them out of the view).
    QComboBox* GroupBox() const { return m_groupBox; }
    // Every change of its text filters the current mode again.
    QLineEdit* SearchBox() const { return m_searchBox; }

    // Leaves the current mode for mode (CMainViewState::Mode): empties the search box, fills
    // the new mode's controls, stores LASTVIEW and selects the first row.
    void SwitchMode(int mode);
    int Mode() const { return m_state.mode; }
    // Bit i searches field i + 1 (kSearchAllFields or kSearchFirstField); filters again.
    void SetSearchColumns(std::uint32_t columnMask);
    std::uint32_t SearchColumns() const { return m_search.columnMask; }
    // The font and row colour of the record list, the panel lists and the tree.
    void SetListFont(const QFont& font);
    QFont ListFont() const;
    void SetRowColor(std::uint32_t stored);
    // Rebuilds the record list's columns from the current view's column set.
    void ApplyColumns();
    CClipboardKeeper& Clipboard() const { return *m_clipboard; }
    CCopyCommandSet& CopyCommands() const { return *m_copyCommands; }
    CSession& Session() const { return m_session; }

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
    // What the record commands act on: in list mode every selected row in row order, in the
    // other modes the selected record.
    std::vector<CRecord*> SelectedRecords() const;
    // Shows the selected record in the pane (or clears it) and tells the buttons.
    void ShowSelection();

    // After the record editor stored a new record: in list mode its row goes in at its sorted
    // place when the current type lets it show (then selected, focused and scrolled to when
    // select is set); the group box counts again; the smart lists learn of it.
    void AddRecordToView(CRecord& record, bool select);
    // After the record editor stored an existing record: its row redrawn and scrolled to, the
    // pane and the group box again; the smart lists learn of it.
    void UpdateRecordInView(CRecord& record);
    // Refills the group box and the current mode's records (list mode: the group and type
    // filters without the search), selecting select when it shows; list mode keeps the rows
    // that were selected.
    void RebuildRecords(const CRecord* select);
    // Empties the search box and fills the current mode again, selecting select when it shows.
    void ClearSearch(const CRecord* select);
    // Sorts the record list by a new sort key.
    void SetSortKey(std::uint32_t sortKey);
    // Selects every row of the record list (list mode).
    void SelectAllRows();
    // Scrolls the current mode's records by pages (negative: up) when there are any.
    void ScrollRecordList(int pages);
    // Around the delete worker: the displays let go of the vault (the rows shown are
    // remembered), then show what is left, the deleted records taken out.
    void ReleaseForDeletion();
    void ShowAfterDeletion();
    CUID GetCurrentGroupID() const { return m_state.currentGroup; }
    CUID GetCurrentTypeID() const { return m_state.currentType; }
    // The type the record commands start from: list mode the current type, tree mode the
    // selected item's type, panel mode the selected type row's; the null id for none.
    CUID CommandTypeID() const;
    std::uint32_t GetSortKey() const { return m_state.sortKey; }

    CRecordListCtrl* RecordList() const { return m_list; }
    CPanelViewCtrl* Panel() const { return m_panel; }
    QTreeView* Tree() const { return m_tree; }
    CCofferlyDetailView* DetailPane() const { return m_pane; }
    // Waits for the viewed workers still reporting (tests read the smart lists after them).
    void WaitForViewedWorkers();

signals:
    void ReloadRequested();
    void EditGroupsRequested();
    void NewTypeRequested();
    void EditRecordRequested();
    void SelectionChanged();
    // The record pop-up menu was asked for over a record (tree and panel mode, which select it
    // first) or anywhere over the record list (list mode).
    void PopupMenuRequested(const QPoint& globalPosition);
    // Panel mode: a record row was dropped on the row of type.
    void RecordDroppedOnType(CRecord* record, const CUID& type);
    // Files dragged from the file manager were dropped on the view, in the order given.
    void FilesDropped(const QStringList& paths);

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildButtonRow();
    void ApplyListFont();
    void FillGroupBox();
    void SelectGroupEntry();
    // The current mode's controls filled again with the search applied (list mode too).
    void Refilter();
    // The current mode's controls filled; list mode without the search.
    void FillMode(const CRecord* select);
    void FillPanel(const CRecord* select);
    void FillPanelOfType(const CUID& type, const CRecord* select);
    void ConnectRecordControls();
    // passing: the records that passed the group and the search, when the caller has them.
    void FillPanelRecords(const CRecord* select, const std::vector<CRecord*>* passing = nullptr);
    void FillSmartRows();
    void FillTree(const CRecord* select);
    void ReleaseModes();
    void UpdateModeButtons();
    CSearchFilter Filter() const;
    void OnRecordSelected();
    void OnColumnResized(int section, int newSize);
    void StoreColumnWidths();
    void FillList();
    void SortList();
    // Selects the rows of the records with these server ids, else the first row.
    void SelectRecords(std::vector<CUID> recordIDs);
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
    bool m_applyingColumns = false;
    std::vector<CUID> m_selectionBeforeRelease;
    // The rows of the record list and the panel's type while a delete worker runs.
    std::vector<CRecord*> m_rowsBeforeDeletion;
    CUID m_panelTypeBeforeDeletion;
    SearchOptions m_search;
    QTimer m_columnStore;

    QComboBox* m_groupBox = nullptr;
    QLineEdit* m_searchBox = nullptr;
    QToolBar* m_buttons = nullptr;
    QAction* m_detailsAction = nullptr;
    QAction* m_maskAction = nullptr;
    QAction* m_reloadAction = nullptr;
    QAction* m_newTypeAction = nullptr;
    QAction* m_modeActions[3] = {};
    QSplitter* m_splitter = nullptr;
    QStackedWidget* m_modes = nullptr;
    CRecordListCtrl* m_list = nullptr;
    CRecordListModel* m_model = nullptr;
    std::unique_ptr<CRecordIcons> m_icons;
    CPanelViewCtrl* m_panel = nullptr;
    QTreeView* m_tree = nullptr;
    CRecordTreeModel* m_treeModel = nullptr;
    CCofferlyDetailView* m_pane = nullptr;
    CClipboardKeeper* m_clipboard = nullptr;
    CCopyCommandSet* m_copyCommands = nullptr;
    CViewedWorker* m_viewed = nullptr;
};

} // namespace cofferly
