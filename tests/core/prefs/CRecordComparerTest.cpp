/*
 * Tests how CRecordComparer orders records for a packed sort key, which holds a column and a
 * direction. RecordSet owns records built from field texts and hands out raw pointers in insertion
 * order. Sorted sorts those pointers with a comparer made from the key, a locale and optional type
 * and group lists, then maps them back to insertion positions, so each expectation reads as a list
 * of indexes. The cases cover the chain of up to four compared columns and how it wraps, the icon,
 * note, attachment, type, group and modification-date columns, ties keeping their order, empty
 * input and unknown columns. They also check that Sort agrees with Compare, even when the text
 * rules are not transitive.
 */
#include "core/prefs/CRecordComparer.h"

#include "core/model/CCategoryList.h"
#include "core/model/CRecord.h"
#include "core/model/CTypesList.h"
#include "core/prefs/SortKey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace cofferly {
namespace {

// Date order 0 (month first), "." as the decimal separator and "/" between date parts; the same
// layout as the cell comparer tests.
constexpr LocaleInfo kMonthDayYear{0, '.', '/'};
constexpr LocaleInfo kDayMonthYear{1, '.', '/'};

// sortkey::Make packs the column and the direction into one key, which sortkey::Column and
// sortkey::IsAscending read back; the tests pass these keys straight to CRecordComparer.
std::uint32_t Ascending(int column) {
    return sortkey::Make(column, true);
}

std::uint32_t Descending(int column) {
    return sortkey::Make(column, false);
}

// Records built from their field texts, kept in the order given.
class RecordSet {
public:
    // Field i is set from fields[i], so an empty list gives a record with no field set. Each
    // record sits behind a unique_ptr, so the returned reference and the pointers in earlier views
    // stay valid when later records make the vector grow.
    CRecord& Add(std::vector<std::string> fields) {
        auto record = std::make_unique<CRecord>();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            record->SetField(i, fields[i]);
        }
        m_records.push_back(std::move(record));
        return *m_records.back();
    }

    // The pointers are in insertion order and are only borrowed: the set still owns the records,
    // so a view must not outlive it.
    std::vector<const CRecord*> View() const {
        std::vector<const CRecord*> view;
        for (const auto& record : m_records) {
            view.push_back(record.get());
        }
        return view;
    }

    // The records' positions in the set, in the order given.
    std::vector<std::size_t> Positions(const std::vector<const CRecord*>& order) const {
        // The lookup is linear for each pointer, O(n·m), which stays cheap even for the 3000
        // records below. A pointer from outside the set adds nothing, so a lost or foreign entry
        // shows up as a shorter list.
        std::vector<std::size_t> positions;
        for (const CRecord* record : order) {
            for (std::size_t i = 0; i < m_records.size(); ++i) {
                if (m_records[i].get() == record) {
                    positions.push_back(i);
                }
            }
        }
        return positions;
    }

    // When the lists are null, every type and group name is empty (see the type and group test).
    // Example: on the first test's records, Sorted(Ascending(3)) returns {1, 0, 2}.
    std::vector<std::size_t> Sorted(std::uint32_t key, const LocaleInfo& locale = kMonthDayYear,
                                    const CTypesList* types = nullptr,
                                    const CCategoryList* groups = nullptr) const {
        std::vector<const CRecord*> view = View();
        CRecordComparer(key, locale, types, groups).Sort(view);
        return Positions(view);
    }

private:
    // Owns every record; all views and positions refer to these objects and their order.
    std::vector<std::unique_ptr<CRecord>> m_records;
};

using Positions = std::vector<std::size_t>;

// ComparedColumns gives the columns used in turn to break ties. From any column in 0..13 it takes
// four consecutive columns and wraps from 13 back to 0, so 12 gives 12, 13, 0, 1. Column 14 stands
// alone, and 15 or above gives none.
TEST(CRecordComparerTest, TiesMoveOnThroughAtMostFourColumns) {
    struct Case {
        int sortColumn;
        std::vector<int> compared;
    };
    const Case cases[] = {
        {0, {0, 1, 2, 3}},
        {3, {3, 4, 5, 6}},
        {10, {10, 11, 12, 13}},
        {11, {11, 12, 13, 0}},
        {12, {12, 13, 0, 1}},
        {13, {13, 0, 1, 2}},
        {14, {14}},
        {15, {}},
        {0xFFFF, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sortColumn);
        // Only the first count ids belong to the chain; entries past count are ignored, so an
        // empty chain compares as {}.
        const CRecordComparer::ColumnChain chain = CRecordComparer::ComparedColumns(c.sortColumn);
        EXPECT_EQ(std::vector<int>(chain.ids.begin(), chain.ids.begin() + chain.count), c.compared);
    }
}

