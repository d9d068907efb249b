/*
 * Shows icons in a fixed-size table for the user to pick one, and can add new custom icons from
 * image files. Fill builds the cells from IconAtGridPosition and stores each icon number in its
 * item's user data; Select maps a number back to its cell through GridPositionOfIcon. Selection
 * changes copy the selected cell's number into m_icon, which GetIcon returns. AddIconFiles saves
 * each image through the connector's writer, adds it to the session's custom icon list and refills
 * the grid, so the grid follows that list.
 */
#include "gui/dialogs/CChooseIconDlg.h"

#include "core/app/CSession.h"
#include "core/editors/IconGrid.h"
#include "core/model/CCustomIconRes.h"
#include "core/service/CDBConnector.h"
#include "core/service/CDBWriter.h"
#include "gui/views/CIconPainter.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace cofferly {

namespace {

// Each cell is 44 pixels square, leaving a margin around the 32-pixel icon.
constexpr int kCellSize = 44;
constexpr int kIconSize = 32;
// Custom icons are painted 3 pixels in from each edge of the 32-pixel pixmap.
constexpr int kCustomIconInset = 3;
constexpr int kThumbnailSize = 48;
// The grid's fixed height shows eight rows before scrolling.
constexpr int kVisibleRows = 8;
const QColor kSelectedCell(0, 192, 192);

// Renders one icon number into a transparent 32 x 32 pixmap; numbers from kStandardIconCount up
// are custom icons and get the inset.
QIcon CellIcon(std::uint16_t icon, const CCustomIconResList& customIcons) {
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const bool custom = icon >= kStandardIconCount;
    CIconPainter::Paint(painter, pixmap.rect(), icon, customIcons, custom ? kCustomIconInset : 0);
    // Painting is finished before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}

} // namespace

CChooseIconDlg::CChooseIconDlg(CSession& session, std::uint16_t icon, QWidget* parent)
    : QDialog(parent), m_session(session), m_icon(icon), m_grid(new QTableWidget(this)) {
    setObjectName("chooseIconDialog");
    setWindowTitle("Choose Icon");

    m_grid->setObjectName("iconGrid");
    m_grid->setColumnCount(static_cast<int>(kIconGridColumns));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setDefaultSectionSize(kCellSize);
    m_grid->verticalHeader()->setDefaultSectionSize(kCellSize);
    m_grid->setIconSize(QSize(kIconSize, kIconSize));
    m_grid->setShowGrid(false);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    QPalette palette = m_grid->palette();
    // Empty areas take the button colour, and the selected cell is drawn in kSelectedCell.
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    palette.setColor(QPalette::Highlight, kSelectedCell);
    m_grid->setPalette(palette);
    const int scrollWidth = m_grid->verticalScrollBar()->sizeHint().width();
    // Width is columns times 44, plus the scroll bar and 4 pixels for the frame; with 8 columns
    // and a 16-pixel bar that is 352 + 16 + 4 = 372. Height 44 x 8 + 4 = 356 fits exactly eight
    // rows.
    m_grid->setFixedSize(kCellSize * static_cast<int>(kIconGridColumns) + scrollWidth + 4,
                         kCellSize * kVisibleRows + 4);

    auto* addIcon = new QPushButton("Add Icon", this);
    addIcon->setObjectName("addIconButton");
    // Not auto-default, so Enter triggers OK rather than opening the file picker.
    addIcon->setAutoDefault(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("okButton");
    buttons->addButton(addIcon, QDialogButtonBox::ActionRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(buttons);

    connect(addIcon, &QPushButton::clicked, this, &CChooseIconDlg::OnAddIcon);
    connect(m_grid, &QTableWidget::itemSelectionChanged, this, &CChooseIconDlg::OnCellChanged);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Fill must come before Select, which looks up the items that Fill creates.
    Fill();
    Select(m_icon);
}

void CChooseIconDlg::Fill() {
    const CCustomIconResList& customIcons = m_session.CustomIcons();
    const std::size_t cells = IconGridCellCount(customIcons);
    const int columns = static_cast<int>(kIconGridColumns);
    m_grid->clear();
    // Rounds up to whole rows: 70 cells with 8 columns give (70 + 7) / 8 = 9 rows.
    m_grid->setRowCount(static_cast<int>((cells + kIconGridColumns - 1) / kIconGridColumns));
    for (std::size_t position = 0; position < cells; ++position) {
        const std::optional<std::uint16_t> icon = IconAtGridPosition(position, customIcons);
        // A position with no icon is left without an item, which is why Select checks for null.
        if (!icon)
            continue;
        auto* item = new QTableWidgetItem(CellIcon(*icon, customIcons), QString());
        // The icon number travels with the item, so a selection never has to be mapped back from
        // its position.
        item->setData(Qt::UserRole, *icon);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // Positions run across each row: position 10 with 8 columns lands in row 1, column 2.
        m_grid->setItem(static_cast<int>(position) / columns, static_cast<int>(position) % columns,
                        item);
    }
}

void CChooseIconDlg::Select(std::uint16_t icon) {
    const std::optional<std::size_t> position = GridPositionOfIcon(icon, m_session.CustomIcons());
    // An icon with no grid position leaves no cell selected, and m_icon keeps its value.
    if (!position)
        return;
    const int columns = static_cast<int>(kIconGridColumns);
    QTableWidgetItem* item =
        m_grid->item(static_cast<int>(*position) / columns, static_cast<int>(*position) % columns);
    if (item == nullptr)
        return;
    m_grid->setCurrentItem(item);
    m_grid->scrollToItem(item);
}

void CChooseIconDlg::OnCellChanged() {
    const QList<QTableWidgetItem*> selected = m_grid->selectedItems();
    // An empty selection leaves m_icon as it was, so GetIcon still returns the opening icon or the
    // last choice.
    if (!selected.isEmpty())
        m_icon = static_cast<std::uint16_t>(selected.front()->data(Qt::UserRole).toUInt());
}

void CChooseIconDlg::OnAddIcon() {
    QFileDialog files(this, "Add Icon");
    files.setObjectName("addIconFileDialog");
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setFileMode(QFileDialog::ExistingFiles);
    files.setNameFilter("Image Files (*.*)");
    files.setDefaultSuffix("(*.JPG;*.JPEG;*.BMP;*.PNG;)");
    if (files.exec() == QDialog::Accepted)
        AddIconFiles(files.selectedFiles());
}

int CChooseIconDlg::AddIconFiles(const QStringList& paths) {
    const std::shared_ptr<CDBWriter> writer = m_session.Connector()->GetWriter();
    CCustomIconResList& customIcons = m_session.CustomIcons();
    int added = 0;
    // Starts at the current icon, so when nothing is added the refill below reselects what was
    // selected.
    std::uint16_t last = m_icon;
    for (const QString& path : paths) {
        const QImage image(path);
        // Files that cannot be read as images are skipped without a message.
        if (image.isNull())
            continue;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image
            .scaled(kThumbnailSize, kThumbnailSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .save(&buffer, "PNG");
        std::string bytes(png.constData(), static_cast<std::size_t>(png.size()));
        std::uint16_t number = 0;
        // The writer assigns the new icon's number; a failed save skips the file without a
        // message.
        if (!writer || writer->SaveCustomIcon(bytes, number) != 1)
            continue;
        auto icon = std::make_unique<CCustomIconRes>();
        // The same PNG bytes that were saved are loaded locally, so the new icon shows without
        // reading it back.
        icon->LoadFromBytes(std::move(bytes), number);
        customIcons.Add(std::move(icon));
        last = number;
        ++added;
    }
    Fill();
    Select(last);
    // m_icon changes only when at least one icon was stored.
    if (added > 0)
        m_icon = last;
    return added;
}

} // namespace cofferly
