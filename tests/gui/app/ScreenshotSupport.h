#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace cofferly::guitest {

// A walk through windows that saves what a user sees, for people to look at: scripts/screenshot
// runs it on a virtual X display with COFFERLY_SCREENSHOT_DIR set; without it the test skips.
template <typename Fixture> class CScreenshotFixture : public Fixture {
protected:
    void SetUp() override {
        const char* folder = std::getenv("COFFERLY_SCREENSHOT_DIR");
        if (folder == nullptr || folder[0] == '\0')
            GTEST_SKIP() << "COFFERLY_SCREENSHOT_DIR is not set";
        m_folder = folder;
        std::filesystem::create_directories(m_folder);
        Fixture::SetUp();
    }

    void Save(QWidget* widget, const char* name) {
        ASSERT_NE(widget, nullptr) << name;
        // Let the window settle (layout, fonts, first paint) before taking its picture.
        QTest::qWait(300);
        const std::filesystem::path file = m_folder / (std::string(name) + ".png");
        EXPECT_TRUE(widget->grab().save(QString::fromStdString(file.string()))) << file;
    }

    std::filesystem::path m_folder;
};

} // namespace cofferly::guitest
