/*
 * Checks the permission rules through their public calls. CanDo decides one bit at one level for a
 * user, with or without a group. Further calls test whether a group is the user's own personal
 * group, filter destination lists, and, in CheckGate, turn an action plus its context into an
 * allowed flag and a message. A user holds four permission words: record, type and group, with
 * three bits in these cases, and data, with six. The GateTest fixture sets all four for each case
 * before calling CheckGate. An empty expected message means the action is allowed.
 */
#include "core/model/Permissions.h"
#include "core/model/CCategoryItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cofferly {
namespace {

namespace L = PermissionLevel;
namespace B = PermissionBit;

// Only the name, the record permission word and the prevails flag are set; everything else stays
// default.
CCategoryItem MakeGroup(const std::string& name, std::uint16_t recordPermission, bool prevails) {
    CCategoryItem group;
    group.SetName(name);
    group.SetRecordPermission(recordPermission);
    group.SetGroupPermissionPrevails(prevails);
    return group;
}

// With the group's flag set, its record word replaces the user's at record level, and 0b100 holds
// only the delete bit. With the flag clear, or with no group, the user's 0b011 decides. With the
// flag set, the type, group and data levels are refused although the user holds every bit there.
// Bits 0 to 15 test the 16-bit word; bit 16, a negative bit and an unknown level all give false.
TEST(CanDoTest, GroupPrevailsOnlyForRecordLevelWhenItsFlagIsSet) {
    CUserItem user;
    user.SetRecordPermission(0b011);
    user.SetTypePermission(0b111);
    user.SetGroupPermission(0b111);
    user.SetDataPermission(0b111111);
    const CCategoryItem userWins = MakeGroup("Team", 0b100, false);
    const CCategoryItem groupWins = MakeGroup("Vault", 0b100, true);
    const CCategoryItem groupWinsHigh = MakeGroup("High", 0x8000, true);

    const struct {
        const char* what;
        int level;
        int bit;
        const CCategoryItem* group;
        bool expected;
    } cases[] = {
        {"flag clear: user adds", L::Record, B::Add, &userWins, true},
        {"flag clear: user edits", L::Record, B::Edit, &userWins, true},
        {"flag clear: user may not delete", L::Record, B::Delete, &userWins, false},
        {"no group: user's word", L::Record, B::Edit, nullptr, true},
        {"flag set: group forbids add", L::Record, B::Add, &groupWins, false},
        {"flag set: group forbids edit", L::Record, B::Edit, &groupWins, false},
        {"flag set: group allows delete", L::Record, B::Delete, &groupWins, true},
        {"flag set: type level refused", L::Type, B::Add, &groupWins, false},
        {"flag set: group level refused", L::Group, B::Add, &groupWins, false},
        {"flag set: data level refused", L::Data, B::Export, &groupWins, false},
        {"flag clear: data level is the user's", L::Data, B::Export, &userWins, true},
        {"flag set: top bit of the 16-bit word", L::Record, 15, &groupWinsHigh, true},
        {"flag set: bit beyond the 16-bit word", L::Record, 16, &groupWinsHigh, false},
        {"flag set: negative bit", L::Record, -1, &groupWinsHigh, false},
        {"unknown level", 7, 0, nullptr, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CanDo(user, c.level, c.bit, c.group), c.expected) << c.what;
    }
}

// The own personal group is "Personal-" followed by the user name, compared exactly. A different
// case, a trailing space, a bare prefix or an extra leading character all fail. A user with no
// name does not own "Personal-".
TEST(PersonalGroupTest, NameMustMatchExactly) {
    CUserItem user;
    user.SetUserName("Anna@Example.com");
    EXPECT_TRUE(IsOwnPersonalGroup(user, MakeGroup("Personal-Anna@Example.com", 0, false)));
    for (const char* name : {"Personal-anna@example.com", "personal-Anna@Example.com",
                             "Personal-Anna@Example.com ", "Personal-", "Anna@Example.com",
                             "Personal-Ben@Example.com", "XPersonal-Anna@Example.com"}) {
        EXPECT_FALSE(IsOwnPersonalGroup(user, MakeGroup(name, 0, false))) << name;
    }
    EXPECT_FALSE(IsOwnPersonalGroup(CUserItem(), MakeGroup("Personal-", 0, false)));
}

// A group whose name holds "Personal-", here not at its start and only in that case, is left out
// when the last argument is true, unless its id is the current one. With false, or with a
// lower-case name, it is listed.
TEST(PersonalGroupTest, HiddenFromDestinationsUnlessCurrent) {
    CCategoryItem personal = MakeGroup("Team Personal-x", 0, false);
    personal.SetID(CUID::FromText("0000000100000002"));
    const CCategoryItem plain = MakeGroup("personal-lowercase", 0, false);
    const CUID other = CUID::FromText("0000000100000003");

    EXPECT_FALSE(IsListedAsDestination(personal, other, true));
    EXPECT_TRUE(IsListedAsDestination(personal, personal.GetID(), true));
    EXPECT_TRUE(IsListedAsDestination(personal, other, false));
    EXPECT_TRUE(IsListedAsDestination(plain, other, true));
}

// Words for a user: record, type, group, data.
struct Words {
    int record;
    int type;
    int group;
    int data;
};

// One table row: the action, the user's four words, the context, and the exact message expected.
struct GateCase {
    const char* what;
    Gate gate;
    Words words;
    GateContext context;
    std::string_view expected; // empty: allowed
};

class GateTest : public ::testing::Test {
protected:
    GateTest() { m_user.SetUserName("anna@example.com"); }

