/*
 * Tests duplicate search and removal. A pairwise oracle defines the result: a live record is a
 * duplicate when it equals an earlier live record on field 1, type, group, fields 2 to 9,
 * attachment name and note; the earliest record of each set stays and is never reported.
 * FindDuplicates must match the oracle's records and order on random vaults and on a table of
 * single changes. PlanDedupe turns permission and counts into an outcome and a message.
 * CDuplicateDeleter deletes record by record through a callback, stops at the first failure and
 * reports to a view.
 */
#include "core/search/CDuplicateFinder.h"
#include "core/search/CDuplicateDeleter.h"

#include "core/model/CDatabaseObj.h"
#include "core/model/CUserItem.h"
#include "core/model/Permissions.h"
#include "core/search/SearchTestUtil.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <list>
#include <random>
#include <string>
#include <vector>

namespace cofferly {
namespace {

using search_testing::AddRecord;
using search_testing::IdOf;

// The comparison and the pairwise search exactly as the command describes them, kept
// independent of the code under test.
bool OracleEqual(const CRecord& a, const CRecord& b) {
    // A deleted record matches nothing, not even an identical copy.
    if (a.IsDeleted() || b.IsDeleted())
        return false;
    // Comparison is byte for byte, so "mail" differs from "Mail" and "Bank " differs from "Bank".
    if (a.GetField(0) != b.GetField(0) || a.GetTypeID() != b.GetTypeID() ||
        a.GetGroupID() != b.GetGroupID())
        return false;
    // Only indexes 1 to 8 are compared; index 9 (field 10) is ignored, and so are masks, icon,
    // titles, view count and attachment key.
    for (std::size_t i = 1; i < 9; ++i) {
        if (a.GetField(i) != b.GetField(i))
            return false;
    }
    return a.GetAttachmentName() == b.GetAttachmentName() && a.GetNote() == b.GetNote();
}

// Each record in turn becomes the reference and takes every later equal record out of the
// candidates, so each duplicate is reported once, under its earliest match. Example: live A1, B2,
// A3, A5, B6 give A3, A5, then B6.
std::vector<CRecord*> OracleDuplicates(const CRecordList& records) {
    std::list<CRecord*> candidates;
    for (CRecord* record : records) {
        if (!record->IsDeleted())
            candidates.push_back(record);
    }
    std::vector<CRecord*> result;
    while (!candidates.empty()) {
        const CRecord* reference = candidates.front();
        // Only records after the reference are scanned, so the earliest record of a set is never
        // reported.
        for (auto it = std::next(candidates.begin()); it != candidates.end();) {
            if (OracleEqual(*reference, **it)) {
                result.push_back(*it);
                // erase returns the next position, which keeps the scan going without skipping a
                // record.
                it = candidates.erase(it);
            } else {
                ++it;
            }
        }
        candidates.pop_front();
    }
    return result;
}

// Random vaults drawn from small pools so that many records agree on most criteria, with
// copies of earlier records planted that differ only where equality ignores it.
void FillRandomVault(CRecordList& records, std::size_t count, std::mt19937& random) {
    // The small pools and repeated empty entries make records agree often. The case and
    // trailing-space variants of "Mail" and "Bank" test byte-exact comparison.
    const char* firsts[] = {"Mail", "mail", "Bank", "Bank ", ""};
    const char* values[] = {"", "", "", "x", "X", "secret"};
    const char* notes[] = {"", "", "n", "N", "line one\r\nline two"};
    const char* attachments[] = {"", "", "a.pdf"};
    auto pick = [&](auto& pool) { return pool[random() % std::size(pool)]; };
    std::vector<CRecord*> made;
    for (std::size_t i = 0; i < count; ++i) {
        auto record = CRecordList::CreateItem();
        // After the first record, about one in four records is a copy of an earlier one. The copy
        // then changes only values equality ignores, so it is a true duplicate unless a deletion
        // flag breaks the match.
        if (!made.empty() && random() % 4 == 0) {
            *record = *made[random() % made.size()];
            record->SetField(9, "December 08, 2026");
            record->SetMasks(static_cast<std::uint16_t>(random()));
            record->SetIcon(static_cast<std::uint16_t>(random() % 40));
            record->SetCustomTitle(random() % 10, "Custom");
            record->SetViewCount(random());
        } else {
            record->SetField(0, pick(firsts));
            // Type and group are each drawn from two IDs, so many records share them.
            record->SetTypeID(IdOf(static_cast<std::uint8_t>(random() % 2), 0x20));
            record->SetGroupID(IdOf(static_cast<std::uint8_t>(random() % 2), 0x30));
            for (std::size_t f = 1; f < 9; ++f)
                record->SetField(f, random() % 3 == 0 ? pick(values) : "");
            record->SetAttachmentName(pick(attachments));
            record->SetNote(pick(notes));
        }
        // About one record in twenty is deleted, copies included, so a deleted original can leave
        // live copies that match each other.
        record->SetDeleted(random() % 20 == 0);
        record->SetID(CUID::Generate());
        // made keeps raw pointers into the list, which owns the records, so later copies can be
        // taken from any earlier record.
        made.push_back(static_cast<CRecord*>(records.Add(std::move(record))));
    }
}

TEST(DuplicateFinderTest, SameResultAndOrderAsPairwiseSearchOnRandomVaults) {
    std::mt19937 random(8128);
    // The counts 0 to 3 cover the edge cases. For 300 or more records, the non-empty check makes
    // sure the comparison is not trivially passing.
    for (const std::size_t count : {0u, 1u, 2u, 3u, 40u, 300u, 1500u}) {
        CRecordList records;
        FillRandomVault(records, count, random);
        const std::vector<CRecord*> expected = OracleDuplicates(records);
        // Equality of the vectors also checks the order, not only the set of records found.
        EXPECT_EQ(CDuplicateFinder::FindDuplicates(records), expected) << count << " records";
        if (count >= 300) {
            EXPECT_FALSE(expected.empty());
        }
    }
}

TEST(DuplicateFinderTest, EqualityCriteriaTable) {
    struct Case {
        const char* name;
        std::function<void(CRecord&)> change;
        bool duplicate;
    } cases[] = {
        {"identical", [](CRecord&) {}, true},
        {"field 10", [](CRecord& r) { r.SetField(9, "January 01, 2027"); }, true},
        {"masks, icon, titles, count",
         [](CRecord& r) {
             r.SetMasks(0x3FF);
             r.SetIcon(3);
             r.SetCustomTitle(0, "Login");
             r.SetViewCount(9);
             r.SetAttachmentKey("other key");
         },
         true},
        {"case of field 1", [](CRecord& r) { r.SetField(0, "mail"); }, false},
        {"trailing space in field 1", [](CRecord& r) { r.SetField(0, "Mail "); }, false},
        {"type", [](CRecord& r) { r.SetTypeID(IdOf(9, 0x20)); }, false},
        {"group", [](CRecord& r) { r.SetGroupID(IdOf(9, 0x30)); }, false},
        {"field 9", [](CRecord& r) { r.SetField(8, "other"); }, false},
        {"attachment name", [](CRecord& r) { r.SetAttachmentName("b.pdf"); }, false},
        {"note", [](CRecord& r) { r.SetNote("note "); }, false},
        {"deleted", [](CRecord& r) { r.SetDeleted(); }, false},
    };
    for (const Case& c : cases) {
        CRecordList records;
        // Every case starts from the same filled record and a copy with its own ID, then applies
        // one change to the copy.
        CRecord* first = AddRecord(records, "Mail", IdOf(1));
        first->SetField(1, "user");
        first->SetField(8, "ninth");
        first->SetNote("note");
        first->SetAttachmentName("a.pdf");
        auto second = std::make_unique<CRecord>(*first);
        second->SetID(IdOf(2));
        c.change(*second);
        CRecord* copy = static_cast<CRecord*>(records.Add(std::move(second)));
        EXPECT_EQ(CDuplicateFinder::IsDuplicate(*first, *copy), c.duplicate) << c.name;
        const std::vector<CRecord*> expected =
            c.duplicate ? std::vector<CRecord*>{copy} : std::vector<CRecord*>{};
        EXPECT_EQ(CDuplicateFinder::FindDuplicates(records), expected) << c.name;
        // Equal records must also hash equal, since equality ignores those same values.
        if (c.duplicate) {
            EXPECT_EQ(CDuplicateFinder::Hash(*first), CDuplicateFinder::Hash(*copy)) << c.name;
        }
    }
}

TEST(DuplicateFinderTest, EarliestRecordOfEachSetStays) {
    CRecordList records;
    AddRecord(records, "A", IdOf(1));
    AddRecord(records, "B", IdOf(2));
    CRecord* a2 = AddRecord(records, "A", IdOf(3));
    // The deleted B is skipped, so B2 is the B that stays and B6 is its only duplicate.
    AddRecord(records, "B", IdOf(4))->SetDeleted();
    CRecord* a3 = AddRecord(records, "A", IdOf(5));
    CRecord* b2 = AddRecord(records, "B", IdOf(6));
    EXPECT_EQ(CDuplicateFinder::FindDuplicates(records), (std::vector<CRecord*>{a2, a3, b2}));
}

class DedupePlanTest : public ::testing::Test {
protected:
    // The user holds only the dedupe permission bit.
    DedupePlanTest() { user.SetDataPermission(1 << PermissionBit::Dedupe); }
    CUserItem user;
    CRecordList records;
};

TEST_F(DedupePlanTest, OutcomesAndTexts) {
    CUserItem refused;
    // Every bit except dedupe is set, so the refusal comes from that bit alone.
    refused.SetDataPermission(~(1 << PermissionBit::Dedupe));
    DedupePlan plan = PlanDedupe(refused, records);
    EXPECT_EQ(plan.outcome, DedupePlan::Outcome::NoPermission);
    EXPECT_EQ(plan.message, "You don't have privilege to dedupe record.");

    AddRecord(records, "A", IdOf(1));
    // The deleted record does not count, so one live record gives TooFewRecords with no message.
    AddRecord(records, "A", IdOf(2))->SetDeleted();
    plan = PlanDedupe(user, records);
    EXPECT_EQ(plan.outcome, DedupePlan::Outcome::TooFewRecords);
    EXPECT_TRUE(plan.message.empty());

    AddRecord(records, "B", IdOf(3));
    plan = PlanDedupe(user, records);
    EXPECT_EQ(plan.outcome, DedupePlan::Outcome::NoDuplicates);
    EXPECT_EQ(plan.message, "No duplicate records found");

    // A4 duplicates A1 and B5 duplicates B3, giving two duplicates.
    AddRecord(records, "A", IdOf(4));
    AddRecord(records, "B", IdOf(5));
    plan = PlanDedupe(user, records);
    EXPECT_EQ(plan.outcome, DedupePlan::Outcome::Found);
    EXPECT_EQ(plan.duplicates.size(), 2u);
    EXPECT_EQ(plan.message, "2 duplicate item(s) found. Do you want to delete these item(s)?");
}

// Logs each view call in order as a string, and messages as their own text.
class RecordingView : public IDedupeDeletionView {
public:
    void ShowProgress() override { events.push_back("show"); }
    void HideProgress() override { events.push_back("hide"); }
    void ShowMessage(std::string_view text) override { events.push_back(std::string(text)); }
    void RefreshView() override { events.push_back("refresh"); }
    std::vector<std::string> events;
};

class DuplicateDeleterTest : public ::testing::Test {
protected:
    DuplicateDeleterTest() {
        for (std::uint8_t i = 1; i <= 5; ++i)
            duplicates.push_back(AddRecord(records, "dup", IdOf(i)));
    }

