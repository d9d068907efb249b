/*
 * Shows and edits one record through a CRecordEditor, using the caller's hooks for editing types
 * and groups, deleting, autofill and printing. One of OpenExisting, OpenNew or OpenDuplicate loads
 * the editor; AfterOpen then fills the two combo boxes, and LoadControls copies the editor's
 * values into the widgets while remembering the shown text in m_shownValues and m_shownNote. OK,
 * Duplicate, Custom, Print, the type and group boxes and the attachment button first call
 * ReadControls, which pushes back only text that differs from what was shown, then ask the editor
 * and reload where needed. Editor outcomes go through Report, and a delete ends the dialog with
 * kDeletedResult.
 */
#include "gui/dialogs/CDetailViewDlg.h"

#include "core/app/CSession.h"
#include "core/model/CRecord.h"
#include "core/model/CUserItem.h"
#include "core/model/Permissions.h"
#include "core/platform/Collation.h"
#include "gui/dialogs/CChooseIconDlg.h"
#include "gui/dialogs/CCustomRecordDlg.h"
#include "gui/dialogs/CDatePickerButton.h"
#include "gui/dialogs/CGeneratePasswordDlg.h"
#include "gui/dialogs/QtText.h"
#include "gui/platform/CQtPrompt.h"
#include "gui/views/CIconPainter.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace cofferly {

