/*
 * Starts xdg-email detached, with each value as a separate argument, so no shell quoting applies.
 */
#include "gui/platform/ShellMail.h"

#include <QProcess>
#include <QString>

namespace cofferly {

bool ShellMail(const std::string& subject, const std::filesystem::path& attachment) {
    return QProcess::startDetached("xdg-email",
                                   {"--subject", QString::fromStdString(subject), "--attach",
                                    QString::fromStdString(attachment.string())});
}

} // namespace cofferly
