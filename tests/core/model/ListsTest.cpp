/*
 * Exercises the list containers: filtering records by type and group, the shared add, remove and
 * lookup rules, unique lists of types and categories kept in name order, type lookups with
 * fallbacks, and the notification list. Items are made with each list's CreateItem and handed over
 * as unique_ptr. The list returns a raw pointer, which the tests keep while the list owns the
 * item. The RecordFilter fixture builds five records, one marked deleted, for the filter and
 * propagation tests.
 */
#include "core/model/CCategoryList.h"
#include "core/model/CNotifyProviderList.h"
#include "core/model/CRecordList.h"
#include "core/model/CTypesList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace cofferly {
namespace {

const CUID kType1 = CUID::FromText("1000000000000001");
const CUID kType2 = CUID::FromText("1000000000000002");
const CUID kGroup1 = CUID::FromText("2000000000000001");
const CUID kGroup2 = CUID::FromText("2000000000000002");

// Returns the pointer from Add cast to CRecord; ownership stays with the list.
CRecord* AddRecord(CRecordList& list, const CUID& type, const CUID& group, const char* value) {
    auto record = CRecordList::CreateItem();
    record->SetTypeID(type);
    record->SetGroupID(group);
    record->SetField(0, value);
    return static_cast<CRecord*>(list.Add(std::move(record)));
}

std::unique_ptr<CCategoryItem> MakeGroup(const char* name, const CUID& id = CUID()) {
    auto group = CCategoryList::CreateItem();
    group->SetName(name);
    group->SetID(id);
    return group;
}

// Records a to d are live, and d has the null type id. The record "deleted" is kType1/kGroup1 but
// is marked deleted, so every filter must leave it out.
class RecordFilter : public ::testing::Test {
protected:
    void SetUp() override {
        AddRecord(m_list, kType1, kGroup1, "a");
        AddRecord(m_list, kType1, kGroup2, "b");
        AddRecord(m_list, kType2, kGroup1, "c");
        AddRecord(m_list, CUID(), kGroup2, "d");
        m_list.MarkDeleted(AddRecord(m_list, kType1, kGroup1, "deleted"));
    }

    CRecordList m_list;
};

// The wildcard matches any id, the null id matches only records with no type, and EditMarker
// matches nothing here. Matches come back in insertion order, and their number must equal
// CountMatching.
TEST_F(RecordFilter, CountsAndPositions) {
    const CUID all = CUID::Wildcard();
    struct Case {
        CUID type;
        CUID group;
        const char* expected;
    };
    const Case cases[] = {
        {all, all, "abcd"},
        {kType1, all, "ab"},
        {all, kGroup1, "ac"},
        {kType1, kGroup2, "b"},
        {CUID(), all, "d"},
        {kType2, kGroup2, ""},
        {CUID::EditMarker(), all, ""},
    };
    for (const Case& c : cases) {
        std::string matched;
        // The loop stops when GetMatchingAt returns null past the last match, so matched gathers
        // the first-field letters in list order.
        for (std::size_t n = 0; CRecord* record = m_list.GetMatchingAt(c.type, c.group, n); ++n)
            matched += record->GetField(0);
        EXPECT_EQ(matched, c.expected) << c.type.ToText() << " " << c.group.ToText();
        EXPECT_EQ(m_list.CountMatching(c.type, c.group), matched.size());
    }
}

// Only live records of the type change. Title 0 is cleared because clearMask is bit 0, the icon
// becomes the type's, and the record is marked modified. For the masks: (0x0002 & ~0x0003) |
// (0x0005 & 0x0003) gives 0x0001.
TEST_F(RecordFilter, PropagateTypeChangeTouchesOnlyLiveRecordsOfTheType) {
    CTypeItem type;
    type.SetID(kType1);
    type.SetIcon(12);
    type.SetMasks(0x0005);
    for (CRecord* record : m_list) {
        record->SetCustomTitle(0, "T0");
        record->SetCustomTitle(1, "T1");
        record->SetMasks(0x0002);
    }
    m_list.PropagateTypeChange(type, /*clearMask=*/0x0001, /*maskMask=*/0x0003, true);
    for (CRecord* record : m_list) {
        const bool touched = record->GetTypeID() == kType1 && !record->IsDeleted();
        EXPECT_EQ(record->GetCustomTitle(0).empty(), touched) << record->GetField(0);
        EXPECT_EQ(record->GetCustomTitle(1), "T1");
        // Bit 0 taken from the type (set), bit 1 taken from the type (clear), bit 2 untouched.
        EXPECT_EQ(record->GetMasks(), touched ? 0x0001 : 0x0002) << record->GetField(0);
        EXPECT_EQ(record->GetIcon(), touched ? 12 : CBaseItem::kDefaultIcon);
        // The deleted record counts as modified from MarkDeleted, not from the propagation.
        EXPECT_EQ(record->IsModified(), touched || record->IsDeleted());
    }
}

// Remove compares addresses. An equal copy with the same key, or null, removes nothing, and
// FindByKey still returns the original.
TEST(CObjectList, RemoveUsesPointerIdentity) {
    CRecordList list;
    CRecord* kept = AddRecord(list, kType1, kGroup1, "same");
    CRecord twin;
    twin.CopyFrom(*kept);
    list.Remove(&twin);
    list.Remove(nullptr);
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.FindByKey(twin.GetKey()), kept);
    list.Remove(kept);
    EXPECT_TRUE(list.IsEmpty());
}

