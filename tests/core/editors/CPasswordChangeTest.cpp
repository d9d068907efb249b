/*
 * Tests the checks on a new password and the change dialog's Ok flow. CheckNewPassword returns the
 * refusal text, or an empty string when the entries pass. The fixture replaces the connector's
 * transport with a lambda that records each URL and body and replies with m_answer. The change
 * callback built in MakeChange records each password it is handed and returns m_changeResult.
 * Together these let the tests see what would be sent and steer both the password change and the
 * later hint save.
 */
#include "core/editors/CPasswordChange.h"

#include "FakePrompt.h"
#include "core/editors/PasswordHint.h"
#include "core/model/CUserItem.h"
#include "core/platform/ScopedTempDir.h"
#include "core/prefs/CAppPrefMgr.h"
#include "core/service/CDBConnector.h"
#include "core/service/HttpPost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cofferly {
namespace {

using test::FakePrompt;

TEST(CheckNewPasswordTest, ConfirmationThenOldPasswordThenPolicy) {
    CUserItem user;
    user.SetPassword("Old-Secret1");
    // Minimum length 6, with at least one letter and one digit required.
    const PasswordPolicy policy{6, true, true};
    struct Case {
        std::optional<std::string> old;
        std::string password;
        std::string confirmation;
        std::string refusal;
    };
    const std::string policyText = "Password must be at least 6 characters in length with at "
                                   "least one alpha and one numberic character.";
    // The order matters: a mismatched confirmation is reported even when the old and new passwords
    // are also wrong, and the old password is compared with case before the policy is checked.
    const Case cases[] = {
        {"wrong", "abc", "abd", "Your new password doesn't match the confirm password."},
        {"old-secret1", "abc123", "abc123", std::string(kOldPasswordIncorrect)},
        {"Old-Secret1", "abcdef", "abcdef", policyText},
        {std::nullopt, "abc12", "abc12", policyText},
        {"Old-Secret1", "abc123", "abc123", ""},
        {std::nullopt, "abc123", "abc123", ""},
    };
    // A missing old password skips that check, so "abc12" fails only on length and "abc123"
    // passes.
    for (const Case& c : cases) {
        SetPasswordEntries entries;
        entries.oldPassword = c.old;
        entries.newPassword = c.password;
        entries.confirmation = c.confirmation;
        EXPECT_EQ(CheckNewPassword(entries, user, policy), c.refusal) << c.password;
    }
}

class CPasswordChangeTest : public ::testing::Test {
protected:
    CPasswordChangeTest() {
        m_connector->SetTransport([this](const std::string& url, const std::string& body,
                                         std::string& reply, const std::string&,
                                         const HttpOptions&) {
            m_requests.push_back(url + "\n" + body);
            // Appending m_answer lets a test turn the server's auth reply from 1 to 0 between
            // calls.
            reply += m_answer;
            return kHttpSuccess;
        });
        // Service errors are dropped so a failed reply shows only through the dialog's own
        // message.
        m_connector->SetServiceErrorHandler([](std::uint16_t) {});
        m_user.SetPassword("old-pass1");
        m_entries.oldPassword = "old-pass1";
        m_entries.newPassword = m_entries.confirmation = "new-pass2";
        // Hint question 4 with answer Rex guards the hint dog; removing the answer makes the first
        // test's second refusal.
        m_entries.hintQuestion = 4;
        m_entries.hintAnswer = "Rex";
        m_entries.hintText = "dog";
    }

    CPasswordChange MakeChange() {
        // Each call builds a new dialog over the same user and prefs; the callback stands for the
        // password change itself, 1 meaning accepted.
        return CPasswordChange(m_user, m_prefs, [this](std::string_view password) {
            m_sent.emplace_back(password);
            return m_changeResult;
        });
    }

    testing::ScopedTempDir m_dataHome;
    std::shared_ptr<CDBConnector> m_connector = std::make_shared<CDBConnector>();
    CAppPrefMgr m_prefs{m_connector, m_dataHome.Path()};
    CUserItem m_user;
    SetPasswordEntries m_entries;
    FakePrompt m_prompt;
    std::vector<std::string> m_requests;
    std::vector<std::string> m_sent;
    std::string m_answer = "{\"auth\":\"1\"}";
    int m_changeResult = 1;
};

TEST_F(CPasswordChangeTest, RefusalsKeepTheDialogOpenAndSendNothing) {
    m_entries.confirmation = "other";
    // With a refusal the dialog stays open, and nothing reaches either the callback or the
    // transport.
    EXPECT_EQ(MakeChange().Ok(m_entries, m_prompt), CPasswordChange::Result::StayOpen);
    m_entries.confirmation = m_entries.newPassword;
    // An empty hint answer with question 4 set is refused after the password checks pass.
    m_entries.hintAnswer.clear();
    EXPECT_EQ(MakeChange().Ok(m_entries, m_prompt), CPasswordChange::Result::StayOpen);
    EXPECT_EQ(m_prompt.messages,
              (std::vector<std::string>{"Your new password doesn't match the confirm password.",
                                        "Select the hint question and answer"}));
    EXPECT_TRUE(m_sent.empty());
    EXPECT_TRUE(m_requests.empty());
}

TEST_F(CPasswordChangeTest, AcceptedPasswordThenStoresTheHint) {
    EXPECT_EQ(MakeChange().Ok(m_entries, m_prompt), CPasswordChange::Result::Closed);
    EXPECT_EQ(m_sent, std::vector<std::string>{"new-pass2"});
    EXPECT_TRUE(m_prompt.messages.empty());
    // The hint is saved with one post to saveAppPre.php carrying HINTQNO, and the prefs then hold
    // the question number and an encrypted hint that Rex opens.
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_NE(m_requests[0].find("saveAppPre.php"), std::string::npos);
    EXPECT_NE(m_requests[0].find("HINTQNO"), std::string::npos);
    EXPECT_EQ(m_prefs.GetHintQuestionNumber(), 4);
    std::string hint;
    EXPECT_TRUE(AnswerHint(4, m_prefs.GetHintQuestion(), m_prefs.GetHintAnswer(), "Rex", hint));
    EXPECT_EQ(hint, "dog");
}

TEST_F(CPasswordChangeTest, RefusedChangeStoresNoHintAndAFailedHintIsReported) {
    m_changeResult = 0;
    // A refused change still closes the dialog, but no request is made, so no hint is saved.
    EXPECT_EQ(MakeChange().Ok(m_entries, m_prompt), CPasswordChange::Result::Closed);
    EXPECT_EQ(m_prompt.messages, std::vector<std::string>{std::string(kPasswordChangeRefused)});
    EXPECT_TRUE(m_requests.empty());

    m_changeResult = 1;
    m_answer = "{\"auth\":\"0\"}";
    m_prompt.messages.clear();
    // A hint save answered with auth 0 is reported and leaves the stored question number at 0.
    EXPECT_EQ(MakeChange().Ok(m_entries, m_prompt), CPasswordChange::Result::Closed);
    EXPECT_EQ(m_prompt.messages, std::vector<std::string>{"Failed to set Hint for the user"});
    EXPECT_EQ(m_prefs.GetHintQuestionNumber(), 0);
}

} // namespace
} // namespace cofferly