TEST(CRecordComparerTest, TheNextColumnDecidesATieAndTheFifthNever) {
    RecordSet set;
    // Column 3 is field 1 (index 0), so Ascending(3) compares indexes 0 to 3; the fifth field
    // (index 4) is column 7, outside that chain.
    set.Add({"abc", "2", "x", "x", "b"});
    set.Add({"ABC", "1", "x", "x", "a"});
    set.Add({"abd", "0", "x", "x", "a"});
    // Field 1 ties for the first two (text ignores case), field 2 decides between them.
    EXPECT_EQ(set.Sorted(Ascending(3)), (Positions{1, 0, 2}));
    // Descending reverses the whole comparison, ties broken the other way too.
    EXPECT_EQ(set.Sorted(Descending(3)), (Positions{2, 0, 1}));

    // Records equal in the four compared columns keep their order, whatever field 5 says.
    RecordSet same;
    // These records are equal in columns 3 to 6 and differ only in column 7, so a sort on column 3
    // sees three ties.
    same.Add({"k", "k", "k", "k", "3"});
    same.Add({"k", "k", "k", "k", "1"});
    same.Add({"k", "k", "k", "k", "2"});
    EXPECT_EQ(same.Sorted(Ascending(3)), (Positions{0, 1, 2}));
    // Reversing a tie still gives a tie, and the sort is stable, so descending keeps the insertion
    // order as well.
    EXPECT_EQ(same.Sorted(Descending(3)), (Positions{0, 1, 2}));
    // From field 2 on, field 5 is the fourth column and decides.
    EXPECT_EQ(same.Sorted(Ascending(4)), (Positions{1, 2, 0}));
}

TEST(CRecordComparerTest, IconNoteAndAttachmentColumns) {
    // Record 0 has only icon 40 set.
    RecordSet set;
    set.Add({}).SetIcon(40);
    CRecord& noted = set.Add({});
    // Record 1 has icon 7 and a note; it is the only record with a note.
    noted.SetIcon(7);
    noted.SetNote("remember");
    // Record 2 has only an attachment name and keeps the default icon.
    set.Add({}).SetAttachmentName("scan.pdf");
    // Record 3 matches record 1's icon but has no note, so the two split only under the note
    // column.
    set.Add({}).SetIcon(7);

    // Icons 40, 7, 31 (the default) and 7; the two 7s tie on type, group and field 1 as well.
    EXPECT_EQ(set.Sorted(Ascending(0)), (Positions{1, 3, 2, 0}));
    // Without a note first; the ties go on to the icons.
    EXPECT_EQ(set.Sorted(Ascending(13)), (Positions{3, 2, 0, 1}));
    // Descending reverses the whole chain: the noted record comes first, then icons 40, 31 and 7.
    EXPECT_EQ(set.Sorted(Descending(13)), (Positions{1, 0, 2, 3}));
    // Column 14 is compared alone: ties keep their order.
    EXPECT_EQ(set.Sorted(Ascending(14)), (Positions{0, 1, 3, 2}));
    // Only record 2 has an attachment, so it leads; the other three tie and keep their order.
    EXPECT_EQ(set.Sorted(Descending(14)), (Positions{2, 0, 1, 3}));
}

// Type and group columns compare the names found in the lists by ID, ignoring case, not the IDs
// themselves.
TEST(CRecordComparerTest, TypeAndGroupColumnsUseTheListsNames) {
    CTypesList types;
    CCategoryList groups;
    const char* typeNames[] = {"Web Login", "bank account", "Credit Card"};
    std::vector<CUID> typeIDs;
    std::vector<CUID> groupIDs;
    // Each pass adds a type and a group with fresh IDs; each group's name is its type's name after
    // "Team ".
    for (const char* name : typeNames) {
        auto type = CTypesList::CreateItem();
        type->SetID(CUID::Generate());
        type->SetName(name);
        typeIDs.push_back(type->GetID());
        types.Add(std::move(type));
        auto group = CCategoryList::CreateItem();
        group->SetID(CUID::Generate());
        group->SetName(std::string("Team ") + name);
        groupIDs.push_back(group->GetID());
        groups.Add(std::move(group));
    }
    RecordSet set;
    // Record i gets type i and group (i + 1) % 3. So record 0 is "Web Login" with "Team bank
    // account", record 1 is "bank account" with "Team Credit Card", and record 2 is "Credit Card"
    // with "Team Web Login".
    for (const std::size_t i : {0, 1, 2}) {
        CRecord& record = set.Add({});
        record.SetTypeID(typeIDs[i]);
        record.SetGroupID(groupIDs[(i + 1) % 3]);
    }
    CRecord& unfiled = set.Add({});
    // A freshly generated type ID is found in no list. This record also gets no group, which gives
    // it the empty group name seen in the second expectation.
    unfiled.SetTypeID(CUID::Generate());

    // bank account, Credit Card, Unfiled, Web Login.
    EXPECT_EQ(set.Sorted(Ascending(1), kMonthDayYear, &types, &groups), (Positions{1, 2, 3, 0}));
    // No group name, Team bank account, Team Credit Card, Team Web Login.
    EXPECT_EQ(set.Sorted(Ascending(2), kMonthDayYear, &types, &groups), (Positions{3, 0, 1, 2}));
    // Without the lists every name is empty and the fields decide: all tie.
    EXPECT_EQ(set.Sorted(Ascending(1)), (Positions{0, 1, 2, 3}));
}