namespace {

constexpr int kIconFrameSize = 60;
constexpr int kIconInset = 6;
constexpr int kLabelWidth = 110;
constexpr int kFieldWidth = 200;
constexpr int kMarkerSize = 22;
// The first six fields fill the left column; the rest fill the right column from its top row.
constexpr int kLeftColumnFields = 6;
// Text of the extra last entry in each combo box; its item data is CUID::EditMarker, which the
// handlers test for.
constexpr const char* kEditTypes = "Edit Types...";
constexpr const char* kEditGroups = "Edit Groups...";

// Ids live in item data as text, so findData can locate an id by comparing strings.
QString IdData(const CUID& id) {
    return QString::fromStdString(id.ToText());
}

// Index -1, the placeholder with nothing chosen, yields a null id.
CUID IdAt(const QComboBox* box, int index) {
    return index < 0 ? CUID() : CUID::FromText(box->itemData(index).toString().toStdString());
}

// The note keeps CR LF line ends; the notes box works with LF.
QString NoteForBox(const std::string& note) {
    return ToQt(note).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The copy is needed because replace changes the string it is called on; "a\nb" is stored as
// "a\r\nb".
std::string NoteFromBox(const QString& text) {
    return FromQt(QString(text).replace(QChar('\n'), QStringLiteral("\r\n")));
}

// Case-insensitive by the collation; the stable sort keeps equal names in the order the database
// gives them.
template <typename Item> void SortByName(std::vector<const Item*>& items) {
    std::stable_sort(items.begin(), items.end(), [](const Item* a, const Item* b) {
        return CollateNoCase(a->GetName(), b->GetName()) < 0;
    });
}

// Without auto-default, Enter in a field presses OK, the dialog's default button, rather than a
// button that last had focus.
QPushButton* NamedButton(const char* text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// Read-only boxes take the window's colour, so that they do not look as if they could be typed
// into.
void ShowAsReadOnly(QLineEdit* edit) {
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    edit->setPalette(palette);
}

// A hidden marker or date button still holds its grid cell, so the columns do not shift when a
// type changes which fields have them.
void RetainSizeWhenHidden(QWidget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

} // namespace

// The current user is dereferenced here and in FillGroupBox, so the session must have one. The
// locale is captured once and shared by every date picker.
CDetailViewDlg::CDetailViewDlg(CSession& session, RecordEditorServices services,
                               DetailViewHooks hooks, QWidget* parent)
    : QDialog(parent), m_session(session),
      m_editor(session.Database(), *session.CurrentUser(), std::move(services)),
      m_hooks(std::move(hooks)), m_locale(CaptureLocale()), m_groupBox(new QComboBox(this)),
      m_typeBox(new QComboBox(this)), m_lastField(nullptr), m_attachmentEdit(new QLineEdit(this)),
      m_attachmentButton(new QToolButton(this)), m_iconFrame(new QToolButton(this)),
      m_noteEdit(new QPlainTextEdit(this)), m_okButton(NamedButton("OK", "okButton", this)),
      m_duplicateButton(NamedButton("Duplicate...", "duplicateButton", this)),
      m_deleteButton(NamedButton("Delete...", "deleteButton", this)),
      m_customButton(NamedButton("Custom...", "customButton", this)),
      m_passwordButton(NamedButton("Password...", "passwordButton", this)),
      m_autofillButton(NamedButton("Autofill...", "autofillButton", this)),
      m_printButton(NamedButton("Print...", "printButton", this)) {
    setObjectName("detailViewDialog");
    setWindowTitle("Detail View");
    setSizeGripEnabled(true);

    auto* top = new QGridLayout;
    top->setHorizontalSpacing(8);
    m_groupBox->setObjectName("groupBox");
    m_groupBox->setPlaceholderText("Select Group...");
    m_groupBox->setMinimumWidth(kFieldWidth + kLabelWidth);
    m_typeBox->setObjectName("typeBox");
    m_typeBox->setPlaceholderText("Select Type...");
    m_typeBox->setMinimumWidth(kFieldWidth + kLabelWidth);
    auto* groupLabel = new QLabel("Group:", this);
    groupLabel->setFixedWidth(kLabelWidth);
    top->addWidget(groupLabel, 0, 0);
    top->addWidget(m_groupBox, 0, 1);
    top->addWidget(new QLabel("Type:", this), 1, 0);
    top->addWidget(m_typeBox, 1, 1);
    // Column 2 takes the spare width, pushing the icon frame in column 3 to the right edge.
    top->setColumnStretch(2, 1);
    m_iconFrame->setObjectName("iconFrame");
    m_iconFrame->setToolTip("Choose Icon");
    m_iconFrame->setFixedSize(kIconFrameSize, kIconFrameSize);
    m_iconFrame->setIconSize(
        QSize(kIconFrameSize - 2 * kIconInset, kIconFrameSize - 2 * kIconInset));
    top->addWidget(m_iconFrame, 0, 3, 2, 1, Qt::AlignRight | Qt::AlignVCenter);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(6);
    BuildFieldRows(fields);

    m_noteEdit->setObjectName("noteEdit");
    m_noteEdit->setTabChangesFocus(true);
    m_noteEdit->setMinimumHeight(80);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {m_duplicateButton, m_deleteButton, m_customButton, m_passwordButton,
                                m_autofillButton, m_printButton})
        buttons->addWidget(button);
    buttons->addStretch(1);
    m_okButton->setDefault(true);
    m_okButton->setAutoDefault(true);
    QPushButton* cancel = NamedButton("Cancel", "cancelButton", this);
    buttons->addWidget(m_okButton);
    buttons->addWidget(cancel);
    // Autofill and Print appear only when their hooks are set.
    m_autofillButton->setVisible(static_cast<bool>(m_hooks.autofill));
    m_printButton->setVisible(static_cast<bool>(m_hooks.print));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->addLayout(top);
    layout->addSpacing(10);
    layout->addLayout(fields);
    layout->addSpacing(6);
    layout->addWidget(new QLabel("Notes:", this));
    layout->addWidget(m_noteEdit, 1);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    // currentIndexChanged also fires when code changes the index, which is why FillTypeBox and
    // FillGroupBox block the boxes' signals.
    connect(m_typeBox, &QComboBox::currentIndexChanged, this, &CDetailViewDlg::OnTypeChosen);
    connect(m_groupBox, &QComboBox::currentIndexChanged, this, &CDetailViewDlg::OnGroupChosen);
    connect(m_okButton, &QPushButton::clicked, this, &CDetailViewDlg::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_duplicateButton, &QPushButton::clicked, this, &CDetailViewDlg::OnDuplicate);
    connect(m_deleteButton, &QPushButton::clicked, this, &CDetailViewDlg::OnDelete);
    connect(m_customButton, &QPushButton::clicked, this, &CDetailViewDlg::OnCustom);
    connect(m_passwordButton, &QPushButton::clicked, this, &CDetailViewDlg::OnPassword);
    connect(m_autofillButton, &QPushButton::clicked, this, &CDetailViewDlg::OnAutofill);
    connect(m_printButton, &QPushButton::clicked, this, &CDetailViewDlg::OnPrint);
    connect(m_attachmentButton, &QToolButton::clicked, this, &CDetailViewDlg::OnAttachment);
    connect(m_iconFrame, &QToolButton::clicked, this, &CDetailViewDlg::OnChooseIcon);
    connect(m_noteEdit, &QPlainTextEdit::textChanged, this, &CDetailViewDlg::OnNoteChanged);
}

// Each side is label, field, date button, mask marker: columns 0 to 3 on the left with column 4 as
// a 14-pixel gap, and columns 5 to 8 on the right. Field 8, index 7, lands on row 7 - 6 = 1 with
// its label in column 5.
void CDetailViewDlg::BuildFieldRows(QGridLayout* grid) {
    const QIcon maskIcon = CIconPainter::ViewIcon("buttons/mask");
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        const bool left = i < kLeftColumnFields;
        const int row = static_cast<int>(left ? i : i - kLeftColumnFields);
        const int column = left ? 0 : 5;
        const int number = static_cast<int>(i) + 1;

        m_labels[i] = new QLabel(this);
        m_labels[i]->setObjectName(QString("label%1").arg(number));
        m_labels[i]->setFixedWidth(kLabelWidth);
        grid->addWidget(m_labels[i], row, column);

        m_fields[i] = new QLineEdit(this);
        m_fields[i]->setObjectName(QString("field%1").arg(number));
        m_fields[i]->setMinimumWidth(kFieldWidth);
        // The filter records which field last lost focus, for OnPassword.
        m_fields[i]->installEventFilter(this);
        m_labels[i]->setBuddy(m_fields[i]);
        grid->addWidget(m_fields[i], row, column + 1);

        m_maskMarkers[i] = new QToolButton(this);
        m_maskMarkers[i]->setObjectName(QString("maskMarker%1").arg(number));
        m_maskMarkers[i]->setIcon(maskIcon);
        m_maskMarkers[i]->setIconSize(QSize(16, 16));
        m_maskMarkers[i]->setFixedSize(kMarkerSize, kMarkerSize);
        m_maskMarkers[i]->setAutoRaise(true);
        m_maskMarkers[i]->setCheckable(true);
        m_maskMarkers[i]->setFocusPolicy(Qt::NoFocus);
        m_maskMarkers[i]->setToolTip("Masked field: click to show or hide its text");
        RetainSizeWhenHidden(m_maskMarkers[i]);
        grid->addWidget(m_maskMarkers[i], row, column + 3);
        // i is captured by value, so each marker toggles only its own field.
        connect(m_maskMarkers[i], &QToolButton::toggled, this, [this, i] { OnMaskMarker(i); });

        // The last field gets no date button, so m_datePickers has no entry for it, and later
        // loops skip it the same way.
        if (i + 1 < kFieldCount) {
            m_datePickers[i] = new CDatePickerButton(m_fields[i], m_locale, this);
            m_datePickers[i]->setObjectName(QString("datePicker%1").arg(number));
            m_datePickers[i]->setFixedSize(kMarkerSize, kMarkerSize);
            RetainSizeWhenHidden(m_datePickers[i]);
            m_datePickers[i]->hide();
            grid->addWidget(m_datePickers[i], row, column + 2);
        }
    }
    // The last field is for display only and takes the read-only look.
    m_fields[kFieldCount - 1]->setReadOnly(true);
    ShowAsReadOnly(m_fields[kFieldCount - 1]);
    m_lastField = m_fields[0];
    for (int column : {2, 3, 7, 8})
        grid->setColumnMinimumWidth(column, kMarkerSize);
    grid->setColumnMinimumWidth(4, 14);

    // The attachment row comes right under the last right-hand field: with ten fields, fields 7 to
    // 10 fill rows 0 to 3 and the attachment takes row 4.
    const int attachmentRow = static_cast<int>(kFieldCount - kLeftColumnFields);
    grid->addWidget(new QLabel("Attachment:", this), attachmentRow, 5);
    m_attachmentEdit->setObjectName("attachmentEdit");
    m_attachmentEdit->setReadOnly(true);
    ShowAsReadOnly(m_attachmentEdit);
    grid->addWidget(m_attachmentEdit, attachmentRow, 6);
    m_attachmentButton->setObjectName("attachmentButton");
    m_attachmentButton->setFixedSize(kMarkerSize, kMarkerSize);
    m_attachmentButton->setIconSize(QSize(16, 16));
    m_attachmentButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    grid->addWidget(m_attachmentButton, attachmentRow, 7);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(6, 1);
}

void CDetailViewDlg::OpenExisting(CRecord& record) {
    m_editor.OpenExisting(record);
    AfterOpen();
}

void CDetailViewDlg::OpenNew(const CUID& presetType, const CUID& presetGroup, std::string field1,
                             std::string field4) {
    m_editor.OpenNew(presetType, presetGroup, std::move(field1), std::move(field4));
    AfterOpen();
}

void CDetailViewDlg::OpenDuplicate(const CRecord& source) {
    m_editor.OpenDuplicate(source);
    AfterOpen();
    // Field 1 is selected so that the copy can be renamed by typing at once.
    m_fields[0]->setFocus();
    m_fields[0]->selectAll();
}

void CDetailViewDlg::ReloadControls() {
    LoadControls();
}

void CDetailViewDlg::AfterOpen() {
    // Every marker is released so that masked fields start hidden for the newly opened record, and
    // the password target goes back to field 1.
    m_lastField = m_fields[0];
    for (QToolButton* marker : m_maskMarkers)
        marker->setChecked(false);
    FillTypeBox();
    FillGroupBox();
    LoadControls();
}

void CDetailViewDlg::FillTypeBox() {
    std::vector<const CTypeItem*> types;
    for (const CTypeItem* type : m_session.Database().GetTypes()) {
        if (!type->IsDeleted())
            types.push_back(type);
    }
    SortByName(types);

    const QSignalBlocker block(m_typeBox);
    m_typeBox->clear();
    for (const CTypeItem* type : types)
        m_typeBox->addItem(ToQt(type->GetName()), IdData(type->GetID()));
    if (m_hooks.editTypes)
        m_typeBox->addItem(kEditTypes, IdData(CUID::EditMarker()));
    // A null type, or one not in the list (findData gives -1), leaves the placeholder shown.
    m_typeBox->setCurrentIndex(
        m_editor.GetTypeID().IsNull() ? -1 : m_typeBox->findData(IdData(m_editor.GetTypeID())));
}

void CDetailViewDlg::FillGroupBox() {
    const CUserItem& user = *m_session.CurrentUser();
    // Read before the loop so that the record's current group passes the personal-group filter
    // below.
    const CUID current = m_editor.GetGroupID();
    std::vector<const CCategoryItem*> groups;
    for (const CCategoryItem* group : m_session.Database().GetGroups()) {
        if (group->IsDeleted())
            continue;
        // Someone else's personal group is offered only to a record that is already in it.
        if (IsPersonalGroupName(group->GetName()) && !IsOwnPersonalGroup(user, *group) &&
            group->GetID() != current)
            continue;
        groups.push_back(group);
    }
    SortByName(groups);

    const QSignalBlocker block(m_groupBox);
    m_groupBox->clear();
    for (const CCategoryItem* group : groups)
        m_groupBox->addItem(ToQt(group->GetName()), IdData(group->GetID()));
    if (m_hooks.editGroups)
        m_groupBox->addItem(kEditGroups, IdData(CUID::EditMarker()));
    // The edit entry, when present, is appended after the sorted groups, so it comes last.
    m_groupBox->setCurrentIndex(current.IsNull() ? -1 : m_groupBox->findData(IdData(current)));
}

void CDetailViewDlg::ReadControls() {
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        const QString text = m_fields[i]->text();
        // Only text that differs from what LoadControls last showed is passed to SetValue, so
        // untouched fields are not written back.
        if (text != m_shownValues[i]) {
            m_editor.SetValue(i, FromQt(text));
            m_shownValues[i] = text;
        }
    }
    const QString note = m_noteEdit->toPlainText();
    if (note != m_shownNote) {
        m_editor.SetNote(NoteFromBox(note));
        m_shownNote = note;
    }
    // The type is not read here, because a type change goes to the editor at once through
    // OnTypeChosen. The group is taken only here, and the edit entry is never stored as a group.
    const CUID group = IdAt(m_groupBox, m_groupBox->currentIndex());
    if (group != CUID::EditMarker())
        m_editor.SetGroupID(group);
}