// Add and Insert return null and keep nothing when given null or an item of another kind.
TEST(CObjectList, AddRefusesItemsOfAnotherKind) {
    CRecordList records;
    EXPECT_EQ(records.Add(std::make_unique<CTypeItem>()), nullptr);
    EXPECT_EQ(records.Add(nullptr), nullptr);
    CTypesList types;
    EXPECT_EQ(types.Insert(std::make_unique<CCategoryItem>()), nullptr);
    EXPECT_TRUE(records.IsEmpty());
    EXPECT_TRUE(types.IsEmpty());

    // Only records are marked through the records list.
    CTypeItem stray;
    records.MarkDeleted(&stray);
    EXPECT_FALSE(stray.IsDeleted());
}

// Deleted items stay findable by key and by id, and MarkDeleted also sets the modified flag. A
// null id or key never matches, even when a record whose id is null is present.
TEST(CObjectList, LookupsByKeyAndIdIncludeDeletedItemsButNotTheNullId) {
    CRecordList list;
    CRecord* record = AddRecord(list, kType1, kGroup1, "x");
    const CUID recordID = CUID::FromText("3000000000000001");
    record->SetID(recordID);
    list.MarkDeleted(record);
    EXPECT_TRUE(record->IsDeleted());
    EXPECT_TRUE(record->IsModified());
    EXPECT_EQ(list.FindByID(recordID), record);
    EXPECT_EQ(list.FindRecordByID(recordID), record);
    EXPECT_EQ(list.FindByKey(record->GetKey()), record);

    AddRecord(list, kType1, kGroup1, "unsaved");
    EXPECT_EQ(list.FindByID(CUID()), nullptr);
    EXPECT_EQ(list.FindRecordByID(CUID()), nullptr);
    EXPECT_EQ(list.FindByKey(CUID()), nullptr);
}

// Names sort ignoring case, with the empty name first. On equal folded names, "BETA" comes before
// "beta" although it was inserted later. Insert gives a fresh id to an item whose id is null but
// keeps one already set. ContainsID is false for the null id.
TEST(CUniqueList, InsertKeepsNameOrderAndGivesIds) {
    CCategoryList groups;
    const CUID fixed = CUID::FromText("2000000000000009");
    CBaseItem* beta = groups.Insert(MakeGroup("beta"));
    groups.Insert(MakeGroup("Alpha"));
    groups.Insert(MakeGroup("gamma", fixed));
    groups.Insert(MakeGroup("BETA"));
    groups.Insert(MakeGroup(""));

    std::vector<std::string> names;
    for (const CCategoryItem* group : groups)
        names.push_back(group->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"", "Alpha", "BETA", "beta", "gamma"}));

    EXPECT_FALSE(beta->GetID().IsNull());
    EXPECT_EQ(groups.FindGroup(fixed)->GetName(), "gamma");
    EXPECT_TRUE(groups.ContainsID(beta->GetID()));
    EXPECT_FALSE(groups.ContainsID(CUID()));
}

