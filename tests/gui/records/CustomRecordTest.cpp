#include "DetailViewSupport.h"

#include "core/edit/RecordTitles.h"
#include "core/edit/TagScriptCheck.h"
#include "core/platform/LocaleInfo.h"
#include "core/prefs/CCellComparer.h"
#include "gui/dialogs/CCustomRecordDlg.h"
#include "gui/dialogs/CDatePickerButton.h"
#include "gui/dialogs/QtText.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QToolButton>

namespace cofferly::guitest {
namespace {

class CustomRecordTest : public DetailViewFixture {};

QLineEdit* TitleEdit(QWidget* dialog, int number) {
    return Child<QLineEdit>(dialog, QString("titleEdit%1").arg(number).toUtf8().constData());
}

QCheckBox* MaskBox(QWidget* dialog, int number) {
    return Child<QCheckBox>(dialog, QString("maskBox%1").arg(number).toUtf8().constData());
}

bool PickerShown(QWidget* dialog, int number) {
    auto* picker =
        Child<QToolButton>(dialog, QString("datePicker%1").arg(number).toUtf8().constData());
    return picker != nullptr && picker->isVisibleTo(dialog);
}

// The window alone: a title shown without its ":" and left as it was keeps the ":", an edited
// one is taken as typed, "Reset" brings the type's titles and masks back, and bits above the
// ten fields stay.
TEST(CustomRecordDialogTest, UntouchedTitlesKeepTheirColonAndResetBringsTheTypesBack) {
    CCustomRecordDlg::TitleArray titles{"Name:", "Secret", "Host", "", "",
                                        "",      "",       "",     "", "Date Mod"};
    CCustomRecordDlg::TitleArray typeTitles{"Description", "Password", "URL",     "Field 4",
                                            "Field 5",     "Field 6",  "Field 7", "Field 8",
                                            "Field 9",     "Date Mod"};
    CCustomRecordDlg dialog(titles, 0x8002, typeTitles, 0x0004);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Customize Record");
    EXPECT_EQ(TitleEdit(&dialog, 1)->text(), "Name");
    EXPECT_TRUE(MaskBox(&dialog, 2)->isChecked());
    EXPECT_FALSE(MaskBox(&dialog, 3)->isChecked());
    TitleEdit(&dialog, 3)->setText(QString::fromUtf8("Hôte"));
    MaskBox(&dialog, 1)->setChecked(true);
    Click(&dialog, "okButton");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Titles()[0], "Name:");
    EXPECT_EQ(dialog.Titles()[2], "H\xF4te");
    EXPECT_EQ(dialog.Masks(), 0x8003);

