#pragma once

#include "core/view/CDetailPaneContent.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

namespace cofferly {

class CCustomIconResList;

// The detail pane beside the record list: the selected record's icon and field 1, its group,
// its non-empty fields, attachment and note, drawn on a solid background inside a one-pixel
// grey frame. Keeps copies of the texts it shows, never the record.
class CCofferlyDetailView : public QWidget {
    Q_OBJECT
public:
    // The icons must outlive the pane.
    explicit CCofferlyDetailView(const CCustomIconResList& customIcons, QWidget* parent = nullptr);

    void ShowContent(CDetailPaneContent content);
    void Clear();
    // What the pane shows now; nothing when it is clear.
    const std::optional<CDetailPaneContent>& Content() const { return m_content; }

    // A link the last painting drew: where it is and what clicking it opens. The attachment's
    // name is a link too; it has no target and asks for the download dialog instead.
    struct HotArea {
        QRect rect;
        std::string target;
        bool attachment = false;
    };
    const std::vector<HotArea>& HotAreas() const { return m_hotAreas; }

signals:
    void EditRequested();
    // A click on the attachment's name, or a double click anywhere on its line.
    void AttachmentOpenRequested();
    void MenuRequested(const QPoint& globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    const HotArea* HotAreaAt(const QPoint& position) const;

    const CCustomIconResList& m_customIcons;
    std::optional<CDetailPaneContent> m_content;
    std::vector<HotArea> m_hotAreas;
    // The whole "Attachment:" line of the last painting; empty without an attachment.
    QRect m_attachmentLine;
};

} // namespace cofferly
