/*
 * Checks the view helpers against a small vault held in memory: collecting records by type and
 * group, cell text and marker columns, which column set and header text apply, row sorting with
 * its map from old row to new row, and the lines of the detail pane. Each test starts from the
 * fixture's vault of two types, two groups and four records, one of them deleted. The tests read
 * those records through CRecordListContent, CRecordListRows or CDetailPaneContent, and no server
 * is involved.
 */
#include "ViewTestVault.h"

#include "core/model/CShowColumns.h"
#include "core/prefs/SortKey.h"
#include "core/view/CDetailPaneContent.h"
#include "core/view/CRecordListContent.h"
#include "core/view/CRecordListRows.h"

#include <gtest/gtest.h>

namespace cofferly {
namespace {

using namespace view_testing;

class RecordListContentTest : public ::testing::Test {
protected:
    // Records are added in the order m_alice, bank account, deleted record, m_bot. The collect and
    // sort tests rely on that list order.
    void SetUp() override {
        m_login = AddType(m_db, 1, "Web Login");
        m_login->SetFieldNames(
            {"User Name", "Password", "", "Site", "", "", "", "", "", "Changed"});
        // Bits 0 and 1 are set, so fields 0 and 1 are masked, which matches the cell cases that
        // expect stars at kColumnField1 and kColumnField1 + 1.
        m_login->SetMasks(0x0003); // field 1 and the password
        m_bank = AddType(m_db, 2, "Bank Account");
        m_shared = AddGroup(m_db, 1, "Shared");
        m_finance = AddGroup(m_db, 2, "Finance");

        m_alice = AddRecord(m_db, m_login, m_shared, "alice");
        m_alice->SetField(1, "Tr0ub4dor&3");
        m_alice->SetField(9, "March 05, 2024");
        m_alice->SetNote("Company intranet");
        AddRecord(m_db, m_bank, m_finance, "First Harbour Bank");
        // This record has the login type and a real group, so it would match the wildcard filters;
        // only its deleted flag keeps it out of the counts below.
        AddRecord(m_db, m_login, m_finance, "gone")->SetDeleted();
        m_bot = AddRecord(m_db, m_login, m_shared, "build-bot");
        m_bot->SetAttachmentName("key.pem");
    }

