/*
 * Tests the record printer end to end through its real preview and print dialogs. A UI script
 * answers the print dialog with a file name, and the printed PDF is turned back into text with the
 * external pdftotext tool. That text is compared with the list model: a masked cell must print the
 * mask text and not the secret, while an unmasked view prints the secret. The gates are tested
 * too. Outside list mode, or without bit 1 of the user's data permission, the print calls return
 * false and leave their messages with m_prompt instead of opening a window.
 */
#include "gui/editors/EditorsFixture.h"

#include "core/model/CCategoryItem.h"
#include "core/model/CRecord.h"
#include "core/model/CUserItem.h"
#include "core/view/CMainViewState.h"
#include "gui/views/CCofferlyDesktopView.h"
#include "gui/views/CRecordListCtrl.h"
#include "gui/views/CRecordListModel.h"
#include "gui/views/CRecordPrinter.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace cofferly::guitest {
namespace {

using namespace std::chrono_literals;

class PrintTest : public EditorsFixture {
protected:
    void SetUp() override {
        EditorsFixture::SetUp();
        // Each test writes its PDF inside the client's own root folder.
        m_pdf = m_client->Root() / "printed.pdf";
    }

    // Runs a print command, answering its print dialog with "Print to File (PDF)" into the
    // fixture's file; false when no print dialog came or the script stalled.
    bool PrintToPdf(const std::function<bool()>& command) {
        // Removing the old file first means a stale PDF from an earlier print cannot pass for the
        // new one.
        std::filesystem::remove(m_pdf);
        bool printed = false;
        CUiScript script(20s);
        const QString file = QString::fromStdString(m_pdf.string());
        script.Then([] { return ModalNamed("printDialog") != nullptr; },
                    [file] {
                        QWidget* dialog = ModalNamed("printDialog");
                        auto* printers = Child<QComboBox>(dialog, "printers");
                        ASSERT_NE(printers, nullptr);
                        // This relies on the file printer being the last entry in the printers
                        // list.
                        printers->setCurrentIndex(printers->count() - 1);
                        SetText(dialog, "filename", file);
                        // Queued, so the dialog accepts after this script step has returned rather
                        // than inside it.
                        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
                    },
                    "print dialog");
        // True only when the script finished and the print command itself reported success.
        return RunScripted(script, [&] { printed = command(); }) && printed;
    }

    // The PDF's text, laid out as on the page.
    std::string PdfText() const {
        QProcess pdftotext;
        // "-layout" keeps the page's columns in line, and "-" sends the text to standard output.
        pdftotext.start("pdftotext", {"-layout", QString::fromStdString(m_pdf.string()), "-"});
        // If pdftotext does not finish within 30 seconds, this returns an empty string, which the
        // callers' ASSERT_FALSE(empty) catches.
        if (!pdftotext.waitForFinished(30000))
            return {};
        return pdftotext.readAllStandardOutput().toStdString();
    }

    // Runs a command that must not open any window: one that does is closed and fails the test.
    static void WithoutDialog(const std::function<void()>& command) {
        // The single-shot timer fires only while an event loop runs inside command, such as a
        // modal dialog's. When no window opens, the timer is destroyed at the end of this scope
        // without firing.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "a window opened: " << modal->objectName().toStdString();
                // Rejecting the window ends its modal loop, so command can return and the test can
                // carry on.
                qobject_cast<QDialog*>(modal)->reject();
            }
        });
        guard.start(3000);
        command();
    }

    void ChooseGroup(const std::string& name) const {
        QComboBox* box = View()->GroupBox();
        // Group box entries read "name (…", so matching the name plus " (" avoids also matching
        // groups that share the name as a prefix.
        const int index = box->findText(QString::fromStdString(name + " ("), Qt::MatchStartsWith);
        ASSERT_GE(index, 0) << name;
        box->setCurrentIndex(index);
    }

    std::filesystem::path m_pdf;
};

// Occurrences of text in the printed text.
int Count(const std::string& printed, const std::string& text) {
    int count = 0;
    // Matches are counted without overlap: "****" inside "********" counts as 2.
    for (std::size_t at = printed.find(text); at != std::string::npos;
         at = printed.find(text, at + text.size()))
        ++count;
    return count;
}

