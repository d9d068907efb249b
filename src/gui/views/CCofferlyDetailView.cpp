/*
 * Paints one record's detail pane: an icon with a bold header, then one title and value row per
 * content line, each flattened to a single line and elided to fit the width. Each paint also
 * rebuilds the rectangles of link values (field values with a link target, and the attachment
 * name) and of the attachment row. The mouse handlers hit-test against those rectangles, so they
 * reflect only the latest paint. A click on a link opens its target or asks for the attachment; a
 * double click elsewhere asks for editing.
 */
#include "gui/views/CCofferlyDetailView.h"

#include "core/platform/TextCodec.h"
#include "core/view/DetailLinks.h"
#include "gui/platform/ShellOpen.h"
#include "gui/views/CIconPainter.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace cofferly {

namespace {

constexpr int kMargin = 8;
constexpr int kHeaderIcon = 32;
constexpr int kLineGap = 4;

// Pane texts are drawn on one line each, so the note's line breaks become spaces.
QString OneLine(const std::string& cp1252) {
    // Stored texts are cp1252 and are converted to UTF-8 before Qt sees them.
    QString text = QString::fromStdString(Cp1252ToUtf8(cp1252));
    // "\r\n" goes first so a two-character break becomes one space: "a\r\nb" gives "a b", not "a
    // b".
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

} // namespace

CCofferlyDetailView::CCofferlyDetailView(const CCustomIconResList& customIcons, QWidget* parent)
    : QWidget(parent), m_customIcons(customIcons) {
    setObjectName(QStringLiteral("detailPane"));
    // paintEvent fills the whole rect itself, so Qt can skip clearing the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumWidth(120);
    // Move events then arrive without a pressed button, letting the cursor change over links.
    setMouseTracking(true);
}

void CCofferlyDetailView::ShowContent(CDetailPaneContent content) {
    m_content = std::move(content);
    update();
}

void CCofferlyDetailView::Clear() {
    m_content.reset();
    update();
}

void CCofferlyDetailView::paintEvent(QPaintEvent*) {
    // Rebuilt on every paint: after Clear() no hot areas remain, so clicks on the empty pane do
    // nothing.
    m_hotAreas.clear();
    m_attachmentLine = QRect();
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setPen(Qt::gray);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!m_content)
        return;

    const int textWidth = width() - 2 * kMargin;
    QRect iconRect(kMargin, kMargin, kHeaderIcon, kHeaderIcon);
    CIconPainter::Paint(painter, iconRect, m_content->icon, m_customIcons);

    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    const QFontMetrics plainMetrics(font());
    painter.setPen(palette().color(QPalette::Text));

    painter.setFont(bold);
    const int headerLeft = iconRect.right() + 1 + kMargin;
    // The width can go negative on a narrow pane; the elide width below is clamped to zero.
    const QRect headerRect(headerLeft, kMargin, width() - headerLeft - kMargin, kHeaderIcon);
    painter.drawText(headerRect, Qt::AlignVCenter | Qt::AlignLeft,
                     boldMetrics.elidedText(OneLine(m_content->header), Qt::ElideRight,
                                            std::max(0, headerRect.width())));

    int y = iconRect.bottom() + 1 + kMargin;
    // Each row is as tall as the taller font plus the gap, e.g. bold 16 and plain 15 give 20.
    const int lineHeight = std::max(boldMetrics.height(), plainMetrics.height()) + kLineGap;
    for (const CDetailPaneContent::Line& line : m_content->lines) {
        const QString title = OneLine(line.title);
        painter.setFont(bold);
        const QString shownTitle = boldMetrics.elidedText(title, Qt::ElideRight, textWidth);
        painter.drawText(kMargin, y + boldMetrics.ascent(), shownTitle);
        // The value starts one space after the elided title, not after the full title.
        const int valueLeft = kMargin + boldMetrics.horizontalAdvance(shownTitle) +
                              plainMetrics.horizontalAdvance(QLatin1Char(' '));
        // When the title fills the pane, room is zero and the value elides to nothing.
        const int room = std::max(0, width() - kMargin - valueLeft);
        const QString shownValue =
            plainMetrics.elidedText(OneLine(line.value), Qt::ElideRight, room);
        // Only field values are checked for a link target; an attachment row is a link with an
        // empty target.
        const std::optional<std::string> target = line.kind == CDetailPaneContent::LineKind::Field
                                                      ? LinkTarget(line.value)
                                                      : std::nullopt;
        const bool attachment = line.kind == CDetailPaneContent::LineKind::Attachment;
        const bool link = target.has_value() || attachment;
        QFont valueFont = font();
        valueFont.setUnderline(link);
        painter.setFont(valueFont);
        painter.setPen(palette().color(link ? QPalette::Link : QPalette::Text));
        painter.drawText(valueLeft, y + plainMetrics.ascent(), shownValue);
        painter.setPen(palette().color(QPalette::Text));
        if (link) {
            // The hot area covers only the drawn, possibly elided value, not the rest of the row.
            m_hotAreas.push_back({QRect(valueLeft, y, plainMetrics.horizontalAdvance(shownValue),
                                        plainMetrics.height()),
                                  target.value_or(std::string()), attachment});
        }
        // The full-width row is kept for double clicks; with several attachment rows the last one
        // wins.
        if (attachment)
            m_attachmentLine = QRect(0, y, width(), lineHeight);
        y += lineHeight;
    }
}

// Areas are searched in paint order, so the first containing rectangle wins.
const CCofferlyDetailView::HotArea* CCofferlyDetailView::HotAreaAt(const QPoint& position) const {
    for (const HotArea& area : m_hotAreas) {
        if (area.rect.contains(position))
            return &area;
    }
    return nullptr;
}

void CCofferlyDetailView::mouseMoveEvent(QMouseEvent* event) {
    setCursor(HotAreaAt(event->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void CCofferlyDetailView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        if (const HotArea* area = HotAreaAt(event->position().toPoint())) {
            if (area->attachment)
                emit AttachmentOpenRequested();
            else
                ShellOpen(area->target);
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void CCofferlyDetailView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!m_content || event->button() != Qt::LeftButton)
        return;
    const QPoint position = event->position().toPoint();
    // A double click anywhere off the attachment row asks for the record editor.
    if (!m_attachmentLine.contains(position)) {
        emit EditRequested();
        return;
    }
    // The first click of the pair already asked for the dialog when it hit the name itself.
    const HotArea* area = HotAreaAt(position);
    // A double click on the attachment row but off its name opens the attachment.
    if (area == nullptr || !area->attachment)
        emit AttachmentOpenRequested();
}

void CCofferlyDetailView::contextMenuEvent(QContextMenuEvent* event) {
    emit MenuRequested(event->globalPos());
}

} // namespace cofferly