void CDetailViewDlg::LoadControls() {
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        m_shownValues[i] = ToQt(m_editor.GetValue(i));
        m_fields[i]->setText(m_shownValues[i]);
    }
    ShowTitles();
    m_shownNote = NoteForBox(m_editor.GetNote());
    {
        const QSignalBlocker block(m_noteEdit);
        m_noteEdit->setPlainText(m_shownNote);
    }
    ShowAttachment();
    ShowIcon();
    // Delete needs both the editor's permission and a delete hook.
    m_deleteButton->setEnabled(m_editor.CanDelete() && static_cast<bool>(m_hooks.deleteRecord));
    m_autofillButton->setEnabled(m_editor.CanAutofill());
}

void CDetailViewDlg::ShowTitles() {
    const auto typeTitles = m_editor.GetTypeTitles();
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        std::string label = m_editor.GetLabel(i);
        // An empty title leaves the type's name on the label.
        if (label.empty())
            label = typeTitles[i] + ':';
        const QString text = ToQt(label);
        // The label has a fixed width, so a long title is cut with an ellipsis and shown whole in
        // the tooltip.
        m_labels[i]->setText(
            m_labels[i]->fontMetrics().elidedText(text, Qt::ElideRight, kLabelWidth));
        m_labels[i]->setToolTip(text);

        const bool masked = (m_editor.GetMasks() >> i & 1U) != 0;
        m_maskMarkers[i]->setVisible(masked);
        // A field that is no longer masked loses its pressed marker, so if a later type masks it
        // again it starts hidden.
        if (!masked)
            m_maskMarkers[i]->setChecked(false);
        // Called directly because setChecked emits toggled only when the state changes, and the
        // echo mode must follow the new mask bits.
        OnMaskMarker(i);
        if (i + 1 < kFieldCount)
            m_datePickers[i]->setVisible(m_editor.ShowsDatePicker(i));
    }
}

