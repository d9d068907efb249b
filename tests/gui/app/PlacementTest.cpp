#include "AppFixture.h"

#include "core/app/CSession.h"

#include <QScreen>

namespace cofferly::guitest {
namespace {

class PlacementTest : public AppFixture {
protected:
    // Ends the running client the ordinary way (its placement is saved) and starts the next one.
    bool CloseAndStartAgain() {
        Frame()->close();
        m_app.reset();
        CDBConnector::SetInstance(nullptr);
        CAppPrefMgr::SetInstance(nullptr);
        return StartSignedIn();
    }
    std::string StoredText() const { return m_app->Session()->Prefs()->GetWindowPosText(); }
    static QRect WorkArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

TEST_F(PlacementTest, EmptyPlacementOpensTheDefaultSizeCentred) {
    ASSERT_TRUE(StartSignedIn());
    ASSERT_EQ(StoredText(), "");
    const QRect geometry = Frame()->geometry();
    EXPECT_FALSE(Frame()->isMaximized());
    EXPECT_EQ(geometry.size(), QSize(1024, 700));
    EXPECT_NEAR(geometry.center().x(), WorkArea().center().x(), 1);
    EXPECT_NEAR(geometry.center().y(), WorkArea().center().y(), 1);
}

TEST_F(PlacementTest, MaximisedOnCloseOpensMaximisedWithItsNormalRectangle) {
    ASSERT_TRUE(StartSignedIn());
    const QRect normal = Frame()->geometry();
    Frame()->showMaximized();
    ASSERT_TRUE(WaitFor([this] { return Frame()->isMaximized(); }));
    ASSERT_TRUE(CloseAndStartAgain());
    EXPECT_EQ(StoredText().substr(StoredText().size() - 4), "0001") << StoredText();
    EXPECT_TRUE(Frame()->isMaximized());
    EXPECT_EQ(Frame()->normalGeometry(), normal);
}

TEST_F(PlacementTest, RectangleHalfOffTheWorkAreaIsMovedBackIn) {
    ASSERT_TRUE(StartSignedIn());
    const QRect work = WorkArea();
    // 900 x 450 with half its width beyond the right edge.
    const int left = work.right() - 450;
    char text[80];
    std::snprintf(text, sizeof text, "%04d %04d %04d %04d 0000", left, work.top() + 20, left + 900,
                  work.top() + 470);
    ASSERT_NE(m_app->Session()->Prefs()->SetWindowPosText(text), 0);
    Frame()->hide();
    m_app.reset();
    CDBConnector::SetInstance(nullptr);
    CAppPrefMgr::SetInstance(nullptr);
    ASSERT_TRUE(StartSignedIn());
    ASSERT_EQ(StoredText(), text);
    const QRect geometry = Frame()->geometry();
    EXPECT_EQ(geometry.top(), work.top() + 20);
    // Moved left until its right edge meets the work area's (or, wider than the work area, its
    // left edge sits on the work area's).
    if (work.width() >= 900)
        EXPECT_EQ(geometry.right(), work.right());
    else
        EXPECT_EQ(geometry.left(), work.left());
    EXPECT_LT(geometry.left(), left);
}

} // namespace
} // namespace cofferly::guitest
