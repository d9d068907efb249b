#pragma once

#include "core/model/CCustomIconRes.h"

#include <QImage>

namespace cofferly {

// A custom icon decoded by Qt.
class CQtPicture : public CPicture {
public:
    explicit CQtPicture(QImage image) : m_image(std::move(image)) {}
    const QImage& Image() const { return m_image; }

private:
    QImage m_image;
};

// Makes every later custom icon load decode its bytes with QImage (PNG, JPEG, BMP, GIF, ICO
// and whatever image plug-ins are installed). Call it before the custom icons are loaded.
void InstallQtPictureDecoder();

} // namespace cofferly