void CDetailViewDlg::OnMaskMarker(std::size_t index) {
    const bool masked = (m_editor.GetMasks() >> index & 1U) != 0;
    // A masked field shows its text only while its marker is pressed.
    const bool hidden = masked && !m_maskMarkers[index]->isChecked();
    // Example: with the mask bit set and the marker up the echo is Password; with the marker down,
    // or no mask bit, the text shows plainly.
    m_fields[index]->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
}

void CDetailViewDlg::ShowIcon() {
    QPixmap pixmap(m_iconFrame->iconSize());
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    CIconPainter::Paint(painter, pixmap.rect(), m_editor.GetIcon(), m_session.CustomIcons());
    painter.end();
    m_iconFrame->setIcon(QIcon(pixmap));
}

void CDetailViewDlg::ShowAttachment() {
    const std::string& name = m_editor.GetAttachmentName();
    m_attachmentEdit->setText(ToQt(name));
    // One button both adds and removes: with no attachment it offers to add one, otherwise to
    // remove it.
    m_attachmentButton->setText(name.empty() ? "Add..." : "Remove");
    m_attachmentButton->setIcon(name.empty() ? CIconPainter::ViewIcon("buttons/newtype")
                                             : style()->standardIcon(QStyle::SP_TrashIcon));
    m_attachmentButton->setToolTip(name.empty() ? "Attach a file" : "Remove the attachment");
}

