/*
 * Registers a decoder with CCustomIconRes that turns a custom icon's bytes into a QImage-backed
 * CQtPicture. It returns nullptr when the bytes are too long for an int length or QImage cannot
 * read them.
 */
#include "gui/views/CQtPicture.h"

#include <limits>
#include <memory>

namespace cofferly {

void InstallQtPictureDecoder() {
    CCustomIconRes::SetDecoder([](std::string_view bytes) -> std::unique_ptr<CPicture> {
        QImage image;
        if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
            !image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                                static_cast<int>(bytes.size())))
            return nullptr;
        return std::make_unique<CQtPicture>(std::move(image));
    });
}

} // namespace cofferly
