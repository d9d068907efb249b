// Not a check: the exchange dialogs saved as pictures for people to look at. scripts/screenshot
// runs the window tests with COFFERLY_SCREENSHOT_DIR set; without that variable it is skipped.

#include "ExchangeFixture.h"
#include "gui/app/ScreenshotSupport.h"

#include "gui/dialogs/CDeDupeDlg.h"
#include "gui/dialogs/CExportImportTipDlg.h"
#include "gui/dialogs/CExportRecordsDlg.h"
#include "gui/dialogs/CFolderChooserDlg.h"
#include "gui/dialogs/CGetExportPasswordDlg.h"
#include "gui/dialogs/CGetImportPasswordDlg.h"

namespace cofferly::guitest {
namespace {

// The tour reuses ExchangeFixture's sign-in, exchange commands and list helpers under the
// screenshot fixture.
class ExchangeScreenshotTour : public CScreenshotFixture<ExchangeFixture> {};

TEST_F(ExchangeScreenshotTour, ExportTipPasswordsFolderAndDeDupe) {
    ASSERT_TRUE(Start("alice@example.com", "alice-password"));
    // ListedRecords() further down reads whatever the record list shows after this choice.
    ChooseGroup("Engineering");

    // The export as a user meets it: the tip, then the export choices.
    CUiScript exportScript;
    // The steps run in order, each once a modal with its name is showing. The tip comes first,
    // then the export choices that follow Continue.
    exportScript
        .Then(
            Modal("exchangeTipDialog"),
            [this] {
                Save(ModalNamed("exchangeTipDialog"), "exchange-export-tip");
                Click(ModalNamed("exchangeTipDialog"), "continueButton");
            },
            "export tip")
        .Then(
            Modal("exportRecordsDialog"),
            [this] {
                Save(ModalNamed("exportRecordsDialog"), "exchange-export-dialog");
                // Cancel closes the export choices, so the command started below can return.
                Click(ModalNamed("exportRecordsDialog"), "cancelButton");
            },
            "export dialog");
    // ASSERT stops the tour if the script does not complete, before the standalone dialogs are
    // built.
    ASSERT_TRUE(RunScripted(exportScript, [this] { Commands().ExportCvx(); }));

    // Built by hand with true as its second argument and a scope callback that returns true for
    // any scope. It is saved as the attachments variant.
    CExportRecordsDlg folderExport(
        ExchangeKind::CvxV4, true, [](ExportScope) { return true; }, Frame());
    folderExport.show();
    Save(&folderExport, "exchange-export-dialog-attachments");

    CExportImportTipDlg restoreTip(ExchangeTip::Restore, Frame());
    restoreTip.show();
    Save(&restoreTip, "exchange-restore-tip");

    CGetImportPasswordDlg importPassword(Frame());
    importPassword.show();
    Save(&importPassword, "exchange-import-password");

    CGetExportPasswordDlg exportPassword(Frame());
    exportPassword.show();
    Save(&exportPassword, "exchange-export-password");

    CFolderChooserDlg folder("Select the folder which conatins the cvx file and attached files",
                             Frame());
    folder.show();
    Save(&folder, "exchange-folder-chooser");

    // The first four rows in list order, or all of them when fewer are listed.
    std::vector<CRecord*> duplicates;
    for (CRecord* record : ListedRecords()) {
        if (duplicates.size() < 4)
            duplicates.push_back(record);
    }
    // The message is passed as a ready string, together with the records the dialog lists.
    CDeDupeDlg dedupe("4 duplicate item(s) found. Do you want to delete these item(s)?", duplicates,
                      Frame());
    dedupe.show();
    Save(&dedupe, "exchange-dedupe");
}

} // namespace
} // namespace cofferly::guitest
