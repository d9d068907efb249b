/*
 * Tests the static painting helpers of CIconPainter on transparent ARGB canvases. AnyPixel decides
 * whether anything was drawn by scanning a rectangle for nonzero alpha. The tests cover the
 * standard icons at four sizes and a custom icon built from PNG bytes through the Qt picture
 * decoder. They also cover what happens when the custom number is missing, and how a standard icon
 * is placed in a narrow cell.
 */
#include "gui/views/CIconPainter.h"
#include "core/model/CCustomIconRes.h"
#include "gui/views/CQtPicture.h"

#include "GuiTestApp.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>

namespace cofferly {
namespace {

QImage Canvas(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

bool AnyPixel(const QImage& image, const QRect& area) {
    // QRect's bottom() and right() are inclusive. They equal top + height - 1, so <= visits the
    // whole area and nothing beyond.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}

TEST(CIconPainterTest, EveryStandardIconExistsInEverySize) {
    gui_testing::EnsureApplication();
    // Numbers 0 to 63 must each give a square pixmap of the asked size, and 64 must give a null
    // one.
    for (std::uint16_t icon = 0; icon < 64; ++icon) {
        for (const int pixels : {16, 22, 32, 120}) {
            const QPixmap pixmap = CIconPainter::StandardPixmap(icon, pixels);
            ASSERT_FALSE(pixmap.isNull()) << icon << " at " << pixels;
            EXPECT_EQ(pixmap.size(), QSize(pixels, pixels)) << icon;
        }
    }
    EXPECT_TRUE(CIconPainter::StandardPixmap(64, 16).isNull());
    EXPECT_FALSE(CIconPainter::ViewIcon("markers/attachment").isNull());
}

TEST(CIconPainterTest, CustomIconIsDrawnInsideTheInsetAndAMissingNumberDrawsNothing) {
    gui_testing::EnsureApplication();
    InstallQtPictureDecoder();
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(red.save(&buffer, "PNG"));
    CCustomIconResList custom;
    auto icon = std::make_unique<CCustomIconRes>();
    // The custom icon is registered under number 70, the number the Paint call below looks up.
    ASSERT_TRUE(icon->LoadFromBytes(png.toStdString(), 70));
    custom.Add(std::move(icon));
    auto broken = std::make_unique<CCustomIconRes>();
    EXPECT_FALSE(broken->LoadFromBytes("not a picture", 71));

    QImage cell = Canvas(27, 20);
    {
        QPainter painter(&cell);
        // With an inset of 4, the top 4 rows and left 4 columns stay transparent. The pixel at the
        // cell's centre is the icon's red.
        CIconPainter::Paint(painter, cell.rect(), 70, custom, 4);
    }
    EXPECT_FALSE(AnyPixel(cell, QRect(0, 0, 27, 4)));
    EXPECT_FALSE(AnyPixel(cell, QRect(0, 0, 4, 20)));
    EXPECT_EQ(QColor(cell.pixel(13, 10)), QColor(Qt::red));

    QImage empty = Canvas(27, 20);
    {
        QPainter painter(&empty);
        // A number absent from the list, and a known number with an empty list, both leave the
        // canvas fully transparent.
        CIconPainter::Paint(painter, empty.rect(), 72, custom, 4);
        CIconPainter::Paint(painter, empty.rect(), 70, CCustomIconResList(), 4);
    }
    EXPECT_FALSE(AnyPixel(empty, empty.rect()));
    // Clearing the decoder on CCustomIconRes keeps it from reaching later tests.
    CCustomIconRes::SetDecoder(nullptr);
}

TEST(CIconPainterTest, StandardIconIsCentredAndShrunkToANarrowCell) {
    gui_testing::EnsureApplication();
    QImage cell = Canvas(14, 40);
    {
        QPainter painter(&cell);
        CIconPainter::Paint(painter, cell.rect(), 31, CCustomIconResList());
    }
    EXPECT_TRUE(AnyPixel(cell, cell.rect()));
    // A square icon no wider than 14 pixels, centred in 40 rows, leaves at least 13 empty rows
    // above it. Only the top 10 are checked.
    EXPECT_FALSE(AnyPixel(cell, QRect(0, 0, 14, 10)));
}

} // namespace
} // namespace cofferly