// FindByName ignores case, also for the second name's non-ASCII bytes, and needs the whole name.
// After MarkDeleted, name and position lookups skip the item: positions shift down, and one past
// the live items gives the null id. Lookup by id still finds the deleted item.
TEST(CUniqueList, NameAndPositionLookupsSkipDeletedItems) {
    CTypesList types;
    auto email = CTypesList::CreateItem();
    email->SetName("Email");
    CBaseItem* first = types.Insert(std::move(email));
    auto accent = CTypesList::CreateItem();
    accent->SetName("\xC9t\xE9");
    CBaseItem* second = types.Insert(std::move(accent));

    EXPECT_EQ(types.FindByName("email"), first);
    EXPECT_EQ(types.FindByName("\xE9T\xC9"), second);
    EXPECT_EQ(types.FindByName("Emai"), nullptr);
    EXPECT_EQ(types.GetIDAt(0), first->GetID());
    EXPECT_EQ(types.GetIDAt(1), second->GetID());

    types.MarkDeleted(first);
    EXPECT_EQ(types.FindByName("email"), nullptr);
    EXPECT_EQ(types.GetIDAt(0), second->GetID());
    EXPECT_TRUE(types.GetIDAt(1).IsNull());
    EXPECT_EQ(types.Lookup(first->GetID()), first);
}

// An unknown or null type id gives "Unfiled", the default field names and masks 0. A blank name in
// a known type also falls back to its default. Index 42 gives the last default name.
// GetTypeFieldNames replaces the vector's contents with ten names.
TEST(CTypesList, NamesOfMissingTypes) {
    CTypesList types;
    auto type = CTypesList::CreateItem();
    type->SetID(kType1);
    type->SetName("Bank");
    type->SetFieldNames({"Account", ""});
    type->SetMasks(0x0010);
    types.Insert(std::move(type));

    EXPECT_EQ(types.GetTypeName(kType1), "Bank");
    EXPECT_EQ(types.GetTypeName(kType2), "Unfiled");
    EXPECT_EQ(types.GetTypeName(CUID()), "Unfiled");
    EXPECT_EQ(types.GetTypeFieldName(kType1, 0), "Account");
    EXPECT_EQ(types.GetTypeFieldName(kType1, 1), "Field 2");
    EXPECT_EQ(types.GetTypeFieldName(kType2, 8), "Field 9");
    EXPECT_EQ(types.GetTypeFieldName(kType2, 9), "Date Mod");
    EXPECT_EQ(types.GetTypeFieldName(kType2, 42), "Date Mod");
    EXPECT_EQ(types.GetTypeMasks(kType1), 0x0010);
    EXPECT_EQ(types.GetTypeMasks(kType2), 0);

    std::vector<std::string> names{"stale"};
    types.GetTypeFieldNames(kType2, names);
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names.front(), "Field 1");
    EXPECT_EQ(names.back(), "Date Mod");
}

// PackedCodeAndDetail puts the detail in the upper 16 bits and the code in the lower 16: code
// 0x0001 with detail 0xABCD gives 0xABCD0001. Entries keep insertion order, and the parameter
// stays negative.
TEST(CNotifyProviderList, KeepsOrderAndPacksDetailAboveCode) {
    CNotifyProviderList notices;
    notices.Add(0x0001, 0xABCD, -5);
    notices.Add(0xFFFF, 0x0002, 7);
    ASSERT_EQ(notices.GetCount(), 2u);
    const NotifyEntry& first = *notices.begin();
    EXPECT_EQ(first.PackedCodeAndDetail(), 0xABCD0001u);
    EXPECT_EQ(first.parameter, -5);
    EXPECT_EQ((notices.begin() + 1)->PackedCodeAndDetail(), 0x0002FFFFu);
}

} // namespace
} // namespace cofferly
