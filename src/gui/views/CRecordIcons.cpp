/*
 * Paints the icon for a record or type number into a transparent 16-pixel pixmap the first time it
 * is asked for, and keeps it as a QIcon in a map. Later calls return the cached icon; the
 * painter's block ends before the pixmap is copied into the icon.
 */
#include "gui/views/CRecordIcons.h"

#include "gui/views/CIconPainter.h"

#include <QPainter>
#include <QPixmap>

namespace cofferly {

namespace {
constexpr int kIconPixels = 16;
}

const QIcon& CRecordIcons::Icon(std::uint16_t number) {
    const auto found = m_cache.find(number);
    if (found != m_cache.end())
        return found->second;
    QPixmap pixmap(kIconPixels, kIconPixels);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        CIconPainter::Paint(painter, pixmap.rect(), number, m_customIcons);
    }
    return m_cache.emplace(number, QIcon(pixmap)).first->second;
}

} // namespace cofferly