bool CDetailViewDlg::Report(const EditorOutcome& outcome) {
    // Refused and Failed return false, with their message when there is one; any other result
    // counts as success, and an attachment message is shown as a warning without making it fail.
    if (outcome.result == EditorResult::Refused || outcome.result == EditorResult::Failed) {
        if (!outcome.message.empty())
            AppPrompt().ShowMessage(std::string(outcome.message), MessageIcon::Exclamation);
        return false;
    }
    if (!outcome.attachmentMessage.empty())
        AppPrompt().ShowMessage(std::string(outcome.attachmentMessage), MessageIcon::Exclamation);
    return true;
}

bool CDetailViewDlg::eventFilter(QObject* watched, QEvent* event) {
    // Clicking Password... takes focus from the field, so the field that lost focus last is the
    // one the password goes into.
    if (event->type() == QEvent::FocusOut) {
        const auto found = std::find(m_fields.begin(), m_fields.end(), watched);
        if (found != m_fields.end())
            m_lastField = *found;
    }
    // The event is passed on, never consumed.
    return QDialog::eventFilter(watched, event);
}

void CDetailViewDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show fixes the size; later shows keep what was set then.
    if (m_sized)
        return;
    m_sized = true;
    // Only the height can change; the notes box takes what is added.
    setFixedWidth(width());
    setMinimumHeight(height());
}

