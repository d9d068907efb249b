/*
 * Edits a type's name, field names, mask bits and icon through a CTypeEditor. The constructor
 * loads every widget from the editor. Choosing an icon updates the editor and repaints the frame
 * at once, while names and masks are written back only in OnOk, which then calls the editor's Ok
 * and keeps its result for GetResult. The session is held by reference for its custom icons and
 * the icon chooser, so it must outlive the dialog.
 */
#include "gui/dialogs/CDefineTypeDlg.h"

#include "core/app/CSession.h"
#include "gui/dialogs/CChooseIconDlg.h"
#include "gui/dialogs/QtText.h"
#include "gui/platform/CQtPrompt.h"
#include "gui/views/CIconPainter.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace cofferly {

namespace {

constexpr int kIconFrameSize = 60;
// The icon is drawn inside the 60-pixel frame with 6 pixels on each side, so at 48 by 48.
constexpr int kIconInset = 6;

} // namespace

CDefineTypeDlg::CDefineTypeDlg(CSession& session, CTypeItem& type, bool isNew, QWidget* parent)
    : QDialog(parent), m_session(session), m_editor(type, isNew), m_name(new QLineEdit(this)),
      m_iconFrame(new QToolButton(this)) {
    setObjectName("defineTypeDialog");
    setWindowTitle("Define Type");

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Type Name:", this), 0, 0);
    m_name->setObjectName("typeNameEdit");
    m_name->setMaxLength(static_cast<int>(CTypeEditor::kMaxNameLength));
    m_name->setText(ToQt(m_editor.GetName()));
    grid->addWidget(m_name, 0, 1);
    m_iconFrame->setObjectName("iconFrame");
    m_iconFrame->setFixedSize(kIconFrameSize, kIconFrameSize);
    m_iconFrame->setIconSize(
        QSize(kIconFrameSize - 2 * kIconInset, kIconFrameSize - 2 * kIconInset));
    grid->addWidget(m_iconFrame, 0, 2, Qt::AlignCenter);
    grid->addWidget(new QLabel("Field Names", this), 1, 1);
    grid->addWidget(new QLabel("Mask", this), 1, 2, Qt::AlignCenter);
    // Row 0 holds the name and icon and row 1 the headings, so field i sits on row i + 2.
    for (std::size_t i = 0; i < CBaseItem::kFieldCount; ++i) {
        const int row = static_cast<int>(i) + 2;
        grid->addWidget(new QLabel(QString("Field %1:").arg(i + 1), this), row, 0);
        // Fields from kEditableFields onward get a disabled "Date Mod" box and no entry in
        // m_fields, yet still get a mask box.
        if (i < CTypeEditor::kEditableFields) {
            m_fields[i] = new QLineEdit(this);
            m_fields[i]->setObjectName(QString("fieldNameEdit%1").arg(i + 1));
            m_fields[i]->setMaxLength(static_cast<int>(CTypeEditor::kMaxNameLength));
            m_fields[i]->setText(ToQt(m_editor.GetFieldName(i)));
            grid->addWidget(m_fields[i], row, 1);
        } else {
            auto* dateMod = new QLineEdit("Date Mod", this);
            dateMod->setEnabled(false);
            grid->addWidget(dateMod, row, 1);
        }
        m_masks[i] = new QCheckBox(this);
        m_masks[i]->setObjectName(QString("maskBox%1").arg(i + 1));
        // Bit i of the mask word belongs to field i + 1: a word of 5 (binary 101) ticks the boxes
        // of fields 1 and 3.
        m_masks[i]->setChecked((m_editor.GetMasks() >> i & 1) != 0);
        grid->addWidget(m_masks[i], row, 2, Qt::AlignCenter);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("okButton");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    setMinimumWidth(420);

    connect(m_iconFrame, &QToolButton::clicked, this, &CDefineTypeDlg::OnChooseIcon);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDefineTypeDlg::OnOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    ShowIcon();
}

void CDefineTypeDlg::ShowIcon() {
    const QSize size = m_iconFrame->iconSize();
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    CIconPainter::Paint(painter, pixmap.rect(), m_editor.GetIcon(), m_session.CustomIcons());
    // The painter must end before the pixmap is turned into an icon.
    painter.end();
    m_iconFrame->setIcon(QIcon(pixmap));
}

void CDefineTypeDlg::OnChooseIcon() {
    CChooseIconDlg chooser(m_session, m_editor.GetIcon(), this);
    // Cancelling the chooser leaves the editor's icon unchanged.
    if (chooser.exec() != QDialog::Accepted)
        return;
    m_editor.SetIcon(chooser.GetIcon());
    ShowIcon();
}

void CDefineTypeDlg::OnOk() {
    m_editor.SetName(FromQt(m_name->text()));
    for (std::size_t i = 0; i < CTypeEditor::kEditableFields; ++i)
        m_editor.SetFieldName(i, FromQt(m_fields[i]->text()));
    for (std::size_t i = 0; i < CBaseItem::kFieldCount; ++i)
        m_editor.SetFieldMasked(i, m_masks[i]->isChecked());
    m_result = m_editor.Ok(AppPrompt());
    // StayOpen keeps the dialog up for correction; any other result closes it as Accepted, and the
    // caller then reads that result.
    if (m_result != TypeEditResult::StayOpen)
        accept();
}

} // namespace cofferly
