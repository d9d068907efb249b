#pragma once

#include "core/platform/TextCodec.h"

#include <QString>

#include <string>
#include <string_view>

namespace cofferly {

// Vault texts are Windows-1252 bytes; widgets hold Unicode.
inline QString ToQt(std::string_view text) {
    return QString::fromStdString(Cp1252ToUtf8(text));
}

inline std::string FromQt(const QString& text) {
    return Utf8ToCp1252(text.toStdString());
}

} // namespace cofferly