    CCustomRecordDlg reset(titles, 0x0002, typeTitles, 0x0004);
    reset.show();
    Click(&reset, "resetButton");
    EXPECT_EQ(TitleEdit(&reset, 1)->text(), "Description");
    EXPECT_FALSE(MaskBox(&reset, 2)->isChecked());
    EXPECT_TRUE(MaskBox(&reset, 3)->isChecked());
    Click(&reset, "okButton");
    EXPECT_EQ(reset.Titles(), typeTitles);
    EXPECT_EQ(reset.Masks(), 0x0004);
}

// "Custom..." in the editor: a tag in a title is refused and the window stays; a renamed title
// and a new mask reach the labels and, after OK, the record on the server; a title naming a
// date brings its picker, whose day is written so that the record list sorts it as a date;
// "Reset" later puts the type's titles back.
TEST_F(CustomRecordTest, RenamedTitleAndMaskReachTheRecordAndResetPutsTheTypesBack) {
    ASSERT_TRUE(StartAs(e2e::kUser, e2e::kPassword));
    CRecord* record = FindRecord("alice");
    ASSERT_NE(record, nullptr);
    ASSERT_FALSE(record->HasCustomFields());

    auto dialog = MakeDialog();
    dialog->OpenExisting(*record);
    dialog->show();
    EXPECT_EQ(LabelText(dialog.get(), 1), "Description:");
    EXPECT_FALSE(PickerShown(dialog.get(), 5));
    EXPECT_FALSE(PickerShown(dialog.get(), 9));
    EXPECT_FALSE(Child<QWidget>(dialog.get(), "maskMarker1")->isVisibleTo(dialog.get()));

    CUiScript script;
    script.Then([] { return ModalNamed("customRecordDialog") != nullptr; },
                [this] {
                    QWidget* custom = ModalNamed("customRecordDialog");
                    EXPECT_EQ(TitleEdit(custom, 1)->text(), "Description");
                    EXPECT_TRUE(MaskBox(custom, 3)->isChecked());
                    TitleEdit(custom, 1)->setText("Account");
                    TitleEdit(custom, 5)->setText("Renewal Date");
                    TitleEdit(custom, 6)->setText("<img src=x>");
                    MaskBox(custom, 1)->setChecked(true);
                    Click(custom, "okButton");
                    EXPECT_TRUE(Shown(kTagsAndScriptsMessage));
                    EXPECT_TRUE(custom->isVisible());
                    TitleEdit(custom, 6)->setText("Owner");
                    Click(custom, "okButton");
                },
                "customize");
    ASSERT_TRUE(RunScripted(script, [&dialog] { Click(dialog.get(), "customButton"); }));
    EXPECT_EQ(LabelText(dialog.get(), 1), "Account:");
    EXPECT_EQ(LabelText(dialog.get(), 6), "Owner:");
    EXPECT_TRUE(Child<QWidget>(dialog.get(), "maskMarker1")->isVisibleTo(dialog.get()));
    EXPECT_EQ(FieldEdit(dialog.get(), 1)->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(PickerShown(dialog.get(), 5));
    // Nothing is stored before the editor's own OK.
    EXPECT_TRUE(record->GetCustomTitle(0).empty());

    // The picker writes the day in the locale's short form; the list compares it as a date,
    // so February 2026 sorts after October 2025 although its text sorts first.
    const LocaleInfo locale = CaptureLocale();
    Click(dialog.get(), "datePicker5");
    auto* calendar = dialog->findChild<QCalendarWidget*>("datePickerCalendar");
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(calendar->isVisible());
    emit calendar->activated(QDate(2026, 2, 3));
    EXPECT_FALSE(calendar->isVisible());
    const QString picked = FieldEdit(dialog.get(), 5)->text();
    EXPECT_EQ(picked, CDatePickerButton::FormatDate(QDate(2026, 2, 3), locale));
    const std::string earlier = FromQt(CDatePickerButton::FormatDate(QDate(2025, 10, 1), locale));
    EXPECT_GT(CompareCells(FromQt(picked), earlier, locale), 0);
    EXPECT_EQ(CDatePickerButton::ParseDate(picked, locale), QDate(2026, 2, 3));

    Click(dialog.get(), "okButton");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(record->GetCustomTitle(0), "Account");
    EXPECT_EQ(record->GetCustomTitle(4), "Renewal Date");
    EXPECT_EQ(record->GetMasks(), 0x0005);
    EXPECT_TRUE(record->HasCustomFields());

    Reload();
    record = FindRecord("alice");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetCustomTitle(0), "Account");
    EXPECT_EQ(record->GetCustomTitle(5), "Owner");
    EXPECT_EQ(record->GetMasks(), 0x0005);
    EXPECT_EQ(record->GetField(4), FromQt(picked));

    auto again = MakeDialog();
    again->OpenExisting(*record);
    again->show();
    EXPECT_EQ(LabelText(again.get(), 1), "Account:");
    EXPECT_TRUE(PickerShown(again.get(), 5));
    CUiScript reset;
    reset.Then([] { return ModalNamed("customRecordDialog") != nullptr; },
               [] {
                   QWidget* custom = ModalNamed("customRecordDialog");
                   EXPECT_EQ(TitleEdit(custom, 1)->text(), "Account");
                   Click(custom, "resetButton");
                   EXPECT_EQ(TitleEdit(custom, 1)->text(), "Description");
                   EXPECT_FALSE(MaskBox(custom, 1)->isChecked());
                   Click(custom, "okButton");
               },
               "reset");
    ASSERT_TRUE(RunScripted(reset, [&again] { Click(again.get(), "customButton"); }));
    EXPECT_EQ(LabelText(again.get(), 1), "Description:");
    EXPECT_EQ(LabelText(again.get(), 5), "Field 5:");
    EXPECT_FALSE(PickerShown(again.get(), 5));
    EXPECT_FALSE(Child<QWidget>(again.get(), "maskMarker1")->isVisibleTo(again.get()));
    Click(again.get(), "okButton");
    EXPECT_EQ(again->result(), QDialog::Accepted);
    // The server may hand back the type's names as the record's own; what counts is that every
    // title resolves to the type's again.
    const CTypeItem* type = FindType("Web Login");
    for (std::size_t i = 0; i < CBaseItem::kFieldCount; ++i)
        EXPECT_EQ(ResolvedFieldTitle(*record, type, i), type->GetFieldName(i)) << i;
    EXPECT_EQ(record->GetMasks(), 0x0004);
    EXPECT_FALSE(record->HasCustomFields());
}

} // namespace
} // namespace cofferly::guitest
