#pragma once

#include <QIcon>
#include <QPixmap>
#include <QRect>

#include <cstdint>

class QPainter;

namespace cofferly {

class CCustomIconResList;

// Draws a record icon by its number: one of the 64 standard pictures in the size the
// rectangle calls for, or the company's custom icon scaled into the rectangle; a number
// without a picture draws nothing. GUI thread only (the pictures are cached).
class CIconPainter {
public:
    // inset shrinks the rectangle on every side before a custom icon is drawn into it.
    static void Paint(QPainter& painter, const QRect& rect, std::uint16_t icon,
                      const CCustomIconResList& customIcons, int inset = 0);
    // The standard picture at one of the embedded sizes (16, 22, 32) or rendered from its
    // drawing at any other size; a null pixmap for a number outside the set.
    static QPixmap StandardPixmap(std::uint16_t icon, int pixels);
    // The view's other pictures by name: "markers/note", "markers/attachment",
    // "buttons/details", "buttons/mask", "buttons/reload".
    static QIcon ViewIcon(const char* name);
};

} // namespace cofferly
