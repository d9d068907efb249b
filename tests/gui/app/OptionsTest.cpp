/*
 * Tests of options that act on the signed-in main window. They cover the detail pane's link and
 * copy commands with the clipboard clear timer, the list font and row colour set on the options
 * sheet, hidden columns and stored column widths, and minimising to the tray with the
 * run-at-startup entry. The file's helpers find the record list by object name, select a row by
 * cell text, and read the model's header labels. Most changes go through the fixture's RunOptions,
 * whose first argument is an options page index. Two tests restart the client to show that the
 * change was stored.
 */
#include "ViewFixture.h"

#include "core/model/CShowColumns.h"
#include "core/prefs/CRunAtStartup.h"
#include "gui/app/CTrayIcon.h"
#include "gui/views/CClipboardKeeper.h"
#include "gui/views/CCofferlyDetailView.h"
#include "gui/views/CCopyCommandSet.h"
#include "gui/views/CRecordListCtrl.h"

#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHeaderView>
#include <QMimeData>
#include <QRadioButton>
#include <QSpinBox>

#include <fstream>

namespace cofferly::guitest {
namespace {

QTableView* List(CMainFrame* frame) {
    return frame->findChild<QTableView*>("recordList");
}

// Selects the list row whose field 1 column reads text.
bool SelectRow(CMainFrame* frame, const QString& text) {
    const QAbstractItemModel* model = List(frame)->model();
    // Scans every cell of every row, not one column. It selects the first row with any cell equal
    // to text and returns false if no cell matches.
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            if (model->index(row, column).data().toString() == text) {
                List(frame)->selectRow(row);
                return true;
            }
        }
    }
    return false;
}

QStringList Headers(CMainFrame* frame) {
    QStringList headers;
    // Reads labels from the model, not from the view's header. A column the model drops vanishes
    // from this list, while a section only hidden in the view would still be listed.
    const QAbstractItemModel* model = List(frame)->model();
    for (int section = 0; section < model->columnCount(); ++section)
        headers << model->headerData(section, Qt::Horizontal).toString();
    return headers;
}

class DetailPaneTest : public ViewFixture {};

TEST_F(DetailPaneTest, LinkOpensItsUrlCopiesArePlainAndTheTimerClearsOnlyOurText) {
    const std::filesystem::path bin = m_client->Root() / "bin";
    const std::filesystem::path opened = m_client->Root() / "opened.txt";
    std::filesystem::create_directories(bin);
    {
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\necho \"$@\" >> '" << opened.string() << "'\n";
    }
    // owner_all includes the execute bit the shell script needs.
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);

    ASSERT_TRUE(StartSignedIn());
    ASSERT_TRUE(SelectRow(Frame(), "alice"));
    CCofferlyDetailView* pane = View()->DetailPane();
    // The hot areas are those of the last painting.
    pane->grab();
    const auto& areas = pane->HotAreas();
    // Exactly one hot area: the selected record's URL field.
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0].target, "https://intranet.example.com");
    QTest::mouseClick(pane, Qt::LeftButton, {}, areas[0].rect.center());
    std::string url;
    EXPECT_TRUE(WaitFor([&] {
        std::ifstream in(opened);
        std::getline(in, url);
        return !url.empty();
    }));
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(url, "https://intranet.example.com");

    // The password (field 3) is masked in the pane and copied plain, marked as a secret. The
    // shortcut reaches only the active window, which a slow (sanitizer) run may not have yet.
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    // Ctrl+3 copies field 3 of the selected record, the password, unmasked.
    QTest::keyClick(Frame(), Qt::Key_3, Qt::ControlModifier);
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_EQ(clipboard->text(), "Tr0ub4dor&3");
    const QMimeData* copied = clipboard->mimeData();
    ASSERT_NE(copied, nullptr);
    // Besides the text, the clipboard carries an extra MIME format whose data is "secret", marking
    // the copy as a password.
    EXPECT_EQ(copied->data(CClipboardKeeper::kSecretHintFormat), "secret");

    RunOptions(0, [](QWidget* dialog) {
        Child<QCheckBox>(dialog, "clearAfterCheck")->setChecked(true);
        Child<QSpinBox>(dialog, "clearMinutesSpin")->setValue(1);
    });
    // Page 0 holds the clipboard controls. One minute is stored as {true, 1}, and the view's timer
    // interval becomes 1 × 60 000 ms.
    EXPECT_EQ(Prefs().GetClearClipboardTimer(), (ClipboardTimer{true, 1}));
    QTimer& timer = View()->Clipboard().Timer();
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 60'000);

    // Another program's text outlives the timer; ours does not.
    timer.setInterval(1);
    clipboard->setText("copied elsewhere");
    QTest::qWait(50);
    EXPECT_EQ(clipboard->text(), "copied elsewhere");
    // Copying field 3 through the view's own action puts this program's text back. The same timer
    // must then clear it within 5 s.
    View()->CopyCommands().CopyAction(3)->trigger();
    EXPECT_EQ(clipboard->text(), "Tr0ub4dor&3");
    EXPECT_TRUE(WaitFor([&] { return clipboard->text().isEmpty(); }, std::chrono::seconds(5)));
}

