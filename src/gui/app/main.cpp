// The Cofferly desktop client. The command line is a file to import, or "/rl" to open the window
// 30 pixels off its saved place; Qt's own options are taken by QApplication first.

#include "gui/app/CCofferlyDesktopApp.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Ties the windows to the installed desktop entry (its name and icon in the task bar).
    QGuiApplication::setDesktopFileName(QStringLiteral("com.brindlecot.Cofferly"));
    cofferly::CCofferlyDesktopApp desktop;
    return desktop.Run(QApplication::arguments().mid(1));
}
