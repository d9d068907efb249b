#include "ViewTestVault.h"

#include "core/view/CDetailPaneContent.h"
#include "core/view/CGroupBoxModel.h"
#include "core/view/CRecordListRows.h"

#include <gtest/gtest.h>

#include <thread>

namespace cofferly {
namespace {

using namespace view_testing;

void FillVault(CDatabaseObj& db, const char* prefix, int count) {
    CTypeItem* type = AddType(db, 1, "Web Login");
    CCategoryItem* group = AddGroup(db, 1, "Shared");
    for (int i = 0; i < count; ++i)
        AddRecord(db, type, group, prefix + std::to_string(i));
}

// What the main view keeps while a reload worker owns the vault: the box entries and the pane
// lines are copies, the rows are released. The thread sanitizer run checks that nothing read
// here races with the worker.
TEST(ReleaseThenReloadTest, ViewStateReadsNothingWhileAWorkerReplacesTheLists) {
    CDatabaseObj db("cofferly-view-test", std::chrono::milliseconds(100));
    FillVault(db, "old-", 200);
    CGroupBoxModel box;
    box.Fill(db.GetGroups(), db.GetRecords());
    CRecordListRows rows;
    rows.Fill(db.GetRecords(), CUID::Wildcard(), CUID::Wildcard());
    const CDetailPaneContent pane =
        CDetailPaneContent::Build(*rows.At(0), db.GetTypes(), db.GetGroups(), false);

    rows.Release();
    std::thread worker([&db] {
        db.Clear();
        FillVault(db, "new-", 300);
    });
    std::size_t labelBytes = 0;
    for (int pass = 0; pass < 1000; ++pass) {
        for (const auto& entry : box.Entries())
            labelBytes += entry.label.size();
        labelBytes += pane.header.size() + rows.Count();
    }
    worker.join();
    EXPECT_GT(labelBytes, 0u);

    rows.Fill(db.GetRecords(), CUID::Wildcard(), CUID::Wildcard());
    box.Fill(db.GetGroups(), db.GetRecords());
    ASSERT_EQ(rows.Count(), 300u);
    EXPECT_EQ(rows.At(0)->GetField(0), "new-0");
    EXPECT_EQ(box.Entries()[1].label, "Shared (300)");
}

} // namespace
} // namespace cofferly
