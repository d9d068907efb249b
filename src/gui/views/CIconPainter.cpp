/*
 * Draws record icons from pictures built into the program's resources, and draws custom icons.
 * Paint asks CIconChoice which kind and size a rectangle calls for. It then either centres a
 * cached standard pixmap or scales a custom CQtPicture into an inset rectangle. StandardPixmap
 * loads the embedded PNG sizes directly and renders every other size from the SVG, keeping each
 * result in a process-wide cache keyed by size and icon. Every resource lookup first calls
 * EnsureResources so that the resources are registered.
 */
#include "gui/views/CIconPainter.h"

#include "core/view/CIconChoice.h"
#include "gui/views/CQtPicture.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>

// The pictures live in a static library, so nothing registers them before the first use; the
// macro only works outside a namespace.
static void InitViewPictures() {
    Q_INIT_RESOURCE(viewpictures);
}

namespace cofferly {

namespace {

// The side in pixels of the picture to draw: an embedded size, or for the largest the
// rectangle's shorter side, drawn from the picture's scalable form.
int PixelsFor(CIconChoice::Size size, const QRect& rect) {
    switch (size) {
    case CIconChoice::Size::Small:
        return 16;
    case CIconChoice::Size::Medium:
        return 22;
    case CIconChoice::Size::Large:
        return 32;
    case CIconChoice::Size::Largest:
        break;
    }
    // For Largest, the square fits the shorter side: a 48 by 40 rectangle gives 40.
    return std::min(rect.width(), rect.height());
}

QString ResourcePath(std::uint16_t icon, const char* folder, const char* suffix) {
    // Icon 7 with folder "16" and suffix "png" gives ":/view/record/16/07.png"; the number is
    // zero-padded to two digits.
    return QStringLiteral(":/view/record/%1/%2.%3")
        .arg(QLatin1String(folder))
        .arg(icon, 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(suffix));
}

void EnsureResources() {
    // A function-local static is initialised once, so the resources are registered on the first
    // call only.
    static const bool done = [] {
        InitViewPictures();
        return true;
    }();
    (void)done;
}

} // namespace

QPixmap CIconPainter::StandardPixmap(std::uint16_t icon, int pixels) {
    if (icon >= CIconChoice::kStandardCount || pixels <= 0)
        return QPixmap();
    EnsureResources();
    static QHash<quint64, QPixmap> cache;
    // The size sits above the 16 bits the icon fills, so no two pairs share a key: 22 pixels and
    // icon 5 give 22 × 65536 + 5 = 1441797.
    const quint64 key = (static_cast<quint64>(pixels) << 16) | icon;
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;

    QPixmap pixmap;
    // Only the three embedded sizes exist as PNG files; any other size is rendered from the SVG.
    if (pixels == 16 || pixels == 22 || pixels == 32) {
        pixmap.load(ResourcePath(icon, QByteArray::number(pixels).constData(), "png"));
    } else {
        QSvgRenderer renderer(ResourcePath(icon, "svg", "svg"));
        QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter imagePainter(&image);
        renderer.render(&imagePainter);
        // The painter must finish before the image is turned into a pixmap.
        imagePainter.end();
        pixmap = QPixmap::fromImage(image);
    }
    cache.insert(key, pixmap);
    return pixmap;
}

void CIconPainter::Paint(QPainter& painter, const QRect& rect, std::uint16_t icon,
                         const CCustomIconResList& customIcons, int inset) {
    const CIconChoice choice = CIconChoice::For(icon, rect.width(), rect.height(), customIcons);
    if (choice.kind == CIconChoice::Kind::Standard) {
        QPixmap pixmap = StandardPixmap(icon, PixelsFor(choice.size, rect));
        if (pixmap.isNull())
            return;
        // A picture larger than a narrow rectangle is shrunk to fit rather than cut off.
        if (pixmap.width() > rect.width() || pixmap.height() > rect.height())
            pixmap = pixmap.scaled(rect.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // The pixmap is placed at the origin and shifted so its centre meets the rectangle's: a
        // 32-pixel pixmap in a 40-pixel rectangle at (10,10) lands at (14,14).
        const QRect target(QPoint(0, 0), pixmap.size());
        painter.drawPixmap(target.translated(rect.center() - target.center()), pixmap);
        return;
    }
    if (choice.kind != CIconChoice::Kind::Custom)
        return;
    // Only pictures decoded by InstallQtPictureDecoder are CQtPicture; any other picture draws
    // nothing.
    const auto* picture = dynamic_cast<const CQtPicture*>(choice.custom->GetPicture());
    const QRect target = rect.adjusted(inset, inset, -inset, -inset);
    if (picture == nullptr || picture->Image().isNull() || target.isEmpty())
        return;
    // save and restore keep the smooth-scaling hint out of the caller's later drawing.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture->Image());
    painter.restore();
}

QIcon CIconPainter::ViewIcon(const char* name) {
    EnsureResources();
    // "markers/note" loads ":/view/markers/note.png".
    return QIcon(QStringLiteral(":/view/%1.png").arg(QLatin1String(name)));
}

} // namespace cofferly