// Every key, including the unknown column 99, must leave an empty list empty without failing.
TEST(CRecordComparerTest, EmptyListsAndUnknownColumnsKeepTheOrder) {
    for (const std::uint32_t key : {Ascending(3), Ascending(12), Ascending(0), Ascending(99)}) {
        std::vector<const CRecord*> none;
        CRecordComparer(key, kMonthDayYear).Sort(none);
        EXPECT_TRUE(none.empty());
    }
    RecordSet set;
    set.Add({"b"});
    set.Add({"a"});
    EXPECT_EQ(set.Sorted(Ascending(99)), (Positions{0, 1}));
    // With no compared columns, Compare returns exactly 0, which is why the sort above keeps "b"
    // before "a".
    EXPECT_EQ(CRecordComparer(Ascending(99), kMonthDayYear).Compare(*set.View()[0], *set.View()[1]),
              0);
}

// Column 12 is field 10 (index 9), read as a date written with a month name. So the order is the
// same under every date order and separator.
TEST(CRecordComparerTest, ModificationDatesSortByDateWhateverTheLocaleOrder) {
    RecordSet set;
    // The expected order is: the empty field first (non-dates sort before dates), then December
    // 2011, March 2012 and April 2012.
    set.Add({"", "", "", "", "", "", "", "", "", "March 05, 2012"});
    set.Add({"", "", "", "", "", "", "", "", "", "April 02, 2012"});
    set.Add({"", "", "", "", "", "", "", "", "", "December 31, 2011"});
    set.Add({"", "", "", "", "", "", "", "", "", ""});
    for (const LocaleInfo& locale : {kMonthDayYear, kDayMonthYear, LocaleInfo{1, ',', '.'}}) {
        SCOPED_TRACE(locale.dateOrder);
        EXPECT_EQ(set.Sorted(Ascending(12), locale), (Positions{3, 2, 0, 1}));
        EXPECT_EQ(set.Sorted(Descending(12), locale), (Positions{1, 0, 2, 3}));
    }
}

// The same two texts swap places with the locale's date order. Day-first they read as 2 May and 3
// April; month-first they read as 5 February and 4 March.
TEST(CRecordComparerTest, DayMonthYearFieldsSortByTheLocalesDates) {
    RecordSet set;
    set.Add({"02/05/2012"});
    set.Add({"03/04/2012"});
    EXPECT_EQ(set.Sorted(Ascending(3), kDayMonthYear), (Positions{1, 0}));
    EXPECT_EQ(set.Sorted(Ascending(3), kMonthDayYear), (Positions{0, 1}));
    // Compare itself, not only Sort, applies the day-first reading: record 1 (3 April) comes
    // before record 0 (2 May).
    EXPECT_LT(CRecordComparer(Ascending(3), kDayMonthYear).Compare(*set.View()[1], *set.View()[0]),
              0);
}

