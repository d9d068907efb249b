/*
 * Edits a record's field titles and mask flags, with one line edit and one Mask check box for each
 * of the kFieldCount fields. Show loads a title array and a bit mask into the widgets: the
 * record's values at construction, and the type's values on Reset. OnOk rejects titles with tags
 * or scripts, merges the edits into m_titles and m_masks, and accepts; callers then read the
 * results through Titles and Masks.
 */
#include "gui/dialogs/CCustomRecordDlg.h"

#include "core/edit/RecordTitles.h"
#include "core/edit/TagScriptCheck.h"
#include "gui/dialogs/QtText.h"
#include "gui/platform/CQtPrompt.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace cofferly {

CCustomRecordDlg::CCustomRecordDlg(TitleArray titles, std::uint16_t masks, TitleArray typeTitles,
                                   std::uint16_t typeMasks, QWidget* parent)
    : QDialog(parent), m_titles(std::move(titles)), m_masks(masks),
      m_typeTitles(std::move(typeTitles)), m_typeMasks(typeMasks) {
    setObjectName("customRecordDialog");
    setWindowTitle("Customize Record");

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->addWidget(new QLabel("Field Titles", this), 0, 1);
    for (std::size_t i = 0; i < CBaseItem::kFieldCount; ++i) {
        const int row = static_cast<int>(i) + 1;
        // Labels count from 1, so index 0 is shown as Field 1.
        grid->addWidget(new QLabel(QString("Field %1:").arg(i + 1), this), row, 0);
        m_edits[i] = new QLineEdit(this);
        m_edits[i]->setObjectName(QString("titleEdit%1").arg(i + 1));
        grid->addWidget(m_edits[i], row, 1);
        m_maskBoxes[i] = new QCheckBox("Mask", this);
        m_maskBoxes[i]->setObjectName(QString("maskBox%1").arg(i + 1));
        grid->addWidget(m_maskBoxes[i], row, 2);
    }
    grid->setColumnStretch(1, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("okButton");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("cancelButton");
    QPushButton* reset = buttons->addButton("Reset", QDialogButtonBox::ResetRole);
    reset->setObjectName("resetButton");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    setMinimumWidth(380);

    connect(reset, &QPushButton::clicked, this, &CCustomRecordDlg::OnReset);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCustomRecordDlg::OnOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Show(m_titles, m_masks);
}

void CCustomRecordDlg::Show(const TitleArray& titles, std::uint16_t masks) {
    for (std::size_t i = 0; i < CBaseItem::kFieldCount; ++i) {
        m_edits[i]->setText(ToQt(CustomDialogTitle(titles[i])));
        // Bit i of masks checks box i; masks 0b101 checks the boxes of Field 1 and Field 3.
        m_maskBoxes[i]->setChecked((masks >> i & 1U) != 0);
    }
}

void CCustomRecordDlg::OnReset() {
    // Only the widgets change; m_titles and m_masks stay as they were until OK.
    Show(m_typeTitles, m_typeMasks);
}

void CCustomRecordDlg::OnOk() {
    TitleArray typed;
    for (std::size_t i = 0; i < CBaseItem::kFieldCount; ++i)
        typed[i] = FromQt(m_edits[i]->text());
    // One title with a tag or script rejects the whole form, and every edit stays in place for
    // correction.
    if (std::any_of(typed.begin(), typed.end(), ContainsTagOrScript)) {
        AppPrompt().ShowMessage(std::string(kTagsAndScriptsMessage), MessageIcon::Exclamation);
        return;
    }
    // A title shown without its ":" and left alone keeps the ":".
    for (std::size_t i = 0; i < CBaseItem::kFieldCount; ++i) {
        // For example, a stored "PIN:" is shown as "PIN"; leaving "PIN" keeps "PIN:", while typing
        // "Code" stores "Code".
        if (typed[i] != CustomDialogTitle(m_titles[i]))
            m_titles[i] = std::move(typed[i]);
    }
    std::uint16_t masks = 0;
    for (std::size_t i = 0; i < CBaseItem::kFieldCount; ++i) {
        if (m_maskBoxes[i]->isChecked())
            masks = static_cast<std::uint16_t>(masks | 1U << i);
    }
    // Bits above the ten fields are not the dialog's to change.
    m_masks = static_cast<std::uint16_t>((m_masks & 0xFC00U) | masks);
    accept();
}

} // namespace cofferly
