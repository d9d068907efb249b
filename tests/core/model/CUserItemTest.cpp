/*
 * Tests the user record and how one is built from a server reply entry. Text setters cut input to
 * a per-field capacity and stop at the first zero byte, and the platform name maps to a kind code.
 * The four permission words are checked bit by bit, memberships compare ids without regard to
 * case, and replaced or destroyed passwords must leave no bytes behind. MakeUserFromEntry is fed a
 * FakeEntry that throws on any missing member, which shows that numbers and flags are read only
 * for a known platform.
 */
#include "core/model/CUserItem.h"
#include "core/model/CUserEntry.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

namespace cofferly {
namespace {

TEST(CUserItemTest, TextFieldsAreCutToTheirCapacity) {
    struct Field {
        const char* name;
        // Pairs of member pointers let one loop drive every setter and getter against that field's
        // capacity.
        void (CUserItem::*set)(std::string_view);
        const std::string& (CUserItem::*get)() const;
        std::size_t capacity;
    };
    const Field fields[] = {
        {"user id", &CUserItem::SetUserID, &CUserItem::GetUserID, 100},
        {"user name", &CUserItem::SetUserName, &CUserItem::GetUserName, 99},
        {"full name", &CUserItem::SetFullName, &CUserItem::GetFullName, 59},
        {"e-mail", &CUserItem::SetEmail, &CUserItem::GetEmail, 79},
        {"contact", &CUserItem::SetContactInformation, &CUserItem::GetContactInformation, 24},
        {"description", &CUserItem::SetDescription, &CUserItem::GetDescription, 254},
        {"password", &CUserItem::SetPassword, &CUserItem::GetPassword, 79},
        {"platform", &CUserItem::SetPlatformName, &CUserItem::GetPlatformName, 39},
    };
    for (const Field& field : fields) {
        SCOPED_TRACE(field.name);
        CUserItem user;
        // A string exactly at capacity whose last character differs shows that the last character
        // given is kept and not lost to a terminator slot.
        std::string exact(field.capacity, 'x');
        exact.back() = 'y';
        (user.*field.set)(exact);
        EXPECT_EQ((user.*field.get)(), exact);

        (user.*field.set)(exact + "overflow" + std::string(4000, 'z'));
        // Everything past capacity is dropped, so the getter returns the same exact-length string.
        EXPECT_EQ((user.*field.get)(), exact);

        // A fixed-width field ends at its first zero byte.
        (user.*field.set)(std::string("ab\0cd", 5));
        EXPECT_EQ((user.*field.get)(), "ab");

        (user.*field.set)("");
        EXPECT_EQ((user.*field.get)(), "");
    }
}

// Matching is case-sensitive. "Standalone iPhone" and a long run of dashes followed by iPhone both
// give 5, and any name with no known form gives -1.
TEST(CUserItemTest, PlatformKindFollowsTheWholePlatformName) {
    const struct {
        std::string name;
        int kind;
    } cases[] = {
        {"iPhone", 5},
        {"Standalone", 3},
        {"Standalone iPhone", 5},
        {"iphone", -1},
        {"standalone", -1},
        {"Desktop", -1},
        {"", -1},
        // Cut to 39 characters when stored, but classified on the name the server gave.
        {std::string(50, '-') + "iPhone", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClassifyPlatform(c.name), c.kind);
        CUserItem user;
        user.SetPlatformName(c.name);
        // The item gives the kind from the full name even though SetPlatformName keeps only 39
        // characters, so the 56-character case still gives 5.
        EXPECT_EQ(user.GetPlatformKind(), c.kind);
    }
    // A default-built item has kind -1.
    EXPECT_EQ(CUserItem().GetPlatformKind(), -1);
}

TEST(CUserItemTest, HasPermissionReadsTheWordOfTheLevel) {
    CUserItem user;
    // Levels 0 to 3 read the record, type, group and data words, in that order. Each word gets a
    // different bit, so a level that reads the wrong word fails the table below.
    user.SetRecordPermission(0b0001);
    user.SetTypePermission(0b0010);
    user.SetGroupPermission(0b0100);
    // The cast keeps bit 31 set in a signed int, so bit 31 must read as set despite the sign.
    user.SetDataPermission(static_cast<std::int32_t>(0x80000020u)); // restore and bit 31

    for (int level = 0; level < 4; ++level) {
        for (int bit = 0; bit < 32; ++bit) {
            const bool expected = (level == 0 && bit == 0) || (level == 1 && bit == 1) ||
                                  (level == 2 && bit == 2) ||
                                  (level == 3 && (bit == 5 || bit == 31));
            EXPECT_EQ(user.HasPermission(level, bit), expected) << level << "/" << bit;
        }
    }
    // With every bit of the record word set, the false results below can only come from the range
    // checks on level (0..3) and bit (0..31).
    user.SetRecordPermission(-1);
    for (int level : {-1, 4, 100}) {
        EXPECT_FALSE(user.HasPermission(level, 0)) << level;
    }
    for (int bit : {-1, 32, 64, 1000}) {
        EXPECT_FALSE(user.HasPermission(0, bit)) << bit;
    }
}

TEST(CUserItemTest, MembershipsMatchIdsIgnoringCase) {
    CUserItem user;
    user.AddMembership("00AB00CD00EF0012");
    // This add differs only in case from the one before, so it counts as a duplicate and the list
    // stays at two.
    user.AddMembership("00ab00cd00ef0012");
    user.AddMembership("1111111111111111");
    ASSERT_EQ(user.GetMemberships().size(), 2u);
    EXPECT_TRUE(user.IsMemberOf("00Ab00cD00eF0012"));
    // Ids match in full; a 15-character prefix is not a member.
    EXPECT_FALSE(user.IsMemberOf("00AB00CD00EF001"));

    // Removal also ignores case, and removing an id the user doesn't hold leaves the list
    // unchanged.
    user.RemoveMembership("00ab00cd00ef0012");
    EXPECT_FALSE(user.IsMemberOf("00AB00CD00EF0012"));
    EXPECT_EQ(user.GetMemberships(), std::vector<std::string>{"1111111111111111"});
    user.RemoveMembership("2222222222222222");
    EXPECT_EQ(user.GetMemberships().size(), 1u);
}

TEST(CUserItemTest, SetPasswordReplacesThePassword) {
    CUserItem user;
    EXPECT_FALSE(user.HasPassword());
    // A long value followed by a short one must leave only the short one.
    user.SetPassword("a rather long first password, beyond the small-string buffer");
    user.SetPassword("short");
    EXPECT_EQ(user.GetPassword(), "short");
    EXPECT_TRUE(user.HasPassword());
    user.SetPassword("");
    // An empty password counts as having none.
    EXPECT_FALSE(user.HasPassword());
}

// Short passwords live inside the item itself, so its storage shows whether they were wiped.
TEST(CUserItemTest, OldPasswordBytesAreWipedOnReplaceAndDestruction) {
    const std::string secret = "S3cr3tPw";
    // The search drops the first two characters of the secret, so even a partly wiped leftover is
    // caught.
    auto contains = [&secret](const unsigned char* data, std::size_t size) {
        return std::string(reinterpret_cast<const char*>(data), size).find(secret.substr(2)) !=
               std::string::npos;
    };
    // Placement new into a local buffer keeps the object's bytes readable after its destructor has
    // run, and a short password sits inside those bytes.
    alignas(CUserItem) unsigned char storage[sizeof(CUserItem)];
    auto* user = new (storage) CUserItem;
    user->SetPassword(secret);
    ASSERT_TRUE(contains(storage, sizeof storage));
    user->SetPassword("x");
    EXPECT_FALSE(contains(storage, sizeof storage));

    user->SetPassword(secret);
    // Calling the destructor by hand and then scanning the buffer checks that destruction wipes
    // too; the object is not used again after this.
    user->~CUserItem();
    EXPECT_FALSE(contains(storage, sizeof storage));
}

// One "userListAry" element; reading a member it lacks fails the way the reply tree does.
class FakeEntry : public IUserEntry {
public:
    // The transparent comparator lets find take a string_view without building a string.
    std::map<std::string, std::string, std::less<>> texts;
    std::map<std::string, int, std::less<>> numbers;

