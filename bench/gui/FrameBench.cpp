// Frame times of the main window's record list control over a vault of 100,000 records held in
// memory: after the first paint, the list scrolls from top to bottom a page at a time and then
// shows each group in turn; every step is timed until the one repaint it causes is done. Prints
// the median and the longest frame (goal: none over 16 ms).
#include "core/model/CCustomIconRes.h"
#include "core/model/CDatabaseObj.h"
#include "core/model/CShowColumns.h"
#include "core/view/CRecordListContent.h"
#include "gui/views/CRecordListCtrl.h"
#include "gui/views/CRecordListModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace cofferly;

constexpr int kRecords = 100000;
constexpr int kGroups = 50;
constexpr int kTypes = 20;

const char* const kWords[] = {"account", "bank",   "mail",   "server", "login",  "office",
                              "home",    "shared", "admin",  "backup", "router", "wifi",
                              "payroll", "vendor", "client", "portal", "team",   "finance"};

CUID IdOf(std::uint8_t kind, int n) {
    return CUID({kind, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(n >> 8),
                 static_cast<std::uint8_t>(n & 0xFF)});
}

void Fill(CDatabaseObj& db) {
    std::mt19937 random(7);
    auto word = [&random] { return std::string(kWords[random() % std::size(kWords)]); };
    for (int t = 0; t < kTypes; ++t) {
        auto type = CTypesList::CreateItem();
        type->SetID(IdOf(0x20, t));
        type->SetName("Type " + word() + std::to_string(t));
        type->SetMasks(0x0002);
        db.GetTypes().Insert(std::move(type));
    }
    for (int g = 0; g < kGroups; ++g) {
        auto group = CCategoryList::CreateItem();
        group->SetID(IdOf(0x30, g));
        group->SetName("Group " + word() + std::to_string(g));
        db.GetGroups().Insert(std::move(group));
    }
    for (int r = 0; r < kRecords; ++r) {
        auto record = CRecordList::CreateItem();
        record->SetType(db.GetTypes().FindType(IdOf(0x20, static_cast<int>(random() % kTypes))));
        record->SetGroupID(IdOf(0x30, static_cast<int>(random() % kGroups)));
        record->SetField(0, word() + " " + word() + " " + std::to_string(random() % 1000));
        record->SetField(1, word() + std::to_string(random() % 100000));
        record->SetField(2, word() + ".example.com");
        record->SetField(3, word());
        record->SetField(9, "March 14, 2024");
        db.GetRecords().Add(std::move(record));
    }
}

// Counts the paints of the list's viewport, so each frame can be checked to hold exactly one.
class CPaintCounter : public QObject {
public:
    int Count() const { return m_count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++m_count;
        return QObject::eventFilter(watched, event);
    }

private:
    int m_count = 0;
};

// One frame: the change, then the events it causes, the repaint among them, as the event loop
// would deliver them. A frame without exactly one repaint would time something else; it ends
// the run.
template <typename Change> double TimeFrame(const CPaintCounter& paints, Change change) {
    const int before = paints.Count();
    QElapsedTimer clock;
    clock.start();
    change();
    QApplication::processEvents();
    const double milliseconds = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (paints.Count() != before + 1) {
        std::fprintf(stderr, "a frame held %d repaints instead of one\n", paints.Count() - before);
        std::exit(1);
    }
    return milliseconds;
}

void Report(const char* what, std::vector<double> frames) {
    std::sort(frames.begin(), frames.end());
    const double median = frames[frames.size() / 2];
    const auto over =
        std::count_if(frames.begin(), frames.end(), [](double ms) { return ms > 16.0; });
    std::printf("%-28s frames %6zu  median %7.3f ms  longest %7.3f ms  over 16 ms %5td  %s\n", what,
                frames.size(), median, frames.back(), over,
                frames.back() <= 16.0 ? "met" : "MISSED (goal 16 ms)");
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CDatabaseObj db("cofferly-frame-bench", std::chrono::milliseconds(100));
    Fill(db);

    const CCustomIconResList customIcons;
    CRecordListCtrl view(customIcons);
    CRecordListModel& model = *view.Model();
    const CShowColumns columns;
    std::vector<int> ids = CRecordListContent::VisibleColumns(columns);
    QStringList headers;
    for (const int id : ids)
        headers.append(QString::number(id));
    model.SetColumns(std::move(ids), headers);
    view.SetListFont(view.font());
    view.resize(1200, 800);
    view.show();
    CPaintCounter paints;
    view.viewport()->installEventFilter(&paints);

    // The load and the first paint are not frames of the goal.
    model.Fill(db, CUID::Wildcard(), CUID::Wildcard());
    QApplication::processEvents();

    std::vector<double> scroll;
    QScrollBar* bar = view.verticalScrollBar();
    while (bar->value() < bar->maximum())
        scroll.push_back(
            TimeFrame(paints, [bar] { bar->setValue(bar->value() + bar->pageStep()); }));
    std::vector<double> groups;
    for (int g = 0; g < kGroups; ++g)
        groups.push_back(
            TimeFrame(paints, [&] { model.Fill(db, CUID::Wildcard(), IdOf(0x30, g)); }));
    groups.push_back(
        TimeFrame(paints, [&] { model.Fill(db, CUID::Wildcard(), CUID::Wildcard()); }));

    std::printf("Record list of %d records in a 1200x800 view:\n", kRecords);
    Report("scroll a page at a time", scroll);
    Report("switch group", groups);
    std::vector<double> all = scroll;
    all.insert(all.end(), groups.begin(), groups.end());
    Report("all frames", all);
    return 0;
}
