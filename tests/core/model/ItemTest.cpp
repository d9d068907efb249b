/*
 * Checks how records, types and categories behave through their setters and getters. MakeType
 * builds one shared type with a name list, icon and mask word, and records take their titles,
 * icon, masks and custom flag from it. Most tests are tables, so each row pairs an input with its
 * expected result. The later tests cover the ten-slot limits, type field-name lists, the built-in
 * rule for categories, and packing a category name into a fixed byte range.
 */
#include "core/model/CCategoryItem.h"
#include "core/model/CRecord.h"
#include "core/model/CTypeItem.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace cofferly {
namespace {

// The ten titles a record shows when it has no type. Index 9 is the date slot.
// SetDefaultFieldNames restores the same ten, and GetFieldName falls back to them for a blank
// name.
const char* const kDefaultNames[] = {"Field 1", "Field 2", "Field 3", "Field 4", "Field 5",
                                     "Field 6", "Field 7", "Field 8", "Field 9", "Date Mod"};

// Four names with the third left blank, icon 7, and mask word 0x0002, which masks only field 1.
// Several tests expect exactly these values, so changing them changes their expectations.
CTypeItem MakeType() {
    CTypeItem type;
    type.SetID(CUID::FromText("1111111111111111"));
    type.SetName("Email");
    type.SetFieldNames({"User", "Password", "", "Server"});
    type.SetIcon(7);
    type.SetMasks(0x0002);
    return type;
}

// With a null type, every index below kFieldCount gives its default name with no colon, because
// the last argument is false. Index 10, one past the ten, gives an empty string instead of
// failing.
TEST(CRecord, TitlesWithoutTypeAreTheDefaultNames) {
    const CRecord record;
    for (std::size_t i = 0; i < CBaseItem::kFieldCount; ++i)
        EXPECT_EQ(record.GetFieldTitle(i, nullptr, false), kDefaultNames[i]);
    EXPECT_EQ(record.GetFieldTitle(10, nullptr, false), "");
}

// A custom title wins over the type's name. With true, the type's name gets a colon, so index 0
// gives "User:". The custom "PIN:" comes back unchanged, so it gets no second colon. With a null
// type and true, index 9 still gets its colon.
TEST(CRecord, FieldTitleRules) {
    const CTypeItem type = MakeType();
    CRecord record;
    record.SetType(&type);
    record.SetCustomTitle(1, "PIN:");
    record.SetCustomTitle(3, "Host");
    // An empty stored name stays empty as a title but shows its default in the type's listing.
    EXPECT_EQ(record.GetFieldTitle(2, &type, false), "");
    EXPECT_EQ(record.GetFieldTitle(2, &type, true), "");
    EXPECT_EQ(type.GetFieldName(2), "Field 3");
    EXPECT_EQ(record.GetFieldTitle(0, &type, true), "User:");
    EXPECT_EQ(record.GetFieldTitle(1, &type, true), "PIN:");
    EXPECT_EQ(record.GetFieldTitle(3, &type, false), "Host");
    EXPECT_EQ(record.GetFieldTitle(9, nullptr, true), "Date Mod:");
}

// A value is masked only when applyMasks is true, its mask bit is set and it is not empty. Field 1
// becomes "****" although "secret" has six characters. Field 2 is masked but empty, so it stays
// "". Index 12 is out of range and gives "".
TEST(CRecord, DisplayValueMasksOnlyNonEmptyMaskedFields) {
    CRecord record;
    record.SetField(0, "alice");
    record.SetField(1, "secret");
    record.SetFieldMasked(1, true);
    record.SetFieldMasked(2, true);
    struct Case {
        std::size_t index;
        bool applyMasks;
        const char* expected;
    };
    const Case cases[] = {
        {0, true, "alice"}, {1, true, "****"}, {1, false, "secret"}, {2, true, ""}, {12, true, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(record.GetDisplayValue(c.index, c.applyMasks), c.expected) << c.index;
}

// SetType copies the id, icon and masks from the type and clears custom titles, but field values
// stay. SetType(nullptr) resets to a null id, kDefaultIcon and mask 0, and also clears titles.
TEST(CRecord, SetTypeCopiesTypeDefaultsAndClearsTitles) {
    const CTypeItem type = MakeType();
    CRecord record;
    record.SetField(4, "kept");
    record.SetCustomTitle(0, "Custom");
    record.SetType(&type);
    EXPECT_EQ(record.GetTypeID(), type.GetID());
    EXPECT_EQ(record.GetIcon(), 7);
    EXPECT_EQ(record.GetMasks(), 0x0002);
    EXPECT_FALSE(record.HasCustomTitles());
    EXPECT_EQ(record.GetField(4), "kept");

    record.SetCustomTitle(0, "Custom");
    record.SetType(nullptr);
    EXPECT_TRUE(record.GetTypeID().IsNull());
    EXPECT_EQ(record.GetIcon(), CBaseItem::kDefaultIcon);
    EXPECT_EQ(record.GetMasks(), 0);
    EXPECT_FALSE(record.HasCustomTitles());
}

// The flag is set only when the icon, the masks or a title differ from what the type gives, or,
// with no type, from icon 31 and masks 0. A title equal to the type's name, or to the default
// shown for a blank name, counts as unchanged. The comparison is case-sensitive, so "user" is not
// "User".
TEST(CRecord, UpdateCustomFlag) {
    const CTypeItem type = MakeType();
    struct Case {
        const char* what;
        bool withType;
        std::uint16_t icon;
        std::uint16_t masks;
        std::size_t titleIndex;
        const char* title;
        bool expected;
    };
    const Case cases[] = {
        {"same as type, no titles", true, 7, 0x0002, 0, "", false},
        {"other icon", true, 8, 0x0002, 0, "", true},
        {"other masks", true, 7, 0x0003, 0, "", true},
        {"title equal to the type's name", true, 7, 0x0002, 0, "User", false},
        {"title equal to the shown default", true, 7, 0x0002, 2, "Field 3", false},
        {"title differing in case", true, 7, 0x0002, 0, "user", true},
        {"no type, defaults", false, 31, 0, 0, "", false},
        {"no type, default title", false, 31, 0, 9, "Date Mod", false},
        {"no type, other title", false, 31, 0, 9, "Changed", true},
        {"no type, other icon", false, 30, 0, 0, "", true},
    };
    for (const Case& c : cases) {
        CRecord record;
        // The flag starts opposite to the expected result, which proves UpdateCustomFlag writes it
        // both ways.
        record.SetHasCustomFields(!c.expected);
        record.SetIcon(c.icon);
        record.SetMasks(c.masks);
        // An empty title counts as no custom title: the "same as type, no titles" row expects
        // false.
        record.SetCustomTitle(c.titleIndex, c.title);
        record.UpdateCustomFlag(c.withType ? &type : nullptr);
        EXPECT_EQ(record.HasCustomFields(), c.expected) << c.what;
    }
}

// CopyFrom takes every content field and both state flags from the source. The target keeps its
// own id and view count. The custom flag is not copied: it ends false although the source's is
// true.
TEST(CRecord, CopyFromKeepsRecordIdViewCountAndCustomFlag) {
    CRecord source;
    source.SetID(CUID::FromText("AAAAAAAAAAAAAAAA"));
    source.SetTypeID(CUID::FromText("1111111111111111"));
    source.SetGroupID(CUID::FromText("2222222222222222"));
    source.SetField(0, "value");
    source.SetNote("note");
    source.SetCustomTitle(2, "Title");
    source.SetAttachmentName("a.txt");
    source.SetAttachmentKey("key");
    source.SetViewCount(9);
    source.SetHasCustomFields(true);
    source.SetIcon(5);
    source.SetMasks(3);
    source.SetModified(true);
    source.SetDeleted(true);

    CRecord target;
    target.SetID(CUID::FromText("BBBBBBBBBBBBBBBB"));
    target.SetViewCount(2);
    target.CopyFrom(source);

    EXPECT_EQ(target.GetID(), CUID::FromText("BBBBBBBBBBBBBBBB"));
    EXPECT_EQ(target.GetViewCount(), 2u);
    EXPECT_FALSE(target.HasCustomFields());
    // The key is copied, unlike the id, so the two records now hold the same key.
    EXPECT_EQ(target.GetKey(), source.GetKey());
    EXPECT_EQ(target.GetTypeID(), source.GetTypeID());
    EXPECT_EQ(target.GetGroupID(), source.GetGroupID());
    EXPECT_EQ(target.GetField(0), "value");
    EXPECT_EQ(target.GetNote(), "note");
    EXPECT_EQ(target.GetCustomTitle(2), "Title");
    EXPECT_EQ(target.GetAttachmentName(), "a.txt");
    EXPECT_EQ(target.GetAttachmentKey(), "key");
    EXPECT_EQ(target.GetIcon(), 5);
    EXPECT_EQ(target.GetMasks(), 3);
    EXPECT_TRUE(target.IsModified());
    EXPECT_TRUE(target.IsDeleted());
}

// Each new record gets a fresh key that is not null, while its id starts null. The attachment file
// name is the id's text plus ".cfa". HasAttachment turns true only once an attachment name is set.
TEST(CRecord, IdentityAndAttachment) {
    CRecord a;
    const CRecord b;
    EXPECT_FALSE(a.GetKey().IsNull());
    EXPECT_NE(a.GetKey(), b.GetKey());
    EXPECT_TRUE(a.GetID().IsNull());
    EXPECT_EQ(a.GetKind(), kKindRecord);
    EXPECT_FALSE(a.IsBuiltIn());
    EXPECT_FALSE(a.HasReservedID());

    a.SetID(CUID::FromText("0123456789ABCDEF"));
    EXPECT_FALSE(a.HasAttachment());
    a.SetAttachmentName("scan.pdf");
    EXPECT_TRUE(a.HasAttachment());
    EXPECT_EQ(a.GetAttachmentFileName(), "0123456789ABCDEF.cfa");
}

// SetValues must leave the same fields, note and search text as setting each field and then the
// note one at a time. The "no value" row checks that an all-empty array still replaces "stale
// value".
TEST(CRecord, SetValuesMatchesSettingEachValueOverEarlierOnes) {
    struct Case {
        const char* what;
        std::array<std::string, 10> values;
        std::string note;
    };
    const Case cases[] = {
        {"mixed", {"Alpha", "", "\xC4rger", "x", "", "", "", "", "", "LAST"}, "Note \xD6"},
        {"no value", {}, ""},
        {"note only", {}, "Note"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRecord oneByOne;
        CRecord together;
        // Both records start with the same stale field and note, so the comparison also catches
        // stale text that only one path would leave behind.
        for (CRecord* record : {&oneByOne, &together}) {
            record->SetField(0, "stale value");
            record->SetNote("stale note");
        }
        for (std::size_t i = 0; i < c.values.size(); ++i)
            oneByOne.SetField(i, c.values[i]);
        oneByOne.SetNote(c.note);
        together.SetValues(c.values, c.note);

        for (std::size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(together.GetField(i), c.values[i]);
        EXPECT_EQ(together.GetNote(), c.note);
        const CSearchText& expected = oneByOne.GetSearchText();
        const CSearchText& actual = together.GetSearchText();
        EXPECT_EQ(actual.Text(), expected.Text());
        // Comparing each segment end, not only the joined text, checks that each value lands
        // inside the same boundaries.
        for (std::size_t s = 0; s < CSearchText::kSegmentCount; ++s)
            EXPECT_EQ(actual.SegmentEnd(s), expected.SegmentEnd(s)) << "segment " << s;
    }
}

// Index 10 and up are refused. SetField and SetCustomTitle return false, masking index 12 leaves
// the masks at 0, and none of this makes the record non-empty. Index 9 is the last valid slot.
TEST(CBaseItem, FieldsAndMasksOutsideTheTenAreRefused) {
    CRecord record;
    EXPECT_TRUE(record.IsEmpty());
    EXPECT_FALSE(record.SetField(10, "x"));
    EXPECT_FALSE(record.SetCustomTitle(10, "x"));
    record.SetFieldMasked(12, true);
    EXPECT_EQ(record.GetMasks(), 0);
    EXPECT_TRUE(record.IsEmpty());
    EXPECT_TRUE(record.SetField(9, "March 05, 2012"));
    EXPECT_FALSE(record.IsEmpty());
}

// Of the eleven names given, SetFieldNames keeps the first ten. A shorter list is padded with
// empty strings: GetField returns them as they are, while GetFieldName shows the default.
TEST(CTypeItem, FieldNames) {
    CTypeItem type;
    type.SetFieldNames({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"});
    EXPECT_EQ(type.GetField(9), "j");
    type.SetFieldNames({"only"});
    EXPECT_EQ(type.GetField(0), "only");
    EXPECT_EQ(type.GetField(1), "");
    EXPECT_EQ(type.GetFieldName(1), "Field 2");
    type.SetDefaultFieldNames();
    for (std::size_t i = 0; i < CBaseItem::kFieldCount; ++i)
        EXPECT_EQ(type.GetField(i), kDefaultNames[i]);
    EXPECT_EQ(type.GetKind(), kKindType);
}

// A fresh category counts as built in. The id set first here counts as reserved, and the wildcard
// id makes the category no longer built in.
TEST(CCategory, BuiltInFollowsReservedId) {
    CCategoryItem group;
    EXPECT_EQ(group.GetKind(), kKindGroup);
    EXPECT_TRUE(group.IsBuiltIn());
    group.SetID(CUID::FromText("00000000000000FF"));
    EXPECT_TRUE(group.HasReservedID());
    group.SetID(CUID::Wildcard());
    EXPECT_FALSE(group.IsBuiltIn());
}

// Copying from another type takes its name, id, fields and icon. Copying from a record takes the
// base fields but leaves the name as it was.
TEST(CCategory, CopyFromTakesBaseAndName) {
    CTypeItem source = MakeType();
    CTypeItem target;
    target.CopyFrom(source);
    EXPECT_EQ(target.GetName(), "Email");
    EXPECT_EQ(target.GetID(), source.GetID());
    EXPECT_EQ(target.GetField(0), "User");
    EXPECT_EQ(target.GetIcon(), 7);

    CRecord record;
    record.SetField(0, "from record");
    target.CopyFrom(record);
    EXPECT_EQ(target.GetName(), "Email");
    EXPECT_EQ(target.GetField(0), "from record");
}

// The packed name is the text plus a terminating zero: five bytes for "Bank". PackName writes only
// if the whole name fits before the end pointer, and then moves the cursor past the bytes it
// wrote. Otherwise it returns 0 and leaves both the cursor and the buffer untouched.
TEST(CCategory, PackAndUnpackNameStayInsideTheBuffer) {
    CCategoryItem group;
    group.SetName("Bank");
    ASSERT_EQ(group.GetPackedNameSize(), 5u);

    std::array<char, 5> exact{};
    char* cursor = exact.data();
    EXPECT_EQ(group.PackName(cursor, exact.data() + exact.size()), 5u);
    EXPECT_EQ(cursor, exact.data() + 5);
    EXPECT_EQ(std::string(exact.data()), "Bank");

    std::array<char, 4> small{'x', 'x', 'x', 'x'};
    cursor = small.data();
    EXPECT_EQ(group.PackName(cursor, small.data() + small.size()), 0u);
    EXPECT_EQ(cursor, small.data());
    EXPECT_EQ(small[0], 'x');

    CCategoryItem read;
    const char* in = exact.data();
    // UnpackName reads up to and including the zero, then moves the cursor past it.
    EXPECT_TRUE(read.UnpackName(in, exact.data() + exact.size()));
    EXPECT_EQ(read.GetName(), "Bank");
    EXPECT_EQ(in, exact.data() + 5);

    // No terminating zero before the end: nothing is read.
    const char unterminated[] = {'A', 'B', 'C'};
    const char* at = unterminated;
    read.SetName("kept");
    EXPECT_FALSE(read.UnpackName(at, unterminated + sizeof unterminated));
    EXPECT_EQ(read.GetName(), "kept");
    EXPECT_EQ(at, unterminated);

    // A record has no packed name, so it packs zero bytes and its cursor stays put.
    CRecord record;
    char* recordCursor = exact.data();
    EXPECT_EQ(record.GetPackedNameSize(), 0u);
    EXPECT_EQ(record.PackName(recordCursor, exact.data() + exact.size()), 0u);
    EXPECT_EQ(recordCursor, exact.data());
}

} // namespace
} // namespace cofferly