    std::string GetText(std::string_view key) const override { return Find(texts, key); }
    int GetInt(std::string_view key) const override { return Find(numbers, key); }
    // A flag is true for any nonzero number under its key.
    bool GetBool(std::string_view key) const override { return Find(numbers, key) != 0; }

private:
    template <typename Map>
    static typename Map::mapped_type Find(const Map& map, std::string_view key) {
        auto it = map.find(key);
        if (it == map.end()) {
            throw std::runtime_error("missing member " + std::string(key));
        }
        return it->second;
    }
};

// Builds an entry with every text member but no numbers, so reading any number throws; the contact
// text is longer than its 24-character capacity.
FakeEntry TextsOnly(const std::string& platform) {
    FakeEntry entry;
    entry.texts = {{"USERID", "id-1"},
                   {"USERNAME", "anna@example.com"},
                   {"PLATFORMNAME", platform},
                   {"FULL_NAME", "Anna"},
                   {"DESCRIPTION", "Accounts"},
                   {"EMAIL", "anna@example.com"},
                   {"CONTACT_INFORMATION", "+44 20 7946 0000 extension 1234 (desk)"}};
    return entry;
}

TEST(CUserEntryTest, KnownPlatformTakesOverEveryValue) {
    FakeEntry entry = TextsOnly("Standalone");
    // Only a known platform causes the numbers to be read, so all six are supplied here.
    entry.numbers = {{"GROUPPERMISSION", 1}, {"TYPEPERMISSION", 2},    {"RECORDPERMISSION", 3},
                     {"DATAPERMISSION", 63}, {"CANCHANGEPASSWORD", 1}, {"ISACCOUNTDISABLED", 0}};
    const auto user = MakeUserFromEntry(entry);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetUserID(), "id-1");
    EXPECT_EQ(user->GetUserName(), "anna@example.com");
    EXPECT_EQ(user->GetPlatformName(), "Standalone");
    EXPECT_EQ(user->GetPlatformKind(), 3);
    EXPECT_EQ(user->GetFullName(), "Anna");
    EXPECT_EQ(user->GetDescription(), "Accounts");
    EXPECT_EQ(user->GetEmail(), "anna@example.com");
    // The contact text is cut to its 24-character capacity.
    EXPECT_EQ(user->GetContactInformation(), "+44 20 7946 0000 extensi");
    EXPECT_EQ(user->GetGroupPermission(), 1);
    EXPECT_EQ(user->GetTypePermission(), 2);
    EXPECT_EQ(user->GetRecordPermission(), 3);
    EXPECT_EQ(user->GetDataPermission(), 63);
    EXPECT_TRUE(user->CanChangePassword());
    EXPECT_FALSE(user->IsAccountDisabled());
    EXPECT_TRUE(user->GetMemberships().empty());
    EXPECT_TRUE(user->GetPassword().empty());
}

TEST(CUserEntryTest, UnknownPlatformGivesAnEmptyItemWithoutReadingNumbers) {
    // The numbers are absent: reading any of them would throw.
    const auto user = MakeUserFromEntry(TextsOnly("Desktop"));
    // A non-null item comes back, but even the texts the entry does hold are not kept.
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetUserID(), "");
    EXPECT_EQ(user->GetUserName(), "");
    EXPECT_EQ(user->GetPlatformName(), "");
    EXPECT_EQ(user->GetPlatformKind(), -1);
    EXPECT_EQ(user->GetEmail(), "");
    EXPECT_EQ(user->GetRecordPermission(), 0);
    EXPECT_EQ(user->GetDataPermission(), 0);
    EXPECT_FALSE(user->CanChangePassword());
}

TEST(CUserEntryTest, MissingMemberFailsAsTheReaderReportsIt) {
    FakeEntry entry = TextsOnly("iPhone");
    // For a known platform with no numbers the build throws; with EMAIL erased as well, it still
    // throws.
    EXPECT_THROW(MakeUserFromEntry(entry), std::runtime_error);
    entry.texts.erase("EMAIL");
    EXPECT_THROW(MakeUserFromEntry(entry), std::runtime_error);
}

} // namespace
} // namespace cofferly
