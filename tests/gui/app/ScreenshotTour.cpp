// Not a check: a walk through the windows that saves what a user sees, for people to look at.
// scripts/screenshot runs it on a virtual X display with COFFERLY_SCREENSHOT_DIR set; without
// that variable it is skipped.

#include "AppFixture.h"
#include "ScreenshotSupport.h"

#include "gui/app/CLockController.h"
#include "gui/app/CViewCommands.h"

#include <QTabWidget>
#include <QToolButton>

namespace cofferly::guitest {
namespace {

// The fixture skips the test unless COFFERLY_SCREENSHOT_DIR names a folder, and provides Save,
// which waits 300 ms and writes the widget's picture there as a PNG.
class ScreenshotTour : public CScreenshotFixture<AppFixture> {};

TEST_F(ScreenshotTour, SignInMainWindowDetailPaneAndUnlock) {
    const SignInInput input = Input();
    // Built directly instead of through StartSignedIn so the sign-in dialog can be photographed
    // before it is filled in.
    m_app = std::make_unique<CCofferlyDesktopApp>();
    CUiScript signIn;
    signIn.Then(
        [] { return ModalNamed("signInDialog") != nullptr; },
        [&] {
            QWidget* dialog = ModalNamed("signInDialog");
            Save(dialog, "1-sign-in");
            // Activating the link shows the self-hosted fields: host and CA file.
            emit Child<QLabel>(dialog, "selfHostedLink")->linkActivated("#");
            Child<QLineEdit>(dialog, "emailEdit")->setText(QString::fromStdString(input.user));
            Child<QLineEdit>(dialog, "passwordEdit")
                ->setText(QString::fromStdString(input.password));
            Child<QLineEdit>(dialog, "companyKeyEdit")
                ->setText(QString::fromStdString(input.companyKey));
            Child<QLineEdit>(dialog, "hostEdit")->setText(QString::fromStdString(input.host));
            Child<QLineEdit>(dialog, "caFileEdit")->setText(QString::fromStdString(input.caFile));
            Save(dialog, "2-sign-in-self-hosted");
            QTest::mouseClick(Child<QPushButton>(dialog, "okButton"), Qt::LeftButton);
        },
        "sign-in dialog");
    // Started before InitInstance because that call blocks while the sign-in dialog is modal.
    signIn.Start();
    ASSERT_TRUE(m_app->InitInstance({}));
    ASSERT_TRUE(signIn.Finish());
    ASSERT_NE(Frame(), nullptr);
    // Every main-window picture is taken at the same 1280 × 800 size.
    Frame()->resize(1280, 800);
    Save(Frame(), "3-main-window");

    auto* list = Frame()->findChild<QTableView*>("recordList");
    ASSERT_NE(list, nullptr);
    list->selectRow(0);
    Save(Frame(), "4-main-window-record-selected");
    Save(Frame()->findChild<QWidget*>("detailPane"), "5-detail-pane");
    // Switches the pane to show masked fields in plain text for the second pane picture.
    View()->ToggleMask();
    Save(Frame()->findChild<QWidget*>("detailPane"), "6-detail-pane-unmasked");

    CUiScript unlock;
    unlock.Then([] { return ModalNamed("unlockDialog") != nullptr; },
                [&] {
                    QWidget* dialog = ModalNamed("unlockDialog");
                    Save(dialog, "7-unlock");
                    Child<QLineEdit>(dialog, "unlockPasswordEdit")
                        ->setText(QString::fromStdString(input.password));
                    QTest::mouseClick(Child<QPushButton>(dialog, "unlockOkButton"), Qt::LeftButton);
                },
                "unlock dialog");
    unlock.Start();
    // Blocks in the unlock dialog until the script step enters the password and presses OK.
    Frame()->Lock().LockCommand();
    ASSERT_TRUE(unlock.Finish());
}

TEST_F(ScreenshotTour, PanelTreeWithSearchAndOptionsPages) {
    ASSERT_TRUE(StartSignedIn());
    Frame()->resize(1280, 800);
    QTest::mouseClick(Frame()->findChild<QToolButton*>("panelViewButton"), Qt::LeftButton);
    Save(Frame(), "8-panel-mode");
    QTest::mouseClick(Frame()->findChild<QToolButton*>("treeViewButton"), Qt::LeftButton);
    QTest::keyClicks(View()->SearchBox(), "example");
    Save(Frame(), "9-tree-mode-search");

    // Picture names are indexed by options page 0 to 2: security, format and show column.
    static const char* const kPages[] = {"10-options-security", "11-options-format",
                                         "12-options-show-column"};
    // Each page opens its own options sheet, photographs it and cancels, so no option is changed.
    for (int page = 0; page < 3; ++page) {
        CUiScript options;
        options.Then([] { return ModalNamed("optionsDialog") != nullptr; },
                     [&, page] {
                         QWidget* dialog = ModalNamed("optionsDialog");
                         Child<QTabWidget>(dialog, "optionsPages")->setCurrentIndex(page);
                         Save(dialog, kPages[page]);
                         QTest::mouseClick(Child<QPushButton>(dialog, "cancelButton"),
                                           Qt::LeftButton);
                     },
                     "options sheet");
        options.Start();
        Frame()->findChild<CViewCommands*>("viewCommands")->OptionsAction()->trigger();
        ASSERT_TRUE(options.Finish());
    }

    CUiScript about;
    about.Then([] { return ModalNamed("aboutDialog") != nullptr; },
               [&] {
                   QWidget* dialog = ModalNamed("aboutDialog");
                   Save(dialog, "13-about");
                   QTest::mouseClick(Child<QPushButton>(dialog, "okButton"), Qt::LeftButton);
               },
               "about box");
    about.Start();
    // Blocks while the about box is modal. The script step photographs it and presses OK.
    Frame()->findChild<QAction*>("aboutAction")->trigger();
    ASSERT_TRUE(about.Finish());
}

} // namespace
} // namespace cofferly::guitest
