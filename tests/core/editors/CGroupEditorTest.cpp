/*
 * Tests the group editor, the group copy helper, group storing through the items editor, the
 * item-button rules and the record counter for types and groups. The fixture builds a sorted user
 * list and a group "Sales" whose member IDs are A1 and C3. The users are alice (A1, group word 7,
 * record word 7), bob and carol (group word 0) and one user with an empty ID. Alice is the
 * signed-in user in every editor test, and each test builds its own editor on that shared state.
 * The storing tests use a DemoVault whose backend can be switched to reject calls.
 */
#include "core/editors/CGroupEditor.h"
#include "core/editors/CItemsEditor.h"

#include "FakePrompt.h"
#include "core/edit/EditTestUtil.h"
#include "core/edit/TagScriptCheck.h"
#include "core/model/CUserList.h"
#include "core/model/Permissions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cofferly {
namespace {

using test::DemoVault;
using test::FakePrompt;

class CGroupEditorTest : public ::testing::Test {
protected:
    CGroupEditorTest() {
        // Only alice gets group word 7, which the rules test relies on to let her edit the record
        // word and precedence while bob's edits are dropped.
        m_alice = AddUser("A1", "alice", 7);
        m_bob = AddUser("B2", "bob", 0);
        m_carol = AddUser("C3", "carol", 0);
        // A user without an ID must never appear among the selectable members.
        AddUser("", "nobody", 0);
        m_alice->SetRecordPermission(7);
        m_group.SetName("Sales");
        m_group.SetID(CUID::FromText("00000000000000A0"));
        m_group.SetMemberIDs({"A1", "C3"});
        // Carol is both in the group's member IDs and recorded as a member herself, so unchecking
        // her in the Ok test has a membership to remove.
        m_carol->AddMembership("00000000000000A0");
    }

    CUserItem* AddUser(const char* id, const char* name, int groupWord) {
        auto user = std::make_unique<CUserItem>();
        user->SetUserID(id);
        user->SetUserName(name);
        user->SetGroupPermission(groupWord);
        return m_users.InsertSorted(std::move(user));
    }

