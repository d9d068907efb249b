/*
 * Builds QTextDocuments for paper and sends them through Qt's print or preview dialog. A list
 * document reads the table view's model through its roles: icon numbers become images, marker
 * icons become images, and everything else is display text. Columns follow the header's visual
 * order, with hidden ones skipped. A record document comes from the same content builder as the
 * detail pane. Printing checks the print gate through MayPrint first; preview checks only the view
 * mode.
 */
#include "gui/views/CRecordPrinter.h"

#include "core/app/CSession.h"
#include "core/model/CDatabaseObj.h"
#include "core/model/CRecord.h"
#include "core/model/CUserItem.h"
#include "core/model/Permissions.h"
#include "core/view/CDetailPaneContent.h"
#include "core/view/CMainViewState.h"
#include "gui/dialogs/QtText.h"
#include "gui/platform/CQtPrompt.h"
#include "gui/views/CCofferlyDesktopView.h"
#include "gui/views/CIconPainter.h"
#include "gui/views/CRecordListCtrl.h"
#include "gui/views/CRecordListModel.h"

#include <QComboBox>
#include <QDateTime>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace cofferly {
namespace {

// Icon size in list cells and marker images.
constexpr int kListIcon = 16;
// Size of the record icon beside a printed record's header line.
constexpr int kHeaderIcon = 32;
constexpr qreal kListPointSize = 8;
// A table cell's padding on both sides, its borders and a little air.
constexpr int kCellPadding = 3;
// With 3-pixel padding this is 14 pixels added to a fixed column's text width. For example, a
// 50-pixel widest text gives a 64-pixel column.
constexpr int kCellRoom = 2 * kCellPadding + 2 + 6;
constexpr qreal kRecordPointSize = 10;

// Record icons as images the document shows by name.
QString AddIcon(QTextDocument& document, std::uint16_t icon, int pixels,
                const CCustomIconResList& customIcons) {
    // The name holds both the icon number and the size, so icon 5 at 16 and at 32 pixels are
    // separate resources. Each one is painted once per document.
    const QString name = QStringLiteral("cofferly-icon:%1-%2").arg(icon).arg(pixels);
    if (document.resource(QTextDocument::ImageResource, QUrl(name)).isNull()) {
        // At the size the painter picks its pictures for, as on screen.
        QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        CIconPainter::Paint(painter, image.rect(), icon, customIcons);
        painter.end();
        document.addResource(QTextDocument::ImageResource, QUrl(name), image);
    }
    return name;
}

QString AddMarker(QTextDocument& document, const QIcon& marker) {
    // The icon's cache key names the resource, so each distinct marker icon is turned into an
    // image only once per document.
    const QString name = QStringLiteral("cofferly-marker:%1").arg(marker.cacheKey());
    if (document.resource(QTextDocument::ImageResource, QUrl(name)).isNull())
        document.addResource(QTextDocument::ImageResource, QUrl(name),
                             marker.pixmap(kListIcon).toImage());
    return name;
}

void InsertImage(QTextCursor& cursor, const QString& name, int pixels) {
    QTextImageFormat image;
    image.setName(name);
    // An explicit width and height make the document draw the image at this size whatever the
    // resource's own size is.
    image.setWidth(pixels);
    image.setHeight(pixels);
    image.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    cursor.insertImage(image);
}

// Each column's width: a column of short texts as wide as its heading and longest value, so
// that neither breaks; columns holding long values share the rest of the page and wrap.
QList<QTextLength> ColumnWidths(const QAbstractItemModel& model, const std::vector<int>& columns,
                                const QFont& font) {
    // Headings print bold, so they are measured in bold.
    QFont boldFont = font;
    boldFont.setBold(true);
    const QFontMetrics plain(font);
    const QFontMetrics bold(boldFont);
    // For example, with an average character width of 6 pixels, a column wider than 120 pixels
    // gets a variable width.
    const int limit = 20 * plain.averageCharWidth();
    QList<QTextLength> widths;
    for (int column : columns) {
        int width = std::max(
            kListIcon, bold.horizontalAdvance(model.headerData(column, Qt::Horizontal).toString()));
        // Scanning stops as soon as a value exceeds the limit, so a long column is not measured
        // row by row.
        for (int row = 0; row < model.rowCount() && width <= limit; ++row)
            width = std::max(width,
                             plain.horizontalAdvance(model.index(row, column).data().toString()));
        // A variable length with no value lets the table share the space left on the page among
        // these columns.
        widths << (width > limit ? QTextLength(QTextLength::VariableLength, 0)
                                 : QTextLength(QTextLength::FixedLength, width + kCellRoom));
    }
    return widths;
}

std::unique_ptr<QTextDocument> NewDocument(qreal pointSize) {
    auto document = std::make_unique<QTextDocument>();
    QFont font = document->defaultFont();
    font.setPointSizeF(pointSize);
    document->setDefaultFont(font);
    return document;
}

// The dialog emits paintRequested whenever it redraws its pages. The document is captured by
// reference, which holds because exec() blocks until the dialog closes. The result is true whether
// or not anything was printed from the preview.
bool PreviewThroughDialog(QTextDocument& document, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Cofferly records"));
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("printPreviewDialog"));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&document](QPrinter* target) { document.print(target); });
    preview.exec();
    return true;
}

} // namespace