    // The delete callback logs each attempt and fails on the failAt-th one, counting from 1; 0
    // never fails, because the count is at least 1 after the push. The remove callback logs each
    // record taken off the display.
    CDuplicateDeleter MakeDeleter(std::size_t failAt) {
        return CDuplicateDeleter(
            [this, failAt](CRecord& record) {
                attempted.push_back(&record);
                return attempted.size() != failAt;
            },
            [this](const CRecord& record) { removed.push_back(&record); }, view);
    }

    CRecordList records;
    std::vector<CRecord*> duplicates;
    std::vector<CRecord*> attempted;
    std::vector<const CRecord*> removed;
    RecordingView view;
};

TEST_F(DuplicateDeleterTest, DeletesAllMarksThemAndRefreshes) {
    const DedupeDeletionResult result = MakeDeleter(0).Run(duplicates);
    EXPECT_EQ(result.deleted, 5u);
    EXPECT_FALSE(result.failed);
    for (const CRecord* record : duplicates) {
        EXPECT_TRUE(record->IsDeleted());
        EXPECT_TRUE(record->IsModified());
    }
    EXPECT_EQ(removed.size(), 5u);
    EXPECT_EQ(view.events, (std::vector<std::string>{"show", "refresh", "hide"}));
}

// With failAt 2, the first record is deleted and the second fails; records three to five are never
// tried.
TEST_F(DuplicateDeleterTest, StopsAtFirstFailureAndLeavesTheRestUntouched) {
    const DedupeDeletionResult result = MakeDeleter(2).Run(duplicates);
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.deleted, 1u);
    EXPECT_EQ(attempted, (std::vector<CRecord*>{duplicates[0], duplicates[1]}));
    EXPECT_TRUE(duplicates[0]->IsDeleted());
    for (std::size_t i = 1; i < 5; ++i) {
        EXPECT_FALSE(duplicates[i]->IsDeleted()) << i;
        EXPECT_FALSE(duplicates[i]->IsModified()) << i;
    }
    EXPECT_EQ(removed, std::vector<const CRecord*>{duplicates[0]});
    // The one record already gone must leave the display.
    EXPECT_EQ(view.events, (std::vector<std::string>{
                               "show", "hide",
                               "Operation failed. Please reload the database first.", "refresh"}));

