/*
 * Tests the autofill rules: which record type qualifies, how credentials are read from a record,
 * how page input and form names are matched, and which stored addresses become a page to open.
 * Each test runs a table of cases through one function and tags each failure with its case.
 */
#include "core/view/AutofillRules.h"
#include "core/model/CRecord.h"
#include "core/model/CUID.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cofferly::autofill {
namespace {

// Fields 1 to 3 hold user name, password and address, with the password field masked, so the test
// shows that masking does not keep the password from autofill.
CRecord WebLogin(const CUID& type) {
    CRecord record;
    record.SetTypeID(type);
    record.SetField(0, "Intranet");
    record.SetField(1, "alice");
    record.SetField(2, "s3cret");
    record.SetField(3, "https://intranet.example/login");
    record.SetFieldMasked(2, true);
    return record;
}

TEST(AutofillRules, OnlyTheBuiltInWebLoginTypeQualifiesAndGivesFieldsTwoToFourUnmasked) {
    // Only this type id qualifies.
    const CRecord webLogin = WebLogin(CUID::FromText("0000000000000012"));
    EXPECT_TRUE(IsAutofillRecord(webLogin));
    Credentials credentials;
    ReadCredentials(webLogin, credentials);
    EXPECT_EQ(credentials.userName, "alice");
    EXPECT_EQ(credentials.password, "s3cret");
    EXPECT_EQ(credentials.address, "https://intranet.example/login");

    // A type of the same name and fields but another id, and the neighbouring reserved id.
    for (const char* id : {"8D1D87186A7032C6", "0000000000000011", "0000000000000000"}) {
        // credentials still holds the web login's values from above, so the empty result shows
        // ReadCredentials clears them for a type that does not qualify.
        const CRecord other = WebLogin(CUID::FromText(id));
        EXPECT_FALSE(IsAutofillRecord(other)) << id;
        ReadCredentials(other, credentials);
        EXPECT_TRUE(credentials.userName.empty() && credentials.password.empty() &&
                    credentials.address.empty())
            << id;
    }
}

TEST(AutofillRules, FirstElementMatchingAnyEntryWinsLetterCaseIgnored) {
    const struct {
        std::vector<std::string> names;
        std::optional<std::size_t> userName;
        std::optional<std::size_t> password;
    } cases[] = {
        // A search box named "name" comes first and takes the user name.
        {{"name", "username", "password"}, 0, 2},
        {{"q", "USERNAME", "PASSWORD"}, 1, 2},
        // The list's order does not matter, the page's does: "email" is after "user" in the
        // list but first on the page.
        {{"email", "user", "pwd", "passwd"}, 0, 2},
        {{"MyAccountLogin1:txtUser", "_ctl0:Password"}, 0, 1},
        // Whole strings only.
        {{"username2", "my_password", "", "pass word"}, std::nullopt, std::nullopt},
        {{}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // FirstMatching gives the page position of the first name that equals any list entry,
        // ignoring case, or nullopt. For {"email", "user", "pwd", "passwd"} that is 0 for the user
        // name and 2 for the password. Failures print the case's size because that identifies the
        // case.
        EXPECT_EQ(FirstMatching(c.names, kUserNameInputNames), c.userName) << c.names.size();
        EXPECT_EQ(FirstMatching(c.names, kPasswordInputNames), c.password) << c.names.size();
    }
    const std::vector<std::string> forms = {"search", "signin", "LoginForm", "f1"};
    // "LoginForm" at index 2 matches while "search" and "signin" at 0 and 1 do not.
    EXPECT_EQ(FirstMatching(forms, kLoginFormNames), 2u);
    const std::vector<std::string> otherForms = {"signin", "login"};
    // Neither "signin" nor "login" is an entry of kLoginFormNames, so no form is chosen.
    EXPECT_EQ(FirstMatching(otherForms, kLoginFormNames), std::nullopt);
}

TEST(AutofillRules, OnlyWebPagesAreOpened) {
    const struct {
        const char* stored;
        const char* opened; // null: not opened
    } cases[] = {
        {"https://intranet.example/login", "https://intranet.example/login"},
        {"  HTTP://Example.com/  ", "HTTP://Example.com/"},
        {"www.example.com", "http://www.example.com"},
        {"127.0.0.1:8080/login", "http://127.0.0.1:8080/login"},
        {"localhost:8080", "http://localhost:8080"},
        {"javascript:alert(1)", "http://javascript:alert(1)"},
        {"file:///etc/passwd", nullptr},
        {"data://text/html,<form>", nullptr},
        {"ftp://files.example", nullptr},
        {"https://", nullptr},
        {"", nullptr},
        {"   ", nullptr},
        {"https://example.com/\nHost: other", nullptr},
    };
    for (const auto& c : cases) {
        const auto opened = PageAddress(c.stored);
        // value_or keeps the comparison printable when nothing came back where a page was
        // expected.
        if (c.opened == nullptr)
            EXPECT_FALSE(opened.has_value()) << c.stored;
        else
            EXPECT_EQ(opened.value_or("(none)"), c.opened) << c.stored;
    }
}

} // namespace
} // namespace cofferly::autofill