    CUserList m_users;
    CUserItem* m_alice;
    CUserItem* m_bob;
    CUserItem* m_carol;
    CCategoryItem m_group;
    FakePrompt m_prompt;
};

TEST_F(CGroupEditorTest, ListsEveryOtherUserWithAnIdCheckedByMembership) {
    // Alice, as the signed-in user, and the ID-less user are left out, so only bob and carol
    // remain, in the list's sorted order; carol is checked because she belongs to Sales.
    CGroupEditor editor(m_group, m_users, *m_alice);
    ASSERT_EQ(editor.GetMembers().size(), 2u);
    EXPECT_EQ(editor.GetMembers()[0].user, m_bob);
    EXPECT_FALSE(editor.GetMembers()[0].checked);
    EXPECT_EQ(editor.GetMembers()[1].user, m_carol);
    EXPECT_TRUE(editor.GetMembers()[1].checked);
}

TEST_F(CGroupEditorTest, NameRules) {
    struct Case {
        std::string name;
        std::string_view refusal;
    };
    // Each refusal shows exactly one message; the personal prefix is refused only at the start of
    // the name and only in that letter case, so "Team Personal-" and "personal-team" pass.
    const Case cases[] = {
        {"", kNameRequiredMessage},
        {"<Div>", kTagsAndScriptsMessage},
        {"Personal-Team", kPersonalPrefixRefusal},
        {"Team Personal-", {}},
        {"personal-team", {}},
    };
    for (const Case& c : cases) {
        // A fresh editor per case keeps earlier SetName calls from carrying over; accepted names
        // are written to the group, so the last accepted one is what remains after the loop.
        CGroupEditor editor(m_group, m_users, *m_alice);
        editor.SetName(c.name);
        // Cleared after construction so only what Ok shows is compared.
        m_prompt.messages.clear();
        EXPECT_EQ(editor.Ok(m_prompt), c.refusal.empty()) << c.name;
        if (!c.refusal.empty()) {
            EXPECT_EQ(m_prompt.messages, std::vector<std::string>{std::string(c.refusal)});
        }
    }
    EXPECT_EQ(m_group.GetName(), "personal-team");
}

TEST_F(CGroupEditorTest, OkMakesTheCheckedUsersAndTheSignedInUserTheMembers) {
    CGroupEditor editor(m_group, m_users, *m_alice);
    editor.SetChecked(0, true);  // bob
    editor.SetChecked(1, false); // carol
    ASSERT_TRUE(editor.Ok(m_prompt));
    // The new member list is the checked users in list order, here just B2, followed by the
    // signed-in user A1, who is added even though she is not listed in the editor.
    EXPECT_EQ(m_group.GetMemberIDs(), (std::vector<std::string>{"B2", "A1"}));
    // Ok also updates each user's own membership: bob gains Sales, carol loses it and alice gains
    // it.
    EXPECT_TRUE(m_bob->IsMemberOf("00000000000000A0"));
    EXPECT_FALSE(m_carol->IsMemberOf("00000000000000A0"));
    EXPECT_TRUE(m_alice->IsMemberOf("00000000000000A0"));
}

TEST_F(CGroupEditorTest, RecordWordAndPrecedenceOnlyForUsersWithTheGroupEditRight) {
    for (CUserItem* user : {m_alice, m_bob}) {
        CCategoryItem group;
        group.SetName("Ops");
        CGroupEditor editor(group, m_users, *user);
        // A group with a null ID is given one as soon as an editor is built for it.
        EXPECT_FALSE(group.GetID().IsNull());
        editor.SetRecordPermission(3);
        editor.SetGroupPermissionPrevails(true);
        // Ok succeeds for both users; for bob, whose group word is 0, the record word and
        // precedence settings are left at 0 and false.
        ASSERT_TRUE(editor.Ok(m_prompt));
        EXPECT_EQ(editor.CanEditRules(), user == m_alice);
        EXPECT_EQ(group.GetRecordPermission(), user == m_alice ? 3 : 0);
        EXPECT_EQ(group.GetGroupPermissionPrevails(), user == m_alice);
    }
}

TEST_F(CGroupEditorTest, RecordRightsInWords) {
    // Bit 1 reads Add, bit 2 Edit and bit 4 Delete, joined with ", "; other bits are ignored, so
    // 5|8 = 13 gives only Add and Delete, and 0 gives "None".
    EXPECT_EQ(RecordRightsText(0), "None");
    EXPECT_EQ(RecordRightsText(7), "Add, Edit, Delete");
    EXPECT_EQ(RecordRightsText(2), "Edit");
    EXPECT_EQ(RecordRightsText(5 | 8), "Add, Delete");
}

TEST(GroupCopyTest, DuplicateProposesNameCopyWithTheSourcesRules) {
    CCategoryItem sales;
    sales.SetName("Sales");
    sales.SetID(CUID::Generate());
    sales.SetRecordPermission(1);
    sales.SetGroupPermissionPrevails(true);
    sales.SetMemberIDs({"A1", "B2"});
    sales.SetSubGroupIDs({"00000000000000B0"});
    // The copy gets "-Copy" appended to the name and a null ID, so storing it creates a new group,
    // while the rules, members and sub-groups match the source.
    const std::unique_ptr<CCategoryItem> copy = MakeGroupCopy(sales);
    EXPECT_EQ(copy->GetName(), "Sales-Copy");
    EXPECT_TRUE(copy->GetID().IsNull());
    EXPECT_EQ(copy->GetRecordPermission(), 1);
    EXPECT_TRUE(copy->GetGroupPermissionPrevails());
    EXPECT_EQ(copy->GetMemberIDs(), sales.GetMemberIDs());
    EXPECT_EQ(copy->GetSubGroupIDs(), sales.GetSubGroupIDs());
}

TEST(GroupStoreTest, NewGroupTakesItsSubGroupsMembersAndRefusalsSayUnableToCreate) {
    DemoVault vault;
    FakePrompt prompt;
    vault.shared->SetMemberIDs({"A1", "C3"});
    auto group = std::make_unique<CCategoryItem>();
    group->SetName("Ops");
    group->SetMemberIDs({"A1", "B2"});
    group->SetSubGroupIDs({vault.shared->GetID().ToText(), "FFFFFFFFFFFFFFF0"});
    CItemsEditor items(vault.database, vault.alice, prompt);

    // The stored members are the group's own followed by those of each sub-group without
    // duplicates: A1, B2, then C3 from shared; the unknown sub-group ID FFFFFFFFFFFFFFF0 adds
    // nobody.
    CCategoryItem* stored = items.StoreNewGroup(std::move(group));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetMemberIDs(), (std::vector<std::string>{"A1", "B2", "C3"}));
    EXPECT_TRUE(vault.database.GetGroups().Contains(stored));