TEST(CRecordComparerTest, SortAgreesWithSingleComparisons) {
    // Texts under every rule, texts sharing long starts (past the sixteen units a sort looks
    // at first), texts with units beyond a byte, texts with zero bytes, modification dates and
    // non-dates in field 10.
    std::mt19937 random(7);
    // The fixed seed makes the 300 random records the same on every run, so a failure can be
    // reproduced.
    std::vector<std::string> pool = {"10",
                                     "9",
                                     "abc",
                                     "ABC",
                                     "1.2.3.4",
                                     "1.2.10.4",
                                     "3/4/2012",
                                     "10 kg",
                                     "",
                                     "zeta",
                                     "-4",
                                     "0.5",
                                     "bank mail account alpha",
                                     "Bank Mail Account beta",
                                     "bank mail account",
                                     "\x80uro",
                                     "\x80urope",
                                     "\x8A\x61lt",
                                     "\x9A\x61lt",
                                     "March 05, 2012",
                                     "march 05, 2012",
                                     "December 31, 2011",
                                     "Smarch 05, 2012"};
    // The length argument keeps the embedded zero byte; built from a plain literal, the string
    // would end at it.
    pool.push_back(std::string("a\0b", 3));
    // Equal to "abc" in every unit it has, but longer: a tie only in the first units.
    pool.push_back(std::string("abc\0", 4));
    RecordSet set;
    // Each record draws 10 fields from the pool, an icon from 0 to 2 and a note about half the
    // time, so the icon, note and date columns all see many ties.
    for (int i = 0; i < 300; ++i) {
        std::vector<std::string> fields;
        for (std::size_t f = 0; f < 10; ++f) {
            fields.push_back(pool[random() % pool.size()]);
        }
        CRecord& record = set.Add(fields);
        record.SetIcon(static_cast<std::uint16_t>(random() % 3));
        if (random() % 2 == 0) {
            record.SetNote("n");
        }
    }
    // The keys cover the field columns in both directions, the date column both ways, icon, note,
    // and column 11, whose chain wraps to 12, 13 and 0.
    for (const std::uint32_t key : {Ascending(3), Descending(4), Ascending(5), Ascending(12),
                                    Descending(12), Ascending(0), Descending(13), Ascending(11)}) {
        SCOPED_TRACE(key);
        std::vector<const CRecord*> view = set.View();
        const CRecordComparer comparer(key, kMonthDayYear);
        comparer.Sort(view);
        // Sorted means that no neighbouring pair is out of order by the same comparer's Compare;
        // equal neighbours are allowed.
        for (std::size_t i = 1; i < view.size(); ++i) {
            EXPECT_LE(comparer.Compare(*view[i - 1], *view[i]), 0) << i;
        }
    }
}

// The chain from column 12 is date, note, icon, type. Records 0 to 4 share a date, so the note
// (none first), then the icon, then the type name decide. Example: records 2 and 3 tie on icon 2,
// and type "a" puts 3 before 2.
TEST(CRecordComparerTest, EqualDatesGoOnToNoteIconAndType) {
    CTypesList types;
    std::vector<CUID> typeIDs;
    // typeIDs[0] is named "b" and typeIDs[1] is named "a", so a type's index runs against the
    // order of its name.
    for (const char* name : {"b", "a"}) {
        auto type = CTypesList::CreateItem();
        type->SetID(CUID::Generate());
        type->SetName(name);
        typeIDs.push_back(type->GetID());
        types.Add(std::move(type));
    }
    RecordSet set;
    const std::vector<std::string> fields = {"", "", "", "", "", "", "", "", "", "May 01, 2020"};
    // The lambda adds to the captured set; an empty note text counts as no note.
    const auto add = [&](bool note, std::uint16_t icon, std::size_t type) {
        CRecord& record = set.Add(fields);
        record.SetNote(note ? "n" : "");
        record.SetIcon(icon);
        record.SetTypeID(typeIDs[type]);
    };
    add(true, 1, 1);                                                 // 0
    add(false, 9, 0);                                                // 1
    add(false, 2, 0);                                                // 2
    add(false, 2, 1);                                                // 3
    add(true, 1, 0);                                                 // 4
    // Record 5 is a day earlier, so the date alone puts it first ascending and last descending.
    set.Add({"", "", "", "", "", "", "", "", "", "April 30, 2020"}); // 5
    EXPECT_EQ(set.Sorted(Ascending(12), kMonthDayYear, &types), (Positions{5, 3, 2, 1, 0, 4}));
    EXPECT_EQ(set.Sorted(Descending(12), kMonthDayYear, &types), (Positions{4, 0, 1, 2, 3, 5}));
}

TEST(CRecordComparerTest, InconsistentTextMixesSortWithoutHarm) {
    // December 2011 < May 2012 as dates, May 2012 < 7 apples and 7 apples < December 2011 as
    // numbers: no order satisfies all three. The sort must still finish with every record.
    const std::vector<std::string> cycle = {"12/2011", "5/2012", "7 apples", "5/2011", "3 x"};
    // Each of the 3000 records holds one text from the cycle, so almost every comparison meets the
    // same few texts, and with them the intransitive triple.
    std::mt19937 random(11);
    RecordSet set;
    for (int i = 0; i < 3000; ++i) {
        set.Add({cycle[random() % cycle.size()]});
    }
    // This passes Sort a vector of non-const pointers; the const_cast only builds that vector from
    // the view.
    std::vector<CRecord*> records;
    for (const CRecord* record : set.View()) {
        records.push_back(const_cast<CRecord*>(record));
    }
    CRecordComparer(Ascending(3), kMonthDayYear).Sort(records);
    std::vector<const CRecord*> sorted(records.begin(), records.end());
    Positions positions = set.Positions(sorted);
    // After sorting, the positions must be exactly 0 to 2999: each record appears once, none is
    // lost and none is repeated.
    std::sort(positions.begin(), positions.end());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        ASSERT_EQ(positions[i], i);
    }
}

} // namespace
} // namespace cofferly
