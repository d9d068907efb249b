#pragma once

#include <QPageLayout>
#include <QString>

#include <memory>
#include <string_view>

class QPrinter;
class QTableView;
class QTextDocument;
class QWidget;

namespace cofferly {

class CCofferlyDesktopView;
class CCustomIconResList;
class CDatabaseObj;
class CRecord;

// Printing and print preview of the records: the record list as a table of the columns it shows,
// in its order and masked as it is, or one record laid out as the detail pane shows it. The
// toolkit's print dialog chooses the printer; its "Print to File (PDF)" gives a PDF file.
//
// The commands check their gates first and say why they refuse; they return true when
// something went to the printer (or the preview was shown).
class CRecordPrinter {
public:
    static constexpr std::string_view kPrintOnlyInList =
        "Printing is available only in \"List View\".";
    static constexpr std::string_view kPreviewOnlyInList =
        "Print preview is available only in \"List View\".";

    // "&Print..." (Ctrl+P) and "Print Pre&view": list mode only; printing needs the print right,
    // the preview none.
    static bool PrintRecordList(CCofferlyDesktopView& view, bool preview, QWidget* parent);
    // The pop-up menu's "&Print" and the "Print Record" button: the selected record (in list mode
    // the single selected row); the print right.
    static bool PrintSelectedRecord(CCofferlyDesktopView& view, QWidget* parent);
    // The record editor's "Print...": the record as given, masked as the view is; the print right.
    static bool PrintRecord(CCofferlyDesktopView& view, const CRecord& record, QWidget* parent);

    // What goes on paper: the list's visible columns in their order on screen, one table row per
    // list row, under a heading; the record's header line with its icon and its pane lines.
    static std::unique_ptr<QTextDocument> ListDocument(const QTableView& list,
                                                       const QString& heading,
                                                       const CCustomIconResList& customIcons);
    static std::unique_ptr<QTextDocument> RecordDocument(const CRecord& record,
                                                         const CDatabaseObj& database,
                                                         bool unmasked,
                                                         const CCustomIconResList& customIcons);

private:
    static bool MayPrint(CCofferlyDesktopView& view);
    // The print dialog, then the document; false when the dialog was cancelled.
    static bool PrintThroughDialog(QTextDocument& document, QPageLayout::Orientation orientation,
                                   QWidget* parent);
};

} // namespace cofferly