    // From here the backend rejects every call.
    vault.backend->status = IVaultBackend::Status::Rejected;
    EXPECT_EQ(items.StoreNewGroup(std::make_unique<CCategoryItem>()), nullptr);
    stored->SetName("Operations");
    // A rejected edit returns false and puts back the old name passed in, and it reports the same
    // "Unable to create group." text as a rejected new group.
    EXPECT_FALSE(items.StoreEditedGroup(*stored, "Ops"));
    EXPECT_EQ(stored->GetName(), "Ops");
    EXPECT_EQ(prompt.messages,
              (std::vector<std::string>{"Unable to create group.", "Unable to create group."}));
}

TEST(ItemButtonsTest, ButtonsFollowTheSelectionOnlyWhereTheUserHoldsTheBit) {
    CUserItem user;
    // Only bit 0b010 is held, which governs edit and duplicate.
    user.SetTypePermission(0b010); // edit only
    const ItemButtons start;
    // Without a selection, edit and duplicate switch off while new and delete, whose bits are not
    // held, keep their state from start.
    const ItemButtons none = UpdateItemButtons(user, PermissionLevel::Type, false, start);
    EXPECT_TRUE(none.newEnabled);
    EXPECT_FALSE(none.editEnabled);
    EXPECT_TRUE(none.deleteEnabled);
    EXPECT_FALSE(none.duplicateEnabled);
    const ItemButtons some = UpdateItemButtons(user, PermissionLevel::Type, true, none);
    EXPECT_TRUE(some.editEnabled);
    EXPECT_TRUE(some.duplicateEnabled);
    user.SetTypePermission(0b111);
    // Holding the new bit makes the new button follow the selection too, so it goes off with
    // nothing selected; at the Group level the type word does not apply and new stays on.
    EXPECT_FALSE(UpdateItemButtons(user, PermissionLevel::Type, false, start).newEnabled);
    EXPECT_TRUE(UpdateItemButtons(user, PermissionLevel::Group, false, start).newEnabled);
}

TEST(ItemContentsTest, CountsTheLiveRecordsOfATypeOrGroupAndTheirAttachments) {
    DemoVault vault;
    vault.AddRecord(vault.webType, vault.shared, "one");
    CRecord* two = vault.AddRecord(vault.webType, vault.team, "two");
    CRecord* gone = vault.AddRecord(vault.webType, vault.shared, "gone");
    // Deleted records are skipped, so the attachment given to gone does not count either.
    vault.database.GetRecords().MarkDeleted(gone);
    gone->SetAttachmentName("old.txt");
    ItemContents web = FindItemContents(vault.database, kKindType, vault.webType->GetID());
    // One and gone share the web type with two, but gone is deleted, leaving two live records.
    EXPECT_EQ(web.records, 2u);
    EXPECT_FALSE(web.anyAttachment);
    two->SetAttachmentName("a.txt");
    // Two sits in the team group, so its attachment shows up when counting by group.
    EXPECT_TRUE(FindItemContents(vault.database, kKindGroup, vault.team->GetID()).anyAttachment);
    EXPECT_EQ(FindItemContents(vault.database, kKindType, vault.bankType->GetID()).records, 0u);
}

} // namespace
} // namespace cofferly