class FormatOptionsTest : public ViewFixture {};

TEST_F(FormatOptionsTest, FontAndRowColourApplyAtOnceAndSurviveARestart) {
    ASSERT_TRUE(StartSignedIn());
    QString family;
    // Picks a scalable family other than the current list font, so the new font can be seen in the
    // results.
    for (const QString& candidate : QFontDatabase::families()) {
        if (candidate != View()->ListFont().family() && QFontDatabase::isScalable(candidate)) {
            family = candidate;
            break;
        }
    }
    ASSERT_FALSE(family.isEmpty());
    const QColor color(250, 235, 200);

    CUiScript script;
    // Both lookups are lambdas, so every step sees the dialog currently open. The font and colour
    // dialogs have no object name and are found by type as the active modal widget.
    const auto options = [] { return ModalNamed("optionsDialog"); };
    const auto modal = [] { return QApplication::activeModalWidget(); };
    script
        .Then([&] { return options() != nullptr; },
              [&] {
                  Child<QTabWidget>(options(), "optionsPages")->setCurrentIndex(1);
                  // The click is posted with a zero-delay timer so this step returns before the
                  // font dialog's modal loop starts. The next step can then handle that dialog.
                  QTimer::singleShot(0, Child<QPushButton>(options(), "fontButton"),
                                     &QPushButton::click);
              },
              "options sheet")
        .Then([&] { return qobject_cast<QFontDialog*>(modal()) != nullptr; },
              [&] {
                  auto* dialog = qobject_cast<QFontDialog*>(modal());
                  dialog->setCurrentFont(QFont(family, 13));
                  dialog->accept();
              },
              "font dialog")
        .Then([&] { return options() != nullptr; },
              [&] {
                  QTimer::singleShot(0, Child<QPushButton>(options(), "rowColorButton"),
                                     &QPushButton::click);
              },
              "options sheet again")
        .Then([&] { return qobject_cast<QColorDialog*>(modal()) != nullptr; },
              [&] {
                  auto* dialog = qobject_cast<QColorDialog*>(modal());
                  dialog->setCurrentColor(color);
                  dialog->accept();
              },
              "colour dialog")
        .Then([&] { return options() != nullptr; },
              [&] {
                  const QString label = Child<QLabel>(options(), "fontLabel")->text();
                  // The sheet's label shows the chosen family and size as "<family> - 13 pt size".
                  EXPECT_EQ(label, family + " - 13 pt size");
                  QTest::mouseClick(Child<QPushButton>(options(), "okButton"), Qt::LeftButton);
              },
              "options sheet, OK");
    script.Start();
    Commands().OptionsAction()->trigger();
    ASSERT_TRUE(script.Finish());

    // Checks the list widget's font, the view's stored font, and the background role of cell (0,
    // 1). The same check runs again after a restart to show all three were stored.
    const auto check = [&] {
        EXPECT_EQ(List(Frame())->font().family(), family);
        EXPECT_EQ(View()->ListFont().family(), family);
        const QModelIndex cell = List(Frame())->model()->index(0, 1);
        EXPECT_EQ(cell.data(Qt::BackgroundRole).value<QColor>(), color);
    };
    check();
    ASSERT_TRUE(CloseAndStartAgain());
    check();
}

class ShowColumnTest : public ViewFixture {};