    // All four words are set on each call, so no row inherits rights from an earlier one. Allowed
    // must agree with an empty expected message.
    void Check(const GateCase& c) {
        m_user.SetRecordPermission(c.words.record);
        m_user.SetTypePermission(c.words.type);
        m_user.SetGroupPermission(c.words.group);
        m_user.SetDataPermission(c.words.data);
        const GateResult result = CheckGate(c.gate, m_user, c.context);
        EXPECT_EQ(result.allowed, c.expected.empty()) << c.what;
        EXPECT_EQ(result.message, c.expected) << c.what;
    }

    CUserItem m_user;
    // m_own matches the fixture user's name, and m_othersOwn is another user's personal group.
    // m_locked prevails with no record bits, and m_open prevails with all three.
    const CCategoryItem m_own = MakeGroup("Personal-anna@example.com", 0, false);
    const CCategoryItem m_othersOwn = MakeGroup("Personal-ben@example.com", 0, false);
    const CCategoryItem m_team = MakeGroup("Team", 0, false);
    const CCategoryItem m_locked = MakeGroup("Locked", 0b000, true);
    const CCategoryItem m_open = MakeGroup("Open", 0b111, true);
};

// Record gates use the group in the context. Locked refuses a new record despite every user bit,
// and open allows one with none. EditorOk asks for add on a new record and for edit otherwise, so
// 0b010 passes an edit but fails a new record. Delete needs bit 2, which 0b011 lacks.
TEST_F(GateTest, RecordGatesUseTheRecordsGroup) {
    const Words all{7, 7, 7, 63};
    const Words none{0, 0, 0, 0};
    const GateCase cases[] = {
        {"new", Gate::NewRecord, all, {.group = &m_team}, {}},
        {"new, locked", Gate::NewRecord, all, {.group = &m_locked}, GateMessage::AddRecord},
        {"new, open group", Gate::NewRecord, none, {.group = &m_open}, {}},
        {"edit", Gate::EditRecord, none, {.group = &m_team}, GateMessage::EditRecord},
        {"editor ok new needs add",
         Gate::EditorOk,
         {0b010, 0, 0, 0},
         {.group = &m_team, .isNewRecord = true},
         GateMessage::AddEditRecord},
        {"editor ok edit needs edit",
         Gate::EditorOk,
         {0b010, 0, 0, 0},
         {.group = &m_team, .isNewRecord = false},
         {}},
        {"delete",
         Gate::DeleteRecord,
         {0b011, 0, 0, 0},
         {.group = &m_team},
         GateMessage::DeleteRecord},
        {"duplicate",
         Gate::DuplicateRecord,
         {0b001, 0, 0, 0},
         {.group = &m_locked},
         GateMessage::DuplicateRecord},
    };
    for (const GateCase& c : cases) {
        Check(c);
    }
}

// Every listed group must allow delete. A null entry does not block, and one locked group refuses
// the whole selection. Without a refusing group, the user's word 3, which lacks bit 2, refuses.
TEST_F(GateTest, DeleteSelectedNeedsTheRightOnEveryGroup) {
    const std::vector<const CCategoryItem*> mixed{&m_open, &m_locked, &m_team};
    const std::vector<const CCategoryItem*> fine{&m_open, nullptr, &m_team};
    Check({"one locked",
           Gate::DeleteSelected,
           {7, 0, 0, 0},
           {.groups = mixed},
           GateMessage::DeleteSelected});
    Check({"all allowed", Gate::DeleteSelected, {7, 0, 0, 0}, {.groups = fine}, {}});
    Check({"user lacks delete",
           Gate::DeleteSelected,
           {3, 0, 0, 0},
           {.groups = fine},
           GateMessage::DeleteSelected});
}

// itemLevel chooses whether the type word or the group word is read. Editing or deleting one's own
// personal group is refused with its own message; another user's is not. The edit right is checked
// before the personal rule, so a user without group rights gets the general message.
// DuplicateGroup needs the group add bit 0b001.
TEST_F(GateTest, TypeAndGroupEditorGates) {
    const Words groupsOnly{0, 0, 7, 0};
    const GateCase cases[] = {
        {"add type",
         Gate::AddTypeOrGroup,
         groupsOnly,
         {.itemLevel = L::Type},
         GateMessage::AddTypeGroup},
        {"add group", Gate::AddTypeOrGroup, groupsOnly, {.itemLevel = L::Group}, {}},
        {"edit group",
         Gate::EditTypeOrGroup,
         groupsOnly,
         {.group = &m_team, .itemLevel = L::Group},
         {}},
        {"edit own personal",
         Gate::EditTypeOrGroup,
         groupsOnly,
         {.group = &m_own, .itemLevel = L::Group},
         GateMessage::EditPersonalGroup},
        {"edit someone else's personal",
         Gate::EditTypeOrGroup,
         groupsOnly,
         {.group = &m_othersOwn, .itemLevel = L::Group},
         {}},
        {"edit right checked first",
         Gate::EditTypeOrGroup,
         {0, 7, 0, 0},
         {.group = &m_own, .itemLevel = L::Group},
         GateMessage::EditTypeGroup},
        {"delete own personal",
         Gate::DeleteTypeOrGroup,
         groupsOnly,
         {.group = &m_own, .itemLevel = L::Group},
         GateMessage::DeletePersonalGroup},
        {"delete type",
         Gate::DeleteTypeOrGroup,
         groupsOnly,
         {.itemLevel = L::Type},
         GateMessage::DeleteTypeGroup},
        {"duplicate group", Gate::DuplicateGroup, {0, 0, 0b001, 0}, {.group = &m_team}, {}},
        {"duplicate needs group add",
         Gate::DuplicateGroup,
         {7, 7, 0b110, 0},
         {.group = &m_team},
         GateMessage::CreateGroup},
        {"duplicate own personal",
         Gate::DuplicateGroup,
         groupsOnly,
         {.group = &m_own},
         GateMessage::DuplicatePersonalGroup},
        // The group handed to a group-level check never makes its prevails flag count.
        {"prevailing group ignored",
         Gate::EditTypeOrGroup,
         groupsOnly,
         {.group = &m_locked, .itemLevel = L::Group},
         {}},
    };
    for (const GateCase& c : cases) {
        Check(c);
    }
}

// ImportRecords refuses when no group is selected, even with every right. Otherwise it needs the
// import bit plus record add and type add, unless the target is the user's own personal group,
// which needs no bits. A prevailing group's word does not stand in for record add. Dropped files
// need the import bit alone. Export needs the export bit or the own personal group.
TEST_F(GateTest, ImportAndExport) {
    constexpr int import = 1 << B::Import;
    constexpr int exportBit = 1 << B::Export;
    const GateCase cases[] = {
        {"no group selected, all rights",
         Gate::ImportRecords,
         {7, 7, 7, 63},
         {.groupSelected = false},
         GateMessage::ImportNoGroup},
        {"no group selected, own personal",
         Gate::ImportRecords,
         {0, 0, 0, 0},
         {.group = &m_own, .groupSelected = false},
         GateMessage::ImportNoGroup},
        {"import with both add bits",
         Gate::ImportRecords,
         {1, 1, 0, import},
         {.group = &m_team},
         {}},
        {"import without type add",
         Gate::ImportRecords,
         {1, 0, 0, import},
         {.group = &m_team},
         GateMessage::Import},
        {"import without record add",
         Gate::ImportRecords,
         {0, 1, 0, import},
         {.group = &m_team},
         GateMessage::Import},
        {"add bits without import",
         Gate::ImportRecords,
         {1, 1, 0, 0},
         {.group = &m_team},
         GateMessage::Import},
        {"into own personal group", Gate::ImportRecords, {0, 0, 0, 0}, {.group = &m_own}, {}},
        {"into another's personal group",
         Gate::ImportRecords,
         {0, 0, 0, 0},
         {.group = &m_othersOwn},
         GateMessage::Import},
        {"prevailing group does not grant add",
         Gate::ImportRecords,
         {0, 1, 0, import},
         {.group = &m_open},
         GateMessage::Import},
        {"dropped files need import alone", Gate::ImportDroppedFiles, {0, 0, 0, import}, {}, {}},
        {"dropped files without import",
         Gate::ImportDroppedFiles,
         {7, 7, 7, 0},
         {},
         GateMessage::Import},
        {"export bit alone", Gate::ExportRecords, {0, 0, 0, exportBit}, {.group = &m_team}, {}},
        {"import bit does not export",
         Gate::ExportRecords,
         {0, 0, 0, import},
         {.group = &m_team},
         GateMessage::Export},
        {"export own personal group", Gate::ExportRecords, {0, 0, 0, 0}, {.group = &m_own}, {}},
        {"export with no group", Gate::ExportRecords, {0, 0, 0, 0}, {}, GateMessage::Export},
    };
    for (const GateCase& c : cases) {
        Check(c);
    }

    // With no data bits, exporting the own group is allowed only by the personal-group rule, and
    // onlyAsPersonalGroup reports that. With the export bit set, the flag is false.
    m_user.SetDataPermission(0);
    EXPECT_TRUE(CheckGate(Gate::ExportRecords, m_user, {.group = &m_own}).onlyAsPersonalGroup);
    m_user.SetDataPermission(exportBit);
    EXPECT_FALSE(CheckGate(Gate::ExportRecords, m_user, {.group = &m_own}).onlyAsPersonalGroup);
}

// Each data gate needs only its own bit. It is granted with that bit alone and refused with every
// other bit set (63 with that bit cleared), and a prevailing group changes nothing. ChangePassword
// ignores the words and follows only SetCanChangePassword.
TEST_F(GateTest, DataGatesAndPasswordChange) {
    const struct {
        Gate gate;
        int bit;
        std::string_view message;
    } dataGates[] = {
        {Gate::Print, B::Print, GateMessage::Print},
        {Gate::Dedupe, B::Dedupe, GateMessage::Dedupe},
        {Gate::Backup, B::Backup, GateMessage::Backup},
        {Gate::Restore, B::Restore, GateMessage::Restore},
    };
    for (const auto& g : dataGates) {
        Check({"granted", g.gate, {0, 0, 0, 1 << g.bit}, {}, {}});
        Check({"other bits only", g.gate, {7, 7, 7, 63 & ~(1 << g.bit)}, {}, g.message});
        Check({"prevailing group ignored", g.gate, {0, 0, 0, 1 << g.bit}, {.group = &m_open}, {}});
    }

    EXPECT_EQ(CheckGate(Gate::ChangePassword, m_user).message, GateMessage::ChangePassword);
    m_user.SetCanChangePassword(true);
    EXPECT_TRUE(CheckGate(Gate::ChangePassword, m_user).allowed);
}

// These texts are pinned character for character, so any edit to them fails here.
TEST(GateMessageTest, TextsAreExact) {
    EXPECT_EQ(GateMessage::ImportNoGroup, "You should have atleast one group to import records.");
    EXPECT_EQ(GateMessage::DeleteSelected,
              "You don't have privilege to delete selected record(s).");
    EXPECT_EQ(GateMessage::Export, "You don't have privilege to export records.");
    EXPECT_EQ(GateMessage::AddEditRecord, "You don't have privilege to add/edit record.");
}

} // namespace
} // namespace cofferly