    CDatabaseObj m_db{"cofferly-view-test", std::chrono::milliseconds(100)};
    CTypeItem* m_login = nullptr;
    CTypeItem* m_bank = nullptr;
    CCategoryItem* m_shared = nullptr;
    CCategoryItem* m_finance = nullptr;
    CRecord* m_alice = nullptr;
    CRecord* m_bot = nullptr;
};

// The Shared group yields the two Shared records in list order. Wildcards for both filters yield
// three of the four records. No record has both the bank type and Shared, so that pair yields
// none.
TEST_F(RecordListContentTest, CollectKeepsListOrderAndSkipsDeletedAndOtherGroups) {
    const CUID all = CUID::Wildcard();
    EXPECT_EQ(CRecordListContent::Collect(m_db.GetRecords(), all, m_shared->GetID()),
              (std::vector<CRecord*>{m_alice, m_bot}));
    EXPECT_EQ(CRecordListContent::Collect(m_db.GetRecords(), all, all).size(), 3u);
    EXPECT_TRUE(
        CRecordListContent::Collect(m_db.GetRecords(), m_bank->GetID(), m_shared->GetID()).empty());
}

// The last CellText argument turns unmasking on. With it off, only non-empty masked fields become
// four stars. The note column gives no text either way because it is drawn as a marker.
TEST_F(RecordListContentTest, CellTextsFollowTheColumnIdsAndTheMaskState) {
    const CRecordListContent content(m_db.GetTypes(), m_db.GetGroups());
    struct Case {
        int column;
        const char* masked;
        const char* unmasked;
    };
    const Case cases[] = {
        {kColumnIcon, "", ""},
        {kColumnType, "Web Login", "Web Login"},
        {kColumnGroup, "Shared", "Shared"},
        {kColumnField1, "****", "alice"},
        {kColumnField1 + 1, "****", "Tr0ub4dor&3"},
        {kColumnField1 + 2, "", ""}, // empty masked fields stay empty
        {kColumnDateModified, "March 05, 2024", "March 05, 2024"},
        {kColumnNote, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(content.CellText(*m_alice, c.column, false), c.masked);
        EXPECT_EQ(content.CellText(*m_alice, c.column, true), c.unmasked);
    }
    // A type or group that is gone: "Unfiled" and an empty group name.
    m_alice->SetTypeID(IdOf(77, 0x20));
    m_alice->SetGroupID(IdOf(77, 0x30));
    EXPECT_EQ(content.CellText(*m_alice, kColumnType, false), "Unfiled");
    EXPECT_EQ(content.CellText(*m_alice, kColumnGroup, false), "");
}

// HasMarker follows the record's content: m_alice has a note and no attachment, and m_bot has the
// reverse.
TEST_F(RecordListContentTest, MarkerColumnsShowNoteAndAttachment) {
    EXPECT_TRUE(CRecordListContent::HasMarker(*m_alice, kColumnNote));
    EXPECT_FALSE(CRecordListContent::HasMarker(*m_alice, kColumnAttachment));
    EXPECT_FALSE(CRecordListContent::HasMarker(*m_bot, kColumnNote));
    EXPECT_TRUE(CRecordListContent::HasMarker(*m_bot, kColumnAttachment));
    EXPECT_EQ(CRecordListContent::KindOf(kColumnIcon), CRecordListContent::CellKind::Icon);
    EXPECT_EQ(CRecordListContent::KindOf(kColumnAttachment),
              CRecordListContent::CellKind::AttachmentMarker);
}

// ColumnsFor returns a reference, so the test compares addresses. The wildcard and an unknown type
// id both resolve to the caller's set, while a stored type resolves to its own.
TEST_F(RecordListContentTest, ColumnSetIsTheTypesOwnForARealTypeElseTheUsersSet) {
    CShowColumns user;
    user.SetVisible(kColumnGroup, false);
    m_login->GetColumns().SetVisible(kColumnType, false);
    const CShowColumns& forAll =
        CRecordListContent::ColumnsFor(CUID::Wildcard(), m_db.GetTypes(), user);
    EXPECT_EQ(&forAll, &user);
    // The user set hid kColumnGroup and only id 2 is missing, so every other id from 0 to 14 is
    // visible by default. Hiding a column in the login type's own set does not touch this set.
    EXPECT_EQ(CRecordListContent::VisibleColumns(forAll),
              (std::vector<int>{0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    EXPECT_EQ(&CRecordListContent::ColumnsFor(m_login->GetID(), m_db.GetTypes(), user),
              &m_login->GetColumns());
    EXPECT_EQ(&CRecordListContent::ColumnsFor(IdOf(77, 0x20), m_db.GetTypes(), user), &user);

    EXPECT_EQ(CRecordListContent::HeaderText(kColumnField1, CUID::Wildcard(), m_db.GetTypes()),
              "Field 1");
    EXPECT_EQ(CRecordListContent::HeaderText(kColumnField1, m_login->GetID(), m_db.GetTypes()),
              "User Name");
}

// Fill drops the deleted record, leaving old rows 0, 1 and 2 as m_alice, bank and m_bot. Sort
// returns each old row's new row, and {0, 2, 1} moves the bank record last. Its capitalised name
// sorting after lowercase names shows the comparison is not plain byte order.
TEST_F(RecordListContentTest, SortingReportsWhereEachOldRowWent) {
    CRecordListRows rows;
    rows.Fill(m_db.GetRecords(), CUID::Wildcard(), CUID::Wildcard());
    ASSERT_EQ(rows.Count(), 3u); // alice, First Harbour Bank, build-bot
    const auto newRowOf = rows.Sort(sortkey::Make(kColumnField1, true), kDefaultLocaleInfo,
                                    m_db.GetTypes(), m_db.GetGroups());
    EXPECT_EQ(newRowOf, (std::vector<std::size_t>{0, 2, 1}));
    EXPECT_EQ(rows.At(1), m_bot);
    EXPECT_EQ(rows.RowOf(m_alice), 0);
    // Clicking the header of the column already sorted on reverses the direction, so the bank
    // record comes first.
    rows.Sort(sortkey::AfterHeaderClick(sortkey::Make(kColumnField1, true), kColumnField1),
              kDefaultLocaleInfo, m_db.GetTypes(), m_db.GetGroups());
    EXPECT_EQ(rows.At(0)->GetField(0), "First Harbour Bank");
    rows.Release();
    EXPECT_EQ(rows.Count(), 0u);
    // After Release, At past the end returns null rather than failing.
    EXPECT_EQ(rows.At(0), nullptr);
}

// Field 0 becomes the header instead of a line, and empty fields are left out. The custom title at
// index 3 replaces the type's name for that field. Masking applies to the header and to the
// password line alike.
TEST_F(RecordListContentTest, DetailPaneSkipsEmptyFieldsAndAddsAttachmentAndNote) {
    m_alice->SetField(3, "intranet.example.com");
    m_alice->SetAttachmentName("vpn.conf");
    m_alice->SetCustomTitle(3, "Address");
    const auto masked =
        CDetailPaneContent::Build(*m_alice, m_db.GetTypes(), m_db.GetGroups(), false);
    EXPECT_EQ(masked.header, "****");
    EXPECT_EQ(masked.icon, m_login->GetIcon());
    using Kind = CDetailPaneContent::LineKind;
    struct Want {
        Kind kind;
        const char* title;
        const char* value;
    };
    const Want want[] = {
        {Kind::Group, "Group:", "Shared"},
        {Kind::Field, "Password:", "****"},
        {Kind::Field, "Address:", "intranet.example.com"},
        {Kind::Field, "Changed:", "March 05, 2024"},
        {Kind::Attachment, "Attachment:", "vpn.conf"},
        {Kind::Note, "Note:", "Company intranet"},
    };
    ASSERT_EQ(masked.lines.size(), std::size(want));
    for (std::size_t i = 0; i < masked.lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(masked.lines[i].kind, want[i].kind);
        EXPECT_EQ(masked.lines[i].title, want[i].title);
        EXPECT_EQ(masked.lines[i].value, want[i].value);
    }

    const auto plain = CDetailPaneContent::Build(*m_alice, m_db.GetTypes(), m_db.GetGroups(), true);
    EXPECT_EQ(plain.header, "alice");
    EXPECT_EQ(plain.lines[1].value, "Tr0ub4dor&3");
}

// m_bot has only field 0, which goes to the header, plus an attachment name, so two lines remain.
TEST_F(RecordListContentTest, DetailPaneOfABareRecordHasOnlyTheGroupLine) {
    const auto content =
        CDetailPaneContent::Build(*m_bot, m_db.GetTypes(), m_db.GetGroups(), false);
    ASSERT_EQ(content.lines.size(), 2u);
    EXPECT_EQ(content.lines[0].kind, CDetailPaneContent::LineKind::Group);
    EXPECT_EQ(content.lines[1].kind, CDetailPaneContent::LineKind::Attachment);
}

} // namespace
} // namespace cofferly
