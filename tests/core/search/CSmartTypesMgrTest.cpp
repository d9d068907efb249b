/*
 * Checks CSmartTypesMgr, which keeps one short list of records per smart kind, fetches each list
 * from an ISmartListSource the first time it is read, and reports new views back to it. FakeSource
 * serves canned ID lists, logs every call and can be told to fail or run a callback. The fixture
 * builds twenty records with IDs 1 to 20 and a manager over them. The tests pin single fetches,
 * the ten-entry limit, how failures and deletions are handled, re-entry during callbacks, the
 * lifetime of the shared instance and use from several threads.
 */
#include "core/search/CSmartTypesMgr.h"
#include "core/search/CMostViewed.h"

#include "core/search/SearchTestUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace cofferly {
namespace {

using search_testing::AddRecord;
using search_testing::IdOf;
using Status = ISmartListSource::Status;

// Serves canned lists and records every call; thread-safe because the viewed workers call it.
class FakeSource : public ISmartListSource {
public:
    // The canned IDs are appended even when failFetch is set.
    // FailedFetchLeavesAnEmptyLoadedListAndNotifies shows the manager must then show none of them.
    Status GetSmartList(int kind, std::vector<CUID>& recordIDs) override {
        std::lock_guard lock(mutex);
        ++fetches[kind];
        recordIDs.insert(recordIDs.end(), lists[kind].begin(), lists[kind].end());
        return failFetch ? Status::ServiceError : Status::Ok;
    }
    Status RecordViewed(const CUID& recordID) override {
        {
            std::lock_guard lock(mutex);
            reported.push_back(recordID);
        }
        if (onReport)
            onReport();
        return failReport ? Status::ServiceError : Status::Ok;
    }
    void NotifyServiceError(int code) override {
        {
            std::lock_guard lock(mutex);
            notices.push_back(code);
        }
        if (onNotice)
            onNotice();
    }

    // Guards the maps and logs, which the viewed workers and the test thread reach at once.
    std::mutex mutex;
    std::map<int, std::vector<CUID>> lists;
    std::map<int, int> fetches;
    std::vector<CUID> reported;
    std::vector<int> notices;
    bool failFetch = false;
    bool failReport = false;
    // Stand in for the synchronous notice the main window handles on its own thread.
    std::function<void()> onReport;
    std::function<void()> onNotice;
};

class SmartTypesTest : public ::testing::Test {
protected:
    SmartTypesTest() {
        // records[i] gets IdOf(i + 1), so records[0] has id 1.
        for (std::uint8_t i = 1; i <= 20; ++i)
            records.push_back(AddRecord(list, "record", IdOf(i)));
    }

    std::vector<CUID> IdsOf(const std::vector<CRecord*>& entries) {
        std::vector<CUID> ids;
        for (const CRecord* record : entries)
            ids.push_back(record->GetID());
        return ids;
    }

