// Not a check: the password generator, the attachment download dialog and the pane's attachment
// link saved as pictures for people to look at. Without COFFERLY_SCREENSHOT_DIR it is skipped.

#include "RecordsFixture.h"
#include "gui/app/ScreenshotSupport.h"

#include "core/edit/RecordAttachments.h"
#include "core/service/CDBConnector.h"
#include "gui/dialogs/CAttachmentDownloadDlg.h"
#include "gui/dialogs/CGeneratePasswordDlg.h"
#include "gui/views/CCofferlyDetailView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

#include <fstream>

namespace cofferly::guitest {
namespace {

class GeneratorScreenshotTour : public CScreenshotFixture<RecordsFixture> {
protected:
    // Scans every cell of the record list's model, row by row, and selects the first row where any
    // column's display text equals the given string. It returns false and leaves the selection
    // alone when no cell matches.
    bool SelectRow(const QString& field1) const {
        auto* list = Frame()->findChild<QTableView*>("recordList");
        const QAbstractItemModel* model = list->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                if (model->index(row, column).data().toString() == field1) {
                    list->selectRow(row);
                    return true;
                }
            }
        }
        return false;
    }
};

TEST_F(GeneratorScreenshotTour, GeneratorDownloadDialogAndAttachmentLink) {
    ASSERT_TRUE(StartAs(e2e::kUser, e2e::kPassword));

    CGeneratePasswordDlg generator(Session(), "old-password", Frame());
    auto* preset = Child<QComboBox>(&generator, "presetBox");
    // Setting the index from code does not emit activated, so the test emits it itself and the
    // dialog reacts as it would to a user's pick.
    preset->setCurrentIndex(2);
    emit preset->activated(2);
    Child<QSpinBox>(&generator, "lengthSpin")->setValue(14);
    Click(&generator, "generateButton");
    Child<QListWidget>(&generator, "candidateList")->setCurrentRow(2);
    generator.show();
    // The dialog is shown before saving so the picture holds its laid-out widgets and the selected
    // third candidate.
    Save(&generator, "generator-dialog");

    // Second picture: preset 0 with length 20, saved under its own name so both states are kept.
    preset->setCurrentIndex(0);
    emit preset->activated(0);
    Child<QSpinBox>(&generator, "lengthSpin")->setValue(20);
    Click(&generator, "generateButton");
    Save(&generator, "generator-dialog-high");
    generator.reject();

    CRecord* record = FindRecord("alice");
    ASSERT_NE(record, nullptr);
    const std::filesystem::path source = m_client->Root() / "Quarterly report 2024.pdf";
    // The file only has to exist with some bytes in it for the upload; its content is never opened
    // as a real document.
    std::ofstream(source, std::ios::binary) << "%PDF-1.4 not really";
    CWriterRecordAttachments attachments(*Session().Connector()->GetWriter());
    ASSERT_TRUE(attachments.Upload(*record, source, MakeAttachmentKey()));
    // Refreshes the record in the view so the new attachment appears there before the download
    // dialog and the pane are captured.
    View()->UpdateRecordInView(*record);

    CAttachmentDownloadDlg download(Session(), *record, m_app->TempFolder(), Frame());
    download.show();
    Save(&download, "attachment-download");
    download.reject();

    // Selecting the record's row puts it in the detail pane, whose attachment link is then
    // captured.
    ASSERT_TRUE(SelectRow("alice"));
    Save(View()->DetailPane(), "detail-pane-attachment");
}

} // namespace
} // namespace cofferly::guitest
