// Not a check: the record editor's windows saved as pictures for people to look at.
// scripts/screenshot runs the window tests with COFFERLY_SCREENSHOT_DIR set; without that
// variable it is skipped.

#include "DetailViewSupport.h"
#include "gui/app/ScreenshotSupport.h"

#include <QCalendarWidget>

namespace cofferly::guitest {
namespace {

// AllHooks fills every hook of the editor with a no-op (deleteRecord answers false), so each
// dialog is built with all of them set while none of them acts on the vault.
class EditorScreenshotTour : public CScreenshotFixture<DetailViewFixture> {
protected:
    DetailViewHooks AllHooks() {
        DetailViewHooks hooks;
        hooks.deleteRecord = [] { return false; };
        hooks.editTypes = [] {};
        hooks.editGroups = [] {};
        hooks.autofill = [](const CRecord&) {};
        hooks.print = [](const CRecord&) {};
        return hooks;
    }
};

TEST_F(EditorScreenshotTour, NewExistingDatePickerAndCustomizeRecord) {
    ASSERT_TRUE(StartAs(e2e::kUser, e2e::kPassword));

    auto fresh = MakeDialog(AllHooks());
    // Both arguments are default-built IDs, giving an empty new record.
    fresh->OpenNew(CUID(), CUID());
    fresh->show();
    Save(fresh.get(), "editor-new-record");
    fresh->reject();

    CRecord* login = FindRecord("alice");
    ASSERT_NE(login, nullptr);
    auto existing = MakeDialog(AllHooks());
    existing->OpenExisting(*login);
    existing->show();
    Save(existing.get(), "editor-web-login");
    // Taller: only the notes box grows.
    existing->resize(existing->width() + 200, existing->height() + 150);
    // This picture shows the same record after the resize above.
    Save(existing.get(), "editor-web-login-taller");
    existing->reject();

    // Takes the first record of the Credit Card type that is not deleted; if there is none, the
    // test stops at the assertion below.
    const CRecord* card = nullptr;
    for (const CRecord* record : Database().GetRecords()) {
        if (!record->IsDeleted() && record->GetTypeID() == FindType("Credit Card")->GetID()) {
            card = record;
            break;
        }
    }
    ASSERT_NE(card, nullptr);
    auto dated = MakeDialog(AllHooks());
    // A duplicate is opened so that picking a date only changes the editor's copy, which reject
    // then throws away.
    dated->OpenDuplicate(*card);
    dated->show();
    Save(dated.get(), "editor-credit-card-date-picker");
    // Clicking datePicker3 opens the calendar for field 3; emitting activated with a day stands
    // for a click on that day.
    Click(dated.get(), "datePicker3");
    auto* calendar = dated->findChild<QCalendarWidget*>("datePickerCalendar");
    ASSERT_NE(calendar, nullptr);
    Save(calendar, "editor-date-picker-calendar");
    emit calendar->activated(QDate(2027, 4, 30));
    Save(dated.get(), "editor-credit-card-date-picked");
    dated->reject();

    auto custom = MakeDialog(AllHooks());
    custom->OpenExisting(*login);
    custom->show();
    CUiScript script;
    // The customize window is modal, so a script step waits for it, saves it and rejects it while
    // the click that opens it is still running.
    script.Then([] { return ModalNamed("customRecordDialog") != nullptr; },
                [this] {
                    QWidget* dialog = ModalNamed("customRecordDialog");
                    Save(dialog, "editor-customize-record");
                    qobject_cast<QDialog*>(dialog)->reject();
                },
                "customize record");
    ASSERT_TRUE(RunScripted(script, [&custom] { Click(custom.get(), "customButton"); }));
    custom->reject();
}

} // namespace
} // namespace cofferly::guitest