    CRecordList list;
    std::vector<CRecord*> records; // records[i] has id IdOf(i + 1)
    std::shared_ptr<FakeSource> source = std::make_shared<FakeSource>();
    CSmartTypesMgr manager{list, source};
};

TEST_F(SmartTypesTest, RecentlyViewedKeepsLastTenAndReportsOnlyNewViewsAfterLoading) {
    // RecentlyViewed has not been fetched yet, so the view is kept but not sent to the source.
    manager.RecordViewed(records[0]); // before loading: kept, not reported
    EXPECT_EQ(manager.GetCount(SmartKind::RecentlyViewed), 1u);
    EXPECT_TRUE(source->reported.empty());

    // records[1] to records[10] are IDs 2 to 11; the eleventh view pushes out ID 1, the oldest,
    // and the list stays oldest first.
    for (std::size_t i = 1; i <= 10; ++i)
        manager.RecordViewed(records[i]);
    std::vector<CUID> expected;
    for (std::uint8_t i = 2; i <= 11; ++i)
        expected.push_back(IdOf(i));
    EXPECT_EQ(IdsOf(manager.GetContents(SmartKind::RecentlyViewed)), expected);
    EXPECT_EQ(source->reported.size(), 10u);

    manager.RecordViewed(records[5]); // already listed: no move, no report
    EXPECT_EQ(IdsOf(manager.GetContents(SmartKind::RecentlyViewed)), expected);
    EXPECT_EQ(source->reported.size(), 10u);
    // Reading or adding never fetches a kind a second time.
    EXPECT_EQ(source->fetches[SmartKind::RecentlyViewed], 1);
}

TEST_F(SmartTypesTest, LoadingSkipsMissingAndDeletedRecordsAndKeepsServerOrder) {
    records[2]->SetDeleted();
    // 99 is missing, 3 is deleted and the second 5 repeats, so only 5 and 1 remain, in server
    // order.
    source->lists[SmartKind::RecentlyModified] = {IdOf(5), IdOf(99), IdOf(3), IdOf(1), IdOf(5)};
    EXPECT_EQ(IdsOf(manager.GetContents(SmartKind::RecentlyModified)),
              (std::vector<CUID>{IdOf(5), IdOf(1)}));
    EXPECT_TRUE(source->reported.empty());
    // A local modification adds ID 7 without fetching again, giving 3.
    manager.RecordModified(records[6]);
    EXPECT_EQ(manager.GetCount(SmartKind::RecentlyModified), 3u);
    EXPECT_EQ(source->fetches[SmartKind::RecentlyModified], 1);
}

TEST_F(SmartTypesTest, FailedFetchLeavesAnEmptyLoadedListAndNotifies) {
    source->failFetch = true;
    source->lists[SmartKind::MostViewed] = {IdOf(1)};
    // After a failed fetch the kind counts as loaded: a second read makes no fetch and sends no
    // second notice.
    EXPECT_EQ(manager.GetCount(SmartKind::MostViewed), 0u);
    EXPECT_EQ(manager.GetCount(SmartKind::MostViewed), 0u);
    EXPECT_EQ(source->fetches[SmartKind::MostViewed], 1);
    EXPECT_EQ(source->notices, std::vector<int>{CSmartTypesMgr::kServiceError});
    // Kind 7 is not a kind the fixture fills, and reading it gives an empty list.
    EXPECT_TRUE(manager.GetContents(7).empty());
}

TEST_F(SmartTypesTest, FailedViewReportNotifiesAndKeepsTheView) {
    // Loading first makes the next view reportable.
    manager.GetCount(SmartKind::RecentlyViewed);
    source->failReport = true;
    manager.RecordViewed(records[0]);
    EXPECT_EQ(source->notices, std::vector<int>{CSmartTypesMgr::kServiceError});
    EXPECT_EQ(manager.GetCount(SmartKind::RecentlyViewed), 1u);
    // The failed report still enters the view into RecentlyViewed and MostViewed.
    EXPECT_EQ(manager.GetCount(SmartKind::MostViewed), 1u);
}

TEST_F(SmartTypesTest, ServerCallsAndNoticesAreMadeWithoutTheLock) {
    manager.GetCount(SmartKind::RecentlyViewed);
    source->failReport = true;
    // The main window reads the lists while it handles the notice; holding the lock across the
    // report or the notice would dead-lock here.
    source->onReport = [&] { manager.GetCount(SmartKind::MostViewed); };
    source->onNotice = [&] { manager.GetContents(SmartKind::RecentlyViewed); };
    // The callbacks re-enter the manager on the same thread, so any lock held across the report or
    // notice would block here forever.
    manager.RecordViewed(records[0]);
    EXPECT_EQ(source->notices.size(), 1u);
}

TEST_F(SmartTypesTest, DeletedRecordLeavesEveryListWithoutRefill) {
    source->lists[SmartKind::RecentlyAdded] = {IdOf(1), IdOf(2)};
    manager.GetCount(SmartKind::RecentlyAdded);
    manager.RecordModified(records[0]);
    manager.RecordViewed(records[0]);
    // RecordDeleted takes the record out of every kind; the nullptr call must be ignored.
    manager.RecordDeleted(records[0]);
    manager.RecordDeleted(nullptr);
    for (int kind = 0; kind < SmartKind::kCount; ++kind) {
        for (const CRecord* record : manager.GetContents(kind))
            EXPECT_NE(record, records[0]) << "kind " << kind;
    }
    // ID 2 stays and the list is not fetched again to refill it.
    EXPECT_EQ(IdsOf(manager.GetContents(SmartKind::RecentlyAdded)), std::vector<CUID>{IdOf(2)});
}

TEST_F(SmartTypesTest, MostViewedReplacesTheLastSmallestCountInPlace) {
    CMostViewed mostViewed;
    // Ten entries fill the list; the smallest count, 3, appears at indexes 1 and 2.
    const std::uint64_t counts[] = {5, 3, 3, 9, 7, 8, 6, 10, 11, 12};
    for (std::size_t i = 0; i < 10; ++i) {
        records[i]->SetViewCount(counts[i]);
        ASSERT_TRUE(mostViewed.Add(records[i]));
    }
    records[10]->SetViewCount(3);
    // A count equal to the smallest (3) is not enough to get in.
    EXPECT_FALSE(mostViewed.Add(records[10]));
    EXPECT_FALSE(mostViewed.Add(records[0])); // already listed

    records[11]->SetViewCount(4);
    // Count 4 replaces the later of the two 3s, records[2] at index 2, in place, while index 1
    // keeps records[1].
    EXPECT_TRUE(mostViewed.Add(records[11]));
    std::vector<CRecord*> entries;
    mostViewed.AppendTo(entries);
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(entries[1], records[1]);
    EXPECT_EQ(entries[2], records[11]);

    // Counts compare as unsigned 64-bit numbers.
    records[12]->SetViewCount(0x8000000000000000ull);
    // 2^63 now beats the one 3 left, at index 1; read as a signed number it would be negative and
    // be refused.
    EXPECT_TRUE(mostViewed.Add(records[12]));
    entries.clear();
    mostViewed.AppendTo(entries);
    EXPECT_EQ(entries[1], records[12]);
}

TEST_F(SmartTypesTest, RecordIdentityIsTheRecordID) {
    CSmartType viewed(SmartKind::RecentlyViewed);
    CRecord copy(*records[0]);
    EXPECT_TRUE(viewed.Add(records[0]));
    // The copy has the same ID, so it counts as already listed, and removing it removes
    // records[0].
    EXPECT_FALSE(viewed.Add(&copy));
    viewed.Remove(copy);
    EXPECT_EQ(viewed.GetCount(), 0u);
    CRecord unsaved1;
    CRecord unsaved2;
    // Two records that were never given an ID are both added, so default IDs do not count as one
    // record.
    EXPECT_TRUE(viewed.Add(&unsaved1));
    EXPECT_TRUE(viewed.Add(&unsaved2));
}

TEST(SmartTypesMgrInstanceTest, CreatedLazilyAndFetchedAgainAfterRelease) {
    CRecordList list;
    auto source = std::make_shared<FakeSource>();
    int built = 0;
    // The factory runs only when Instance is first called, which is why built is still 0.
    CSmartTypesMgr::SetFactory([&] {
        ++built;
        return std::make_shared<CSmartTypesMgr>(list, source);
    });
    EXPECT_EQ(built, 0);
    const std::shared_ptr<CSmartTypesMgr> first = CSmartTypesMgr::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CSmartTypesMgr::Instance(), first);
    first->GetCount(SmartKind::RecentlyViewed);

