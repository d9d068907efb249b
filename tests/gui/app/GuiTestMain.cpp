// The window tests need one QApplication for the whole run, made before any test. They run
// without a display, also when CTest lists them, on one screen of a common desktop size (the
// offscreen platform's own is smaller than the main window's minimum size).

#include <gtest/gtest.h>

#include <QApplication>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    const std::filesystem::path screens =
        std::filesystem::temp_directory_path() /
        ("cofferly-gui-screens-" + std::to_string(::getpid()) + ".json");
    std::ofstream(screens) << R"({"screens": [{"name": "Screen1", "x": 0, "y": 0, )"
                           << R"("width": 1920, "height": 1080, "logicalDpi": 96, )"
                           << R"("logicalBaseDpi": 96, "dpr": 1}]})";
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform == nullptr || std::string(platform) == "offscreen")
        setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens.string()).c_str(), 1);
    int result = 0;
    {
        QApplication application(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    std::filesystem::remove(screens);
    return result;
}
