// Not a check: the editors' windows saved as pictures for people to look at. scripts/screenshot
// runs the window tests with COFFERLY_SCREENSHOT_DIR set; without that variable it is skipped.

#include "EditorsFixture.h"
#include "gui/app/ScreenshotSupport.h"

#include "gui/app/CBasicProgressBar.h"
#include "gui/dialogs/CChooseIconDlg.h"
#include "gui/dialogs/CGetExportPasswordDlg.h"
#include "gui/dialogs/CGetFileNameDlg.h"

#include <QFileDialog>
#include <QTreeWidget>

#include <chrono>
#include <thread>

namespace cofferly::guitest {
namespace {

// Save comes from CScreenshotFixture; each call writes a picture of the window it is given under
// the name given.
class EditorsScreenshotTour : public CScreenshotFixture<EditorsFixture> {};

TEST_F(EditorsScreenshotTour, TypeAndGroupEditorsIconChooserAndSetPassword) {
    ASSERT_TRUE(StartAs(e2e::kUser, e2e::kPassword));
    CUiScript types;
    // Each Then waits until its condition holds and then acts; the steps run in order, each
    // waiting for the dialog the one before it opened.
    types
        .Then([] { return ModalNamed("editItemsDialog") != nullptr; },
              [this] {
                  QWidget* dialog = ModalNamed("editItemsDialog");
                  Child<QListWidget>(dialog, "itemList")->setCurrentRow(0);
                  Save(dialog, "editors-edit-types");
                  // Queued because Edit opens the define-type dialog modally: a direct click would
                  // block this step until that dialog closed, and the later steps could never run.
                  ClickLater(dialog, "editButton");
              },
              "type list")
        .Then([] { return ModalNamed("defineTypeDialog") != nullptr; },
              [this] {
                  Save(ModalNamed("defineTypeDialog"), "editors-define-type");
                  // Queued for the same reason: the icon frame opens the icon chooser modally.
                  ClickLater(ModalNamed("defineTypeDialog"), "iconFrame");
              },
              "define type")
        .Then([] { return ModalNamed("chooseIconDialog") != nullptr; },
              [] {
                  // Adds the 20x10 test icon first, so the picture taken by the next step on the
                  // same dialog includes it.
                  qobject_cast<CChooseIconDlg*>(ModalNamed("chooseIconDialog"))
                      ->AddIconFiles({QStringLiteral(COFFERLY_TEST_DATA "/custom-icon-20x10.png")});
              },
              "add icon")
        .Then([] { return ModalNamed("chooseIconDialog") != nullptr; },
              [this] {
                  Save(ModalNamed("chooseIconDialog"), "editors-choose-icon");
                  // Each dialog is rejected so nothing is stored, closing in the reverse order of
                  // opening until Done ends EditTypes.
                  qobject_cast<QDialog*>(ModalNamed("chooseIconDialog"))->reject();
              },
              "choose icon")
        .Then([] { return ModalNamed("defineTypeDialog") != nullptr; },
              [] { qobject_cast<QDialog*>(ModalNamed("defineTypeDialog"))->reject(); },
              "define type closed")
        .Then([] { return ModalNamed("editItemsDialog") != nullptr; },
              [] { Click(ModalNamed("editItemsDialog"), "doneButton"); }, "types done");
    // RunScripted starts the script, runs the modal command and is false if any step did not run.
    ASSERT_TRUE(RunScripted(types, [this] { Editors().EditTypes(); }));

    CUiScript groups;
    groups
        .Then([] { return ModalNamed("editItemsDialog") != nullptr; },
              [] {
                  // Shared is chosen by name rather than row, so the picture shows that group.
                  SelectItem(ModalNamed("editItemsDialog"), "Shared");
                  ClickLater(ModalNamed("editItemsDialog"), "editButton");
              },
              "group list")
        .Then([] { return ModalNamed("defineGroupDialog") != nullptr; },
              [this] {
                  Save(ModalNamed("defineGroupDialog"), "editors-define-group");
                  qobject_cast<QDialog*>(ModalNamed("defineGroupDialog"))->reject();
              },
              "define group")
        .Then([] { return ModalNamed("editItemsDialog") != nullptr; },
              [] { Click(ModalNamed("editItemsDialog"), "doneButton"); }, "groups done");
    ASSERT_TRUE(RunScripted(groups, [this] { Editors().EditGroups(); }));

    CUiScript password;
    password.Then([] { return ModalNamed("setPasswordDialog") != nullptr; },
                  [this] {
                      QWidget* dialog = ModalNamed("setPasswordDialog");
                      // The field is filled so the picture shows it; rejecting leaves the password
                      // unchanged.
                      SetText(dialog, "newPasswordEdit", "Harbour42!");
                      Save(dialog, "editors-set-password");
                      qobject_cast<QDialog*>(dialog)->reject();
                  },
                  "set password");
    ASSERT_TRUE(RunScripted(password, [this] { Editors().ResetPassword(); }));

    // The windows of a delete with backup, and the busy window that runs the work.
    CGetExportPasswordDlg exportPassword(Frame());
    exportPassword.show();
    Save(&exportPassword, "editors-export-password");
    CGetFileNameDlg fileName("/tmp", Frame());
    fileName.show();
    Save(&fileName, "editors-file-name");
    CUiScript busy;
    busy.Then([] { return ModalNamed("busyWindow") != nullptr; },
              [this] { Save(ModalNamed("busyWindow"), "busy-window"); }, "busy window");
    busy.Start();
    // Run returns only when the work ends; the one-second sleep gives the busy script time to find
    // the window and save it.
    CBasicProgressBar::Run(BusyMode::DeleteRecords,
                           [] { std::this_thread::sleep_for(std::chrono::seconds(1)); });
    ASSERT_TRUE(busy.Finish());
}

} // namespace
} // namespace cofferly::guitest
