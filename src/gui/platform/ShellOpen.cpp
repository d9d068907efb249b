#include "gui/platform/ShellOpen.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace cofferly {

bool ShellOpen(const std::string& url) {
    const QString text = QString::fromStdString(url);
    if (QDesktopServices::openUrl(QUrl(text)))
        return true;
    // Platforms without desktop services (offscreen, minimal) still have the desktop's opener.
    return QProcess::startDetached("xdg-open", {text});
}

} // namespace cofferly
