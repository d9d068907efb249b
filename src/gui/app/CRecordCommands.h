#pragma once

#include "core/edit/FieldDates.h"
#include "core/model/CUID.h"

#include <QObject>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QPoint;
class QWidget;

namespace cofferly {

class CCategoryItem;
class CCofferlyDesktopView;
class CChromiumAutofill;
class CDetailViewDlg;
class CEditorCommands;
class CRecord;
class CRecordPopupMenu;
class CSession;

// The main window's commands on records: New, Edit, Duplicate, Delete (with the delete worker
// behind the busy window), Customize Fields, the attachment command, Select All, the page keys,
// moving to a group and changing the type (pop-up menu and panel drag), and the record pop-up
// menu. Every refusal and failure is a message box through the application's prompt.
class CRecordCommands : public QObject {
    Q_OBJECT
public:
    // The session, the view and the editor commands outlive the commands; window parents the
    // dialogs and carries the shortcuts.
    CRecordCommands(CSession& session, CCofferlyDesktopView& view, CEditorCommands& editors,
                    QWidget* window);
    ~CRecordCommands() override;

    // Puts the record entries at the top of the "&Item" menu; their enabling follows the
    // selection.
    void AddToItemMenu(QMenu* menu);
    QAction* SelectAllAction() const { return m_selectAll; }
    CEditorCommands& Editors() const { return m_editors; }

    void NewRecord();
    void EditRecord();
    void DuplicateRecord();
    // The Delete command: the delete right on every selected record's group, then the question.
    void DeleteRecords();
    // Deletes the selected records on a worker behind the busy window "Delete Records",
    // stopping at the first refusal; the displays then show what is left. True when every
    // record was deleted. Used by Delete and by the record editor's Delete.
    bool DeleteSelectedRecords();
    void CustomizeFields();
    // Adds a file as the selected record's attachment, or deletes its attachment after asking.
    void ToggleAttachment();
    void SelectAll();
    void ScrollPage(int pages);
    // The pop-up menu's "Group" and "Type" entries: every selected record not yet there.
    void MoveToGroup(const CUID& groupID);
    void ChangeToType(const CUID& typeID);
    // Panel mode: a record row dropped on a type row.
    void DropRecordOnType(CRecord* record, const CUID& typeID);

    // The pop-up menu for the view's selection as it is now (tests look into it).
    std::unique_ptr<CRecordPopupMenu> BuildPopupMenu();
    void ShowPopupMenu(const QPoint& globalPosition);

    // The date the attachment command stamps into field 10; the local date when empty.
    void SetToday(TodayFunction today) { m_today = std::move(today); }
    // The pop-up menu's "E&xport/Email cvx": the export of the selection, set by the window.
    void SetExportCommand(std::function<void()> command) { m_exportCommand = std::move(command); }
    const std::function<void()>& ExportCommand() const { return m_exportCommand; }
    // "Auto Fill": the selected web login into its page in the browser.
    void AutoFill();
    // The pop-up menu's "&Print": the selected record.
    void PrintSelected();
    // The private folder an opened attachment is decrypted into.
    void SetTempFolder(std::filesystem::path folder) { m_tempFolder = std::move(folder); }
    // The attachment download dialog for the selected record (the detail pane's attachment line).
    void OpenAttachment();

private:
    void UpdateActions();
    // The records a command acts on, already checked: the view's selection.
    std::vector<CRecord*> Selection() const;
    // Refuses with the message when the record's group does not let the user edit.
    bool MayEdit(const CRecord& record) const;
    const CCategoryItem* GroupOf(const CUID& groupID) const;
    // What RunEditor answers when a lock cleared the vault while the editor was open.
    static constexpr int kEditorOutlived = -1;
    // Runs the record editor opened by open; its result code, or kEditorOutlived.
    int RunEditor(const std::function<void(CDetailViewDlg&)>& open);
    // Tells the smart lists of a changed record and shows the change by mode.
    void ShowMoved(CRecord* lastChanged, bool typeChange);

    CSession& m_session;
    CCofferlyDesktopView& m_view;
    CEditorCommands& m_editors;
    QWidget* m_window;
    TodayFunction m_today;
    std::filesystem::path m_tempFolder;
    std::function<void()> m_exportCommand;
    bool m_deleting = false;
    // The record the running editor stored as new, if any.
    CRecord* m_lastAdded = nullptr;

    QAction* m_new = nullptr;
    QAction* m_edit = nullptr;
    QAction* m_delete = nullptr;
    QAction* m_duplicate = nullptr;
    QAction* m_customize = nullptr;
    QAction* m_attachment = nullptr;
    QAction* m_selectAll = nullptr;
    QAction* m_autofillAction = nullptr;
    CChromiumAutofill* m_autofill;
};

} // namespace cofferly