TEST_F(PrintTest, ListPrintsItsRowsAndColumnsMaskedAsOnScreen) {
    ASSERT_TRUE(StartAs(e2e::kUser, e2e::kPassword));
    ASSERT_EQ(View()->Mode(), CMainViewState::kList);
    const CRecord* own = FindRecord("alice.private");
    ASSERT_NE(own, nullptr);
    const std::string group = Database().GetGroups().FindGroup(own->GetGroupID())->GetName();
    ChooseGroup(group);
    // Within this test, "list row" means a row of this model.
    const CRecordListModel& model = *View()->RecordList()->Model();
    ASSERT_GT(model.rowCount(), 1);
    ASSERT_GE(model.ColumnOf(5), 0) << "field 3 is not shown";

    // The preview lays out a table of one row per list row under one header row.
    const auto document =
        CRecordPrinter::ListDocument(*View()->RecordList(), "Heading", Session().CustomIcons());
    // Keeps the first table among the document's top-level frames.
    QTextTable* table = nullptr;
    for (QTextFrame* frame : document->rootFrame()->childFrames())
        table = table ? table : qobject_cast<QTextTable*>(frame);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), model.rowCount() + 1);
    EXPECT_EQ(table->columns(), model.columnCount());
    int pages = 0;
    CUiScript preview(20s);
    preview.Then([] { return ModalNamed("printPreviewDialog") != nullptr; },
                 [&pages] {
                     QWidget* dialog = ModalNamed("printPreviewDialog");
                     // The page count is read before the preview is rejected, while the dialog
                     // still exists.
                     pages = dialog->findChild<QPrintPreviewWidget*>()->pageCount();
                     qobject_cast<QDialog*>(dialog)->reject();
                 },
                 "preview");
    ASSERT_TRUE(
        RunScripted(preview, [this] { CRecordPrinter::PrintRecordList(*View(), true, Frame()); }));
    EXPECT_GE(pages, 1);

    ASSERT_TRUE(
        PrintToPdf([this] { return CRecordPrinter::PrintRecordList(*View(), false, Frame()); }));
    std::string printed = PdfText();
    ASSERT_FALSE(printed.empty());
    int masked = 0;
    // Counts the cells whose on-screen text is the mask text, giving how many masks the paper must
    // show.
    for (int row = 0; row < model.rowCount(); ++row) {
        const CRecord& record = *model.RecordAt(row);
        EXPECT_NE(printed.find(record.GetField(0)), std::string::npos) << record.GetField(0);
        for (int column = 0; column < model.columnCount(); ++column)
            masked += model.index(row, column).data().toString() == CRecord::kMaskedText ? 1 : 0;
    }
    ASSERT_GT(masked, 0);
    // Field 2 of the user's own record is masked on screen, so its value must not appear in the
    // PDF.
    EXPECT_EQ(printed.find(own->GetField(2)), std::string::npos) << "a masked password printed";
    // Each masked cell must print exactly one mask text, no more and no fewer.
    EXPECT_EQ(Count(printed, CRecord::kMaskedText), masked);
    EXPECT_NE(
        printed.find(model.headerData(model.ColumnOf(2), Qt::Horizontal).toString().toStdString()),
        std::string::npos)
        << "no heading";

    // Unmasked on screen, unmasked on paper.
    View()->ToggleMask();
    ASSERT_TRUE(
        PrintToPdf([this] { return CRecordPrinter::PrintRecordList(*View(), false, Frame()); }));
    printed = PdfText();
    // After unmasking, no mask text prints and the own record's field 2 value does.
    EXPECT_EQ(Count(printed, CRecord::kMaskedText), 0);
    EXPECT_NE(printed.find(own->GetField(2)), std::string::npos);
    // None of the prints above showed a message through m_prompt.
    EXPECT_TRUE(m_prompt->Texts().empty());
}

TEST_F(PrintTest, OneRecordPrintsItsPaneLinesAndTheGatesRefuseWithTheirMessages) {
    ASSERT_TRUE(StartAs(e2e::kUser, e2e::kPassword));
    CRecord* intranet = FindRecord("alice");
    ASSERT_NE(intranet, nullptr);
    ChooseGroup("Shared");
    CRecordListCtrl* list = View()->RecordList();
    const int row = list->Model()->RowOf(intranet);
    ASSERT_GE(row, 0);
    // Selecting the whole row makes this record the view's selected record, which
    // PrintSelectedRecord prints.
    list->selectionModel()->select(list->Model()->index(row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_EQ(View()->GetSelectedRecord(), intranet);

    ASSERT_TRUE(
        PrintToPdf([this] { return CRecordPrinter::PrintSelectedRecord(*View(), Frame()); }));
    const std::string printed = PdfText();
    for (const char* text : {"alice", "Group:", "Shared", "User Name:", "Password:", "****",
                             "https://intranet.example.com", "Note:", "Company intranet"})
        EXPECT_NE(printed.find(text), std::string::npos) << text << " in\n" << printed;
    // The pane prints "****" in place of the real field 2 value.
    EXPECT_EQ(printed.find(intranet->GetField(2)), std::string::npos);
    // "build-bot" names a different record, so finding it would mean more than one record was
    // printed.
    EXPECT_EQ(printed.find("build-bot"), std::string::npos) << "more than the one record";

    // Outside list mode neither the list nor its preview is printed; a single record still is.
    View()->SwitchMode(CMainViewState::kPanel);
    WithoutDialog([this] {
        EXPECT_FALSE(CRecordPrinter::PrintRecordList(*View(), false, Frame()));
        EXPECT_FALSE(CRecordPrinter::PrintRecordList(*View(), true, Frame()));
    });
    // One message per refused call, in call order: printing first, then preview.
    EXPECT_EQ(m_prompt->Texts(),
              (std::vector<std::string>{std::string(CRecordPrinter::kPrintOnlyInList),
                                        std::string(CRecordPrinter::kPreviewOnlyInList)}));
    EXPECT_EQ(CRecordPrinter::kPrintOnlyInList, "Printing is available only in \"List View\".");

    // Without the print right: no printing anywhere, the preview still shows.
    m_prompt->Clear();
    View()->SwitchMode(CMainViewState::kList);
    // Clears bit 1 of the data permission, which removes the right to print.
    Session().CurrentUser()->SetDataPermission(Session().CurrentUser()->GetDataPermission() & ~1);
    WithoutDialog([&] {
        EXPECT_FALSE(CRecordPrinter::PrintRecordList(*View(), false, Frame()));
        EXPECT_FALSE(CRecordPrinter::PrintRecord(*View(), *intranet, Frame()));
    });
    EXPECT_EQ(m_prompt->Texts(),
              (std::vector<std::string>(2, "You don't have privilege to print record.")));
    CUiScript preview(20s);
    preview.Then([] { return ModalNamed("printPreviewDialog") != nullptr; },
                 [] { qobject_cast<QDialog*>(ModalNamed("printPreviewDialog"))->reject(); },
                 "preview");
    // The preview is not gated by that permission; it still opens and PrintRecordList returns
    // true.
    EXPECT_TRUE(RunScripted(
        preview, [this] { EXPECT_TRUE(CRecordPrinter::PrintRecordList(*View(), true, Frame())); }));
}

} // namespace
} // namespace cofferly::guitest