void CDetailViewDlg::OnTypeChosen(int index) {
    const CUID id = IdAt(m_typeBox, index);
    // Typed values are read first so that ChooseType starts from what the user sees rather than
    // the editor's older values.
    ReadControls();
    if (id == CUID::EditMarker()) {
        m_hooks.editTypes();
        // Refilling blocks signals and reselects the editor's own type, so the edit entry does not
        // stay chosen.
        FillTypeBox();
        return;
    }
    m_editor.ChooseType(id);
    LoadControls();
}

void CDetailViewDlg::OnGroupChosen(int index) {
    // An ordinary group choice waits for ReadControls; only the edit entry acts at once.
    if (IdAt(m_groupBox, index) != CUID::EditMarker())
        return;
    ReadControls();
    // Fields are read before the hook runs, and refilling afterwards puts back the editor's group,
    // since ReadControls never stores the edit entry.
    m_hooks.editGroups();
    FillGroupBox();
}

void CDetailViewDlg::OnOk() {
    ReadControls();
    const EditorOutcome outcome = m_editor.Ok();
    if (!Report(outcome)) {
        // The editor's state is shown again and the dialog stays open.
        LoadControls();
        return;
    }
    accept();
}

void CDetailViewDlg::OnDuplicate() {
    ReadControls();
    const EditorOutcome outcome = m_editor.Duplicate();
    const bool duplicated = Report(outcome);
    // Reloaded in both cases so that the controls show whatever record the editor now holds.
    LoadControls();
    if (!duplicated)
        return;
    m_fields[0]->setFocus();
    m_fields[0]->selectAll();
}

void CDetailViewDlg::OnDelete() {
    const GateResult gate = m_editor.CheckDelete();
    // The editor's check runs first; only an allowed delete reaches the hook, and only a true
    // return from the hook closes the dialog.
    if (!gate.allowed) {
        AppPrompt().ShowMessage(std::string(gate.message), MessageIcon::Exclamation);
        return;
    }
    if (m_hooks.deleteRecord && m_hooks.deleteRecord())
        done(kDeletedResult);
}

void CDetailViewDlg::OnCustom() {
    // Read first because LoadControls below would otherwise replace typed text with the editor's
    // older values.
    ReadControls();
    CCustomRecordDlg::TitleArray titles;
    for (std::size_t i = 0; i < kFieldCount; ++i)
        titles[i] = m_editor.GetTitle(i);
    // The record's own titles and masks go in together with the type's titles and masks.
    CCustomRecordDlg custom(std::move(titles), m_editor.GetMasks(), m_editor.GetTypeTitles(),
                            m_editor.GetTypeMasks(), this);
    if (custom.exec() != QDialog::Accepted)
        return;
    for (std::size_t i = 0; i < kFieldCount; ++i)
        m_editor.SetTitle(i, custom.Titles()[i]);
    m_editor.SetMasks(custom.Masks());
    LoadControls();
}

void CDetailViewDlg::OnPassword() {
    QLineEdit* field = m_lastField;
    // The generator starts from the text of the field that last lost focus.
    CGeneratePasswordDlg generator(m_session, field->text(), this);
    if (generator.exec() != QDialog::Accepted)
        return;
    field->setText(generator.Password());
    field->setFocus();
    field->selectAll();
    // The new text reaches the editor now, since it differs from the shown value.
    ReadControls();
}

