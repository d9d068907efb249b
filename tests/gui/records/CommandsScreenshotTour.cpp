// Not a check: the record commands' menus and busy window saved as pictures for people to look
// at. Without COFFERLY_SCREENSHOT_DIR it is skipped.

#include "RecordsFixture.h"
#include "gui/app/ScreenshotSupport.h"

#include "core/app/BusyCaptions.h"
#include "gui/app/CBasicProgressBar.h"
#include "gui/app/CRecordPopupMenu.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>

#include <chrono>
#include <memory>
#include <thread>

namespace cofferly::guitest {
namespace {

// The screen is grabbed rather than a widget because the popup menu, its group submenu and the
// item menu open outside the main window; the busy window is saved on its own through Save.
class CommandsScreenshotTour : public CScreenshotFixture<RecordsFixture> {
protected:
    // Menus are windows of their own: the picture is the screen around the main window.
    void SaveScreen(const char* name) {
        // The 300 ms wait lets menus that were just popped up be painted before the screen is
        // read.
        QTest::qWait(300);
        QScreen* screen = QGuiApplication::primaryScreen();
        ASSERT_NE(screen, nullptr);
        // The frame's rectangle is widened by 300 to the right and 200 downwards, so menus opening
        // past the window's edge stay in the picture; grabWindow with 0 reads that area of the
        // whole screen.
        const QRect area = Frame()->frameGeometry().adjusted(0, 0, 300, 200);
        const std::filesystem::path file = m_folder / (std::string(name) + ".png");
        EXPECT_TRUE(screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                        .save(QString::fromStdString(file.string())))
            << file;
    }
};

TEST_F(CommandsScreenshotTour, PopupMenuItemMenuAndDeleteBusyWindow) {
    ASSERT_TRUE(StartAs(e2e::kUser, e2e::kPassword));
    // A fixed position and size make pictures from different runs line up, and the window must be
    // active before its menus are opened.
    Frame()->setGeometry(40, 40, 1200, 760);
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    CRecord* record = RecordsIn("Shared", 1).front();
    SelectRows({record});

    CRecordListCtrl* list = View()->RecordList();
    // Centring the row and then waiting 100 ms lets visualRect return where the row is drawn now;
    // the menu opens over the centre of column 2 of that row.
    list->scrollTo(list->Model()->index(list->Model()->RowOf(record), 0),
                   QAbstractItemView::PositionAtCenter);
    QTest::qWait(100);
    const QRect row = list->visualRect(list->Model()->index(list->Model()->RowOf(record), 2));
    const QPoint at = list->viewport()->mapToGlobal(row.center());
    std::unique_ptr<CRecordPopupMenu> menu = Records().BuildPopupMenu();
    menu->popup(at);
    QTest::qWait(200);
    // Marking the group action active and popping its submenu at that action's top right corner
    // imitates hovering, so both menus appear in one picture.
    menu->setActiveAction(menu->GroupMenu()->menuAction());
    menu->GroupMenu()->popup(
        menu->mapToGlobal(menu->actionGeometry(menu->GroupMenu()->menuAction()).topRight()));
    SaveScreen("commands-popup-group");
    menu->GroupMenu()->hide();
    menu->hide();

    // The item menu is looked up by object name; without one called itemMenu the test stops here.
    QMenu* item = Frame()->menuBar()->findChild<QMenu*>("itemMenu");
    ASSERT_NE(item, nullptr);
    item->popup(Frame()->menuBar()->mapToGlobal(
        Frame()->menuBar()->actionGeometry(item->menuAction()).bottomLeft()));
    SaveScreen("commands-item-menu");
    item->hide();

    // The step is armed before Run and fires once a busy window exists, so the picture is taken
    // while the work is still under way; the test expects Finish to return true afterwards.
    CUiScript busy;
    busy.Then([] { return CBasicProgressBar::Current() != nullptr; },
              [this] { Save(CBasicProgressBar::Current(), "commands-busy-delete"); }, "busy");
    busy.Start();
    // The work passed in only sleeps for 1.5 s, long enough for the busy window to appear and be
    // saved; no record is deleted.
    CBasicProgressBar::Run(
        BusyMode::DeleteRecords,
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(1500)); }, Frame());
    EXPECT_TRUE(busy.Finish());
}

} // namespace
} // namespace cofferly::guitest