bool CRecordPrinter::PrintRecordList(CCofferlyDesktopView& view, bool preview, QWidget* parent) {
    // Both commands work only on the list, and both refuse with a message in any other mode.
    if (view.Mode() != CMainViewState::kList) {
        AppPrompt().ShowMessage(std::string(preview ? kPreviewOnlyInList : kPrintOnlyInList),
                                MessageIcon::Exclamation);
        return false;
    }
    // Only real printing needs the print right; preview skips the gate.
    if (!preview && !MayPrint(view))
        return false;
    // The heading printed above the table is the group box's current text.
    const std::unique_ptr<QTextDocument> document = ListDocument(
        *view.RecordList(), view.GroupBox()->currentText(), view.Session().CustomIcons());
    // A list is wider than it is long per row: the page starts turned.
    return preview ? PreviewThroughDialog(*document, parent)
                   : PrintThroughDialog(*document, QPageLayout::Landscape, parent);
}

bool CRecordPrinter::PrintSelectedRecord(CCofferlyDesktopView& view, QWidget* parent) {
    const CRecord* record = view.GetSelectedRecord();
    // With no selected record nothing is printed and the result is false.
    return record != nullptr && PrintRecord(view, *record, parent);
}

bool CRecordPrinter::PrintRecord(CCofferlyDesktopView& view, const CRecord& record,
                                 QWidget* parent) {
    if (!MayPrint(view))
        return false;
    const std::unique_ptr<QTextDocument> document = RecordDocument(
        record, view.Session().Database(), view.IsUnmasked(), view.Session().CustomIcons());
    return PrintThroughDialog(*document, QPageLayout::Portrait, parent);
}

