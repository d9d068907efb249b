/*
 * Builds a modal Yes/No dialog from a prompt and a list of duplicate records, showing the first
 * field of each record sorted. The caller reads the result of exec, and Count reports how many
 * records were passed in.
 */
#include "gui/dialogs/CDeDupeDlg.h"

#include "core/model/CRecord.h"
#include "gui/dialogs/QtText.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace cofferly {

CDeDupeDlg::CDeDupeDlg(const std::string& prompt, const std::vector<CRecord*>& duplicates,
                       QWidget* parent)
    : QDialog(parent), m_count(duplicates.size()) {
    setObjectName("dedupeDialog");
    setWindowTitle("Duplicate Records");
    auto* picture = new QLabel(this);
    // The application's window icon when one is set, else the standard question icon.
    const QIcon icon = QApplication::windowIcon().isNull()
                           ? style()->standardIcon(QStyle::SP_MessageBoxQuestion)
                           : QApplication::windowIcon();
    picture->setPixmap(icon.pixmap(32, 32));
    picture->setAlignment(Qt::AlignTop);
    auto* text = new QLabel(ToQt(prompt), this);
    text->setObjectName("dedupeText");
    text->setWordWrap(true);
    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addWidget(text, 1);
    auto* list = new QListWidget(this);
    list->setObjectName("dedupeList");
    // The list is for reading only; nothing in it can be selected.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    // Null entries are skipped here but still counted in m_count, which is the size of the whole
    // vector.
    for (const CRecord* record : duplicates) {
        if (record != nullptr)
            list->addItem(ToQt(record->GetField(0)));
    }
    list->sortItems();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, this);
    buttons->button(QDialogButtonBox::Yes)->setObjectName("yesButton");
    buttons->button(QDialogButtonBox::No)->setObjectName("noButton");
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(list, 1);
    layout->addWidget(buttons);
    setMinimumSize(380, 300);
    // Yes accepts and No rejects, so exec returns Accepted only for Yes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

} // namespace cofferly
