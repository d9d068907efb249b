#pragma once

#include "core/edit/CRecordEditor.h"
#include "core/platform/LocaleInfo.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <string>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace cofferly {

class CDatePickerButton;
class CSession;

// What the record editor asks of the main window.
struct DetailViewHooks {
    // "Delete...": after the gate passed, runs the main view's delete of the selected rows
    // (that asks the question); true when the record was deleted (the dialog then ends with
    // kDeletedResult).
    std::function<bool()> deleteRecord;
    // The type list's last entry ("Edit Types..." / the type editor) ; the list is refilled after
    // it.
    std::function<void()> editTypes;
    // "Autofill..." and "Print...": a button whose hook is empty is hidden.
    std::function<void(const CRecord&)> autofill;
    std::function<void(const CRecord&)> print;
    // The group list's last entry ("Edit Groups..." / the group editor); the list is refilled
    // after it.
    std::function<void()> editGroups;
};

// "Detail View": the window of the record editor. CRecordEditor holds the working copy and every
// rule; this window shows it, reads the controls back before each command and reports refusals
// and failures through the application's prompt, staying open.
class CDetailViewDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDeletedResult = 4;

    // The session's signed-in user and vault must outlive the dialog.
    CDetailViewDlg(CSession& session, RecordEditorServices services, DetailViewHooks hooks,
                   QWidget* parent = nullptr);

    CRecordEditor& Editor() { return m_editor; }
    void OpenExisting(CRecord& record);
    void OpenNew(const CUID& presetType, const CUID& presetGroup, std::string field1 = {},
                 std::string field4 = {});
    void OpenDuplicate(const CRecord& source);

    // Shows the editor's working values again (after the main view changed its selection).
    void ReloadControls();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildFieldRows(QGridLayout* grid);
    void AfterOpen();
    void FillTypeBox();
    void FillGroupBox();
    // Everything the user typed into the editor's working copy.
    void ReadControls();
    void LoadControls();
    void ShowTitles();
    void ShowIcon();
    void ShowAttachment();
    // Shows the refusal or failure of an outcome; true when the dialog may go on.
    bool Report(const EditorOutcome& outcome);

    void OnTypeChosen(int index);
    void OnGroupChosen(int index);
    void OnOk();
    void OnDuplicate();
    void OnDelete();
    void OnCustom();
    void OnPassword();
    void OnAutofill();
    void OnPrint();
    void OnAttachment();
    void OnChooseIcon();
    void OnNoteChanged();
    void OnMaskMarker(std::size_t index);

    static constexpr std::size_t kFieldCount = CRecordEditor::kFieldCount;

    CSession& m_session;
    CRecordEditor m_editor;
    DetailViewHooks m_hooks;
    LocaleInfo m_locale;
    bool m_filling = false;
    bool m_sized = false;

    QComboBox* m_groupBox;
    QComboBox* m_typeBox;
    std::array<QLabel*, kFieldCount> m_labels{};
    std::array<QLineEdit*, kFieldCount> m_fields{};
    std::array<QToolButton*, kFieldCount> m_maskMarkers{};
    // Field 10 carries the modification date and has no picker.
    std::array<CDatePickerButton*, kFieldCount - 1> m_datePickers{};
    // What each control was loaded with, so that untouched text is never written back.
    std::array<QString, kFieldCount> m_shownValues;
    QString m_shownNote;
    QLineEdit* m_lastField;
    QLineEdit* m_attachmentEdit;
    QToolButton* m_attachmentButton;
    QToolButton* m_iconFrame;
    QPlainTextEdit* m_noteEdit;
    QPushButton* m_okButton;
    QPushButton* m_duplicateButton;
    QPushButton* m_deleteButton;
    QPushButton* m_customButton;
    QPushButton* m_passwordButton;
    QPushButton* m_autofillButton;
    QPushButton* m_printButton;
};

} // namespace cofferly