std::unique_ptr<QTextDocument> CRecordPrinter::ListDocument(const QTableView& list,
                                                            const QString& heading,
                                                            const CCustomIconResList& customIcons) {
    auto document = NewDocument(kListPointSize);
    QTextCursor cursor(document.get());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat title = bold;
    // With the 8-point list font, the title is 12 points.
    title.setFontPointSize(kListPointSize * 1.5);
    cursor.insertText(heading, title);
    cursor.insertBlock();
    cursor.insertText(QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat),
                      QTextCharFormat());

    // The columns as the header shows them: in their visual order, hidden ones left out.
    const QAbstractItemModel& model = *list.model();
    const QHeaderView& header = *list.horizontalHeader();
    std::vector<int> columns;
    // Walking visual positions and mapping each to its logical section keeps the on-screen column
    // order even after the user has dragged columns.
    for (int visual = 0; visual < header.count(); ++visual) {
        const int logical = header.logicalIndex(visual);
        if (logical >= 0 && !header.isSectionHidden(logical))
            columns.push_back(logical);
    }
    const int rows = model.rowCount();
    // With no visible column the document holds only the heading and date.
    if (columns.empty())
        return document;

    QTextTableFormat format;
    // One header row, which a QTextDocument repeats at the top of each printed page.
    format.setHeaderRowCount(1);
    format.setCellPadding(kCellPadding);
    format.setCellSpacing(0);
    format.setBorder(1);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setBorderBrush(QColor(0xc0, 0xc0, 0xc0));
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    format.setTopMargin(8);
    format.setColumnWidthConstraints(ColumnWidths(model, columns, document->defaultFont()));
    // One extra row holds the headings.
    QTextTable* table = cursor.insertTable(rows + 1, static_cast<int>(columns.size()), format);
    QTextCharFormat headerCell = bold;
    headerCell.setBackground(QColor(0xe8, 0xe8, 0xe8));
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        QTextCursor cell = table->cellAt(0, c).firstCursorPosition();
        // The cell format carries the grey background; the char format passed to insertText
        // colours only the text run.
        table->cellAt(0, c).setFormat(headerCell);
        cell.insertText(model.headerData(columns[c], Qt::Horizontal).toString(), headerCell);
    }
    for (int row = 0; row < rows; ++row) {
        for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
            const QModelIndex index = model.index(row, columns[c]);
            QTextCursor cell = table->cellAt(row + 1, c).firstCursorPosition();
            // A cell shows one thing only, checked in this order: the icon number for the icon
            // column, then a non-null marker icon, then the display text.
            if (const QVariant icon = index.data(CRecordListModel::kIconRole); icon.isValid()) {
                InsertImage(cell,
                            AddIcon(*document, static_cast<std::uint16_t>(icon.toUInt()), kListIcon,
                                    customIcons),
                            kListIcon);
            } else if (const QVariant marker = index.data(Qt::DecorationRole);
                       marker.canConvert<QIcon>() && !marker.value<QIcon>().isNull()) {
                InsertImage(cell, AddMarker(*document, marker.value<QIcon>()), kListIcon);
            } else {
                cell.insertText(index.data(Qt::DisplayRole).toString());
            }
        }
    }
    return document;
}

std::unique_ptr<QTextDocument>
CRecordPrinter::RecordDocument(const CRecord& record, const CDatabaseObj& database, bool unmasked,
                               const CCustomIconResList& customIcons) {
    // The same lines as the detail pane, masked or unmasked as requested.
    const CDetailPaneContent content =
        CDetailPaneContent::Build(record, database.GetTypes(), database.GetGroups(), unmasked);
    auto document = NewDocument(kRecordPointSize);
    QTextCursor cursor(document.get());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat header = bold;
    // The header line prints at 14 points beside the 32-pixel icon.
    header.setFontPointSize(kRecordPointSize * 1.4);
    InsertImage(cursor, AddIcon(*document, content.icon, kHeaderIcon, customIcons), kHeaderIcon);
    cursor.insertText(QStringLiteral("  ") + ToQt(content.header), header);

    QTextBlockFormat line;
    line.setTopMargin(4);
    for (const CDetailPaneContent::Line& item : content.lines) {
        cursor.insertBlock(line);
        cursor.insertText(ToQt(item.title), bold);
        cursor.insertText(QStringLiteral(" "), QTextCharFormat());
        // Unlike the pane, paper has room for the note's own lines.
        QString value = ToQt(item.value);
        // CRLF is replaced first, so each pair becomes one line break rather than two. Lone LF and
        // CR are handled next.
        value.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
        value.replace(QLatin1Char('\n'), QChar::LineSeparator);
        value.replace(QLatin1Char('\r'), QChar::LineSeparator);
        cursor.insertText(value, QTextCharFormat());
    }
    return document;
}

bool CRecordPrinter::MayPrint(CCofferlyDesktopView& view) {
    const CUserItem* user = view.Session().CurrentUser();
    // Without a current user, printing is refused silently.
    if (user == nullptr)
        return false;
    const GateResult gate = CheckGate(Gate::Print, *user);
    // A refusal shows the gate's own message.
    if (!gate.allowed)
        AppPrompt().ShowMessage(std::string(gate.message), MessageIcon::Exclamation);
    return gate.allowed;
}

bool CRecordPrinter::PrintThroughDialog(QTextDocument& document,
                                        QPageLayout::Orientation orientation, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Cofferly records"));
    printer.setPageOrientation(orientation);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("printDialog"));
    // A cancelled dialog prints nothing.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    document.print(&printer);
    // False also when the printer reports an error after printing.
    return printer.printerState() != QPrinter::Error;
}

} // namespace cofferly
