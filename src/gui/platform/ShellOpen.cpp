#include "gui/platform/ShellOpen.h"

#include <QDesktopServices>
#include <QUrl>

namespace cofferly {

bool ShellOpen(const std::string& url) {
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

} // namespace cofferly