void CDetailViewDlg::OnAutofill() {
    // Nothing happens while the editor holds no record.
    if (m_hooks.autofill && m_editor.GetRecord() != nullptr)
        m_hooks.autofill(*m_editor.GetRecord());
}

void CDetailViewDlg::OnPrint() {
    ReadControls();
    // Print first saves exactly as OK does; a refusal keeps the dialog open and prints nothing.
    const EditorOutcome outcome = m_editor.Ok();
    if (!Report(outcome)) {
        LoadControls();
        return;
    }
    accept();
    // accept only hides the modal dialog, so the editor and its record are still there for the
    // print hook.
    if (m_hooks.print && m_editor.GetRecord() != nullptr)
        m_hooks.print(*m_editor.GetRecord());
}

void CDetailViewDlg::OnAttachment() {
    ReadControls();
    // With an attachment present the button removes it after a yes; there is no replacing in one
    // step.
    if (!m_editor.GetAttachmentName().empty()) {
        if (AppPrompt().AskYesNo(std::string(kDeleteAttachmentQuestion),
                                 MessageIcon::Exclamation)) {
            m_editor.RemoveAttachment();
            ShowAttachment();
        }
        return;
    }
    QFileDialog files(this, "Attachment");
    files.setObjectName("attachmentFileDialog");
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setFileMode(QFileDialog::ExistingFile);
    files.setNameFilter("All Files (*)");
    if (files.exec() != QDialog::Accepted || files.selectedFiles().isEmpty())
        return;
    // encodeName gives the file name in the local 8-bit encoding that the filesystem path takes.
    const std::filesystem::path path(
        QFile::encodeName(files.selectedFiles().front()).toStdString());
    const AttachmentChoice choice = m_editor.ChooseAttachment(path);
    // A refused file with no message is dropped silently.
    if (!choice.accepted && !choice.message.empty())
        AppPrompt().ShowMessage(std::string(choice.message), MessageIcon::Exclamation);
    ShowAttachment();
}

void CDetailViewDlg::OnChooseIcon() {
    CChooseIconDlg chooser(m_session, m_editor.GetIcon(), this);
    if (chooser.exec() != QDialog::Accepted)
        return;
    m_editor.SetIcon(chooser.GetIcon());
    ShowIcon();
}

void CDetailViewDlg::OnNoteChanged() {
    // What a character takes in the stored note: a line break is CR LF, anything else one
    // byte (a character outside the code page is stored as one "?").
    const auto weight = [](QChar c) { return c == QChar('\n') ? 2 : 1; };
    QString text = m_noteEdit->toPlainText();
    std::size_t size = 0;
    for (const QChar c : text)
        size += static_cast<std::size_t>(weight(c));
    if (size <= CRecordEditor::kMaxNoteLength)
        return;
    // The box refuses what would not fit: the characters just typed or pasted before the
    // cursor go first, then the end of the text.
    const std::size_t excess = size - CRecordEditor::kMaxNoteLength;
    std::size_t removed = 0;
    int position = m_noteEdit->textCursor().position();
    int from = position;
    // Example with a limit of 10: pasting "xy" at the end of "abcdefghi" gives size 11 and excess
    // 1, and the loop takes back 'y', leaving "abcdefghix". A line break counts 2, so removing one
    // may take back one more unit than the excess.
    while (from > 0 && removed < excess)
        removed += static_cast<std::size_t>(weight(text[--from]));
    text.remove(from, position - from);
    position = from;
    // The end of the text goes, one character at a time, only if the text before the cursor was
    // not enough.
    while (removed < excess && !text.isEmpty()) {
        removed += static_cast<std::size_t>(weight(text.back()));
        text.chop(1);
    }
    // Blocked so that the shortened text does not run this handler again.
    const QSignalBlocker block(m_noteEdit);
    m_noteEdit->setPlainText(text);
    QTextCursor cursor = m_noteEdit->textCursor();
    // The cursor stays where the removed text began, clamped to the new length.
    cursor.setPosition(std::min<int>(position, static_cast<int>(text.size())));
    m_noteEdit->setTextCursor(cursor);
}

} // namespace cofferly