TEST_F(ShowColumnTest, HiddenGroupColumnStaysHiddenAndNarrowDragsStoreTheMinimum) {
    ASSERT_TRUE(StartSignedIn());
    ASSERT_TRUE(Headers(Frame()).contains("Group"));
    // Page 2 is the column page. Check box 2 is the Group column, the same index the stored column
    // settings use.
    RunOptions(2, [](QWidget* dialog) {
        auto* group = Child<QCheckBox>(dialog, "columnCheck2");
        EXPECT_EQ(group->text(), "Show Group Column");
        group->setChecked(false);
    });
    EXPECT_FALSE(Headers(Frame()).contains("Group"));
    EXPECT_FALSE(Prefs().GetUserColumns().IsVisible(2));

    // indexOf returns -1 when Type is missing, which the next assertion rejects.
    const int typeSection = static_cast<int>(Headers(Frame()).indexOf("Type"));
    ASSERT_GE(typeSection, 0);
    // A 10-pixel drag is narrower than allowed. The stored width for the Type column, index 1 in
    // the stored settings, becomes 24 instead.
    List(Frame())->horizontalHeader()->resizeSection(typeSection, 10);
    // Polled because the width reaches the stored preferences only after the header's resize has
    // been handled.
    EXPECT_TRUE(WaitFor([this] { return Prefs().GetUserColumns().GetWidth(1) == 24; }));

    ASSERT_TRUE(CloseAndStartAgain());
    EXPECT_FALSE(Headers(Frame()).contains("Group"));
    EXPECT_EQ(Prefs().GetUserColumns().GetWidth(1), 24);
    // After the restart Group is still hidden, so the Type section keeps its index and opens 24
    // wide.
    EXPECT_EQ(List(Frame())->horizontalHeader()->sectionSize(typeSection), 24);
}

class TrayTest : public ViewFixture {
protected:
    void TearDown() override {
        // Removes the stubbed tray availability check so it cannot affect the tests that follow.
        CTrayIcon::SetAvailabilityCheck(nullptr);
        ViewFixture::TearDown();
    }
};

TEST_F(TrayTest, MinimisingGoesToTheTrayWhereOneExistsAndRunAtStartUpWritesTheEntry) {
    // With no tray available, the "minimise to tray" choice on page 0 is disabled.
    CTrayIcon::SetAvailabilityCheck([] { return false; });
    ASSERT_TRUE(StartSignedIn());
    RunOptions(0, [](QWidget* dialog) {
        EXPECT_FALSE(Child<QRadioButton>(dialog, "minimiseTrayRadio")->isEnabled());
    });

    CTrayIcon::SetAvailabilityCheck([] { return true; });
    RunOptions(0, [](QWidget* dialog) {
        Child<QRadioButton>(dialog, "minimiseTrayRadio")->click();
        Child<QCheckBox>(dialog, "runAtStartupCheck")->setChecked(true);
    });
    EXPECT_EQ(Prefs().GetMinimiseToSysTray(), 1);
    // Created after the options were saved, it reports that the startup entry exists and points at
    // the running program.
    const CRunAtStartup runAtStartup;
    EXPECT_TRUE(runAtStartup.IsSet());
    EXPECT_EQ(runAtStartup.GetProgramPath(), CRunAtStartup::RunningProgramPath());

    Frame()->showMinimized();
    // With tray minimising chosen, minimising hides the frame and the tray icon is shown.
    EXPECT_TRUE(WaitFor([this] { return !Frame()->isVisible(); }, std::chrono::seconds(5)));
    EXPECT_TRUE(Commands().Tray().IsShown());
    // The tray menu's open action brings the frame back visible and not minimised.
    Commands().Tray().Menu()->findChild<QAction*>("trayOpenAction")->trigger();
    EXPECT_TRUE(Frame()->isVisible());
    EXPECT_FALSE(Frame()->isMinimized());
    // "Add" is the New Item command: the record editor opens.
    CUiScript add;
    // Rejects the record editor so nothing is added.
    add.Then([] { return ModalNamed("detailViewDialog") != nullptr; },
             [] { qobject_cast<QDialog*>(ModalNamed("detailViewDialog"))->reject(); },
             "record editor");
    add.Start();
    Commands().Tray().Menu()->findChild<QAction*>("trayAddAction")->trigger();
    EXPECT_TRUE(add.Finish());

    // Choosing the taskbar and unticking run-at-startup removes the entry. Minimising then leaves
    // the frame visible after a 50 ms wait.
    RunOptions(0, [](QWidget* dialog) {
        Child<QRadioButton>(dialog, "minimiseTaskBarRadio")->click();
        Child<QCheckBox>(dialog, "runAtStartupCheck")->setChecked(false);
    });
    EXPECT_FALSE(runAtStartup.IsSet());
    Frame()->showMinimized();
    QTest::qWait(50);
    EXPECT_TRUE(Frame()->isVisible());
}

} // namespace
} // namespace cofferly::guitest