    view.events.clear();
    attempted.clear();
    // A failure on the very first record deletes nothing, so there is no refresh after the
    // message.
    MakeDeleter(1).Run({duplicates[2]});
    EXPECT_EQ(view.events, (std::vector<std::string>{"show", "hide",
                                                     "Operation failed. Please reload the "
                                                     "database first."}));
}

// A stub backend: record saves log their action and return the chosen status, type and group saves
// are rejected, and service error codes are logged.
class DeleteOnlyBackend : public IVaultBackend {
public:
    std::string GetMasterPassword() const override { return {}; }
    void SetVaultKey(const std::string&) override {}
    Status LoadTypes(CTypesList&) override { return Status::Ok; }
    Status LoadGroups(CCategoryList&) override { return Status::Ok; }
    Status LoadRecords(CRecordList&, const CTypesList&) override { return Status::Ok; }
    Status SaveRecord(Action action, CRecord&, const CTypesList&) override {
        actions.push_back(action);
        return status;
    }
    Status SaveType(Action, CTypeItem&) override { return Status::Rejected; }
    Status SaveGroup(Action, CCategoryItem&) override { return Status::Rejected; }
    void NotifyServiceError(int code) override { notices.push_back(code); }

    Status status = Status::Ok;
    std::vector<Action> actions;
    std::vector<int> notices;
};

TEST(DuplicateDeleterDatabaseTest, DeletesThroughTheVaultObject) {
    // The process ID in the mutex name keeps test processes that run at the same time apart.
    CDatabaseObj database("CofferlySearchTestMutex" + std::to_string(getpid()),
                          std::chrono::milliseconds(1000));
    auto backend = std::make_shared<DeleteOnlyBackend>();
    database.SetBackend(backend);
    CRecord* record = AddRecord(database.GetRecords(), "dup", IdOf(1));
    // DeleteThrough wraps the database in the callback shape that CDuplicateDeleter expects; each
    // call saves the record with the delete action.
    const CDuplicateDeleter::DeleteRecord deleteRecord = CDuplicateDeleter::DeleteThrough(database);
    EXPECT_TRUE(deleteRecord(*record));
    // A service error makes the callback return false and makes the database pass kServiceError to
    // the backend once.
    backend->status = IVaultBackend::Status::ServiceError;
    EXPECT_FALSE(deleteRecord(*record));
    EXPECT_EQ(backend->actions,
              (std::vector<IVaultBackend::Action>{IVaultBackend::kDelete, IVaultBackend::kDelete}));
    EXPECT_EQ(backend->notices, std::vector<int>{CDatabaseObj::kServiceError});
}

} // namespace
} // namespace cofferly