    // After Release the next Instance builds a new manager, which fetches its lists again: two
    // builds, two fetches.
    CSmartTypesMgr::Release();
    const std::shared_ptr<CSmartTypesMgr> second = CSmartTypesMgr::Instance();
    EXPECT_NE(second, first);
    second->GetCount(SmartKind::RecentlyViewed);
    EXPECT_EQ(source->fetches[SmartKind::RecentlyViewed], 2);
    EXPECT_EQ(built, 2);

    // With no factory, Instance returns nullptr.
    CSmartTypesMgr::SetFactory({});
    EXPECT_EQ(CSmartTypesMgr::Instance(), nullptr);
}

TEST_F(SmartTypesTest, ViewedWorkersAndInterfaceThreadShareTheManager) {
    source->lists[SmartKind::RecentlyViewed] = {IdOf(1), IdOf(2)};
    source->lists[SmartKind::MostViewed] = {IdOf(3)};
    constexpr int kWorkers = 3;
    constexpr int kIterations = 300;
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int w = 0; w < kWorkers; ++w) {
        threads.emplace_back([&, w] {
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < kIterations; ++i) {
                // Stepping by 7, offset by the worker number, spreads the three workers over all
                // twenty records.
                CRecord* record = records[static_cast<std::size_t>(i * 7 + w) % records.size()];
                manager.IncrementViewCount(record);
                manager.RecordViewed(record);
                if (i % 50 == 0)
                    manager.RecordDeleted(record);
            }
        });
    }
    threads.emplace_back([&] {
        while (!go)
            std::this_thread::yield();
        for (int i = 0; i < kIterations; ++i) {
            for (int kind = 0; kind < SmartKind::kCount; ++kind) {
                const std::vector<CRecord*> entries = manager.GetContents(kind);
                EXPECT_LE(entries.size(), CSmartType::kCapacity);
            }
            manager.RecordModified(records[static_cast<std::size_t>(i) % records.size()]);
        }
    });
    go = true;
    for (std::thread& thread : threads)
        thread.join();

    for (int kind = 0; kind < SmartKind::kCount; ++kind) {
        const std::vector<CRecord*> entries = manager.GetContents(kind);
        EXPECT_EQ(std::set<CRecord*>(entries.begin(), entries.end()).size(), entries.size());
        EXPECT_LE(entries.size(), CSmartType::kCapacity);
        // Each kind is fetched once despite the concurrent first reads.
        EXPECT_EQ(source->fetches[kind], 1);
    }
    std::uint64_t views = 0;
    for (const CRecord* record : records)
        views += record->GetViewCount();
    // 3 workers × 300 iterations = 900 increments, so no increment may be lost.
    EXPECT_EQ(views, static_cast<std::uint64_t>(kWorkers * kIterations));
}

} // namespace
} // namespace cofferly
