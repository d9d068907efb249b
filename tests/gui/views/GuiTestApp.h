#pragma once

#include <QApplication>

namespace cofferly::gui_testing {

// The one application object of the test program, made on first use.
inline QApplication& EnsureApplication() {
    static int argc = 1;
    static char name[] = "test_gui_views";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr)
        new QApplication(argc, argv);
    return *static_cast<QApplication*>(QApplication::instance());
}

} // namespace cofferly::gui_testing
