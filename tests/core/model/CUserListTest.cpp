/*
 * Tests the owning list of users, kept in order of user name compared without case. InsertSorted
 * takes ownership and returns the stored item or nullptr. FindByName matches whole names without
 * case, including the single bytes 0xC9 and 0xE9, while FindByUserID matches exactly. DeleteAll
 * empties the list.
 */
#include "core/model/CUserList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace cofferly {
namespace {

std::unique_ptr<CUserItem> MakeUser(const std::string& name, const std::string& id) {
    auto user = std::make_unique<CUserItem>();
    user->SetUserName(name);
    user->SetUserID(id);
    return user;
}

// Collects ids by index so a test can compare the whole order in one check.
std::vector<std::string> Ids(const CUserList& list) {
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < list.GetCount(); ++i) {
        ids.push_back(list.GetAt(i)->GetUserID());
    }
    return ids;
}

TEST(CUserListTest, InsertSortedKeepsNameOrderIgnoringCase) {
    CUserList list;
    list.InsertSorted(MakeUser("carol@example.com", "3"));
    list.InsertSorted(MakeUser("Alice@example.com", "1"));
    list.InsertSorted(MakeUser("bob@example.com", "2"));
    list.InsertSorted(MakeUser("DAVE@example.com", "4"));
    EXPECT_EQ(Ids(list), (std::vector<std::string>{"1", "2", "3", "4"}));

    // An equal name goes in front of the user already there; so does an emptied (unknown
    // platform) user, whose name is empty.
    CUserItem* second = list.InsertSorted(MakeUser("BOB@example.com", "2b"));
    // An equal name is placed before the one already there, and the returned pointer is the item
    // just inserted.
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetUserID(), "2b");
    // An empty name sorts ahead of every other name.
    list.InsertSorted(std::make_unique<CUserItem>());
    EXPECT_EQ(Ids(list), (std::vector<std::string>{"", "1", "2b", "2", "3", "4"}));

    // A null pointer is refused with nullptr and the count stays at six; GetAt past the end also
    // gives nullptr.
    EXPECT_EQ(list.InsertSorted(nullptr), nullptr);
    EXPECT_EQ(list.GetCount(), 6u);
    EXPECT_EQ(list.GetAt(6), nullptr);
}

TEST(CUserListTest, LookupsAndDeleteAll) {
    CUserList list;
    list.InsertSorted(MakeUser("anna@example.com", "00AA"));
    list.InsertSorted(MakeUser("ben@example.com", "00BB"));
    // This name starts with byte 0xC9 and is looked up below as 0xE9 in uppercase text, so case
    // folding covers that byte pair.
    list.InsertSorted(MakeUser("\xC9mile@example.com", "00CC"));

    ASSERT_NE(list.FindByName("ANNA@example.COM"), nullptr);
    EXPECT_EQ(list.FindByName("ANNA@example.COM")->GetUserID(), "00AA");
    // A prefix of a name does not match.
    EXPECT_EQ(list.FindByName("anna@example.co"), nullptr);
    ASSERT_NE(list.FindByName("\xE9MILE@EXAMPLE.COM"), nullptr);
    EXPECT_EQ(list.FindByName("\xE9MILE@EXAMPLE.COM")->GetUserID(), "00CC");

    ASSERT_NE(list.FindByUserID("00BB"), nullptr);
    EXPECT_EQ(list.FindByUserID("00BB")->GetUserName(), "ben@example.com");
    // User-id lookup is case-sensitive, unlike membership matching.
    EXPECT_EQ(list.FindByUserID("00bb"), nullptr);
    EXPECT_EQ(list.FindByUserID(""), nullptr);

    list.DeleteAll();
    EXPECT_TRUE(list.IsEmpty());
    // After DeleteAll, lookups find nothing.
    EXPECT_EQ(list.FindByName("anna@example.com"), nullptr);
}

} // namespace
} // namespace cofferly
