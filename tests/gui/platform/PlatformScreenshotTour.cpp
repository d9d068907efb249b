// Not a check: the print preview and the browser page after autofill saved as pictures for
// people to look at. It runs with COFFERLY_SCREENSHOT_DIR set and is skipped without it.

#include "LoginPageServer.h"
#include "PageReader.h"
#include "gui/app/ScreenshotSupport.h"
#include "gui/editors/EditorsFixture.h"

#include "core/model/CRecord.h"
#include "gui/platform/CChromiumAutofill.h"
#include "gui/views/CRecordPrinter.h"

#include <QComboBox>

#include <fstream>

namespace cofferly::guitest {
namespace {

class PlatformScreenshotTour : public CScreenshotFixture<EditorsFixture> {};

TEST_F(PlatformScreenshotTour, PrintPreviewAndAutofilledPage) {
    ASSERT_TRUE(StartAs(e2e::kUser, e2e::kPassword));
    QComboBox* groups = View()->GroupBox();
    // Chooses the entry whose text starts with "Shared (" so the preview lists that group.
    groups->setCurrentIndex(groups->findText("Shared (", Qt::MatchStartsWith));
    // Gives the preview dialog up to 30 seconds to appear.
    CUiScript preview(30s);
    preview.Then([] { return ModalNamed("printPreviewDialog") != nullptr; },
                 [this] {
                     QWidget* dialog = ModalNamed("printPreviewDialog");
                     // The dialog is resized before saving so every run gives a picture of the
                     // same size.
                     dialog->resize(1100, 800);
                     Save(dialog, "print-preview");
                     // Rejecting the preview lets PrintRecordList return, so RunScripted can
                     // finish.
                     qobject_cast<QDialog*>(dialog)->reject();
                 },
                 "preview");
    ASSERT_TRUE(
        RunScripted(preview, [this] { CRecordPrinter::PrintRecordList(*View(), true, Frame()); }));

    CLoginPageServer site;
    site.AddPage("/login", kLoginPage);
    CRecord login = *FindRecord("alice");
    // Field 3 is given the local login page's address, and the autofill opens that page.
    login.SetField(3, site.Url("/login").toStdString());
    AutofillOptions options;
    // A headless browser needs no display for the test run.
    options.headless = true;
    CChromiumAutofill autofill(Session(), options);
    ASSERT_TRUE(autofill.AutoFill(login));
    CPageReader reader(autofill.DevTools());
    // Attach needs a page target whose URL equals this address exactly, so the browser must have
    // loaded the page.
    ASSERT_TRUE(reader.Attach(site.Url("/login")));
    const QByteArray picture = reader.Screenshot();
    EXPECT_FALSE(picture.isEmpty());
    std::ofstream(m_folder / "autofill-page.png", std::ios::binary)
        .write(picture.constData(), picture.size());
    // The autofill leaves its browser running, so the test ends it here.
    reader.CloseBrowser(autofill.BrowserProcessId());
}

} // namespace
} // namespace cofferly::guitest
