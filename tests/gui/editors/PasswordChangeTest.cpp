/*
 * Exercises changing a password in the set-password dialog and using the hint from the unlock
 * dialog, with the server's password policy set beforehand. Scripts fill and click the dialogs;
 * the texts shown by m_prompt are compared with the program's messages in the order they appeared.
 * RestartAs and a fresh sign-in then show that the change reached the server, and not only the
 * session. The last two tests cover a hint without a question, no hint at all, and a question
 * without an answer.
 */
#include "EditorsFixture.h"

#include "core/editors/CPasswordChange.h"
#include "core/editors/PasswordHint.h"
#include "core/model/Permissions.h"
#include "core/password/PasswordPolicy.h"
#include "gui/app/CLockController.h"

#include <QComboBox>

namespace cofferly::guitest {
namespace {

class PasswordChangeTest : public EditorsFixture {};

// Compared verbatim with the first message the dialog shows, so it must match the program's text
// exactly.
constexpr const char* kPolicyText =
    "Password must be at least 8 characters in length with at least one alpha and one numberic "
    "character.";

// carol changes her password under a policy of 8 characters with letters and digits, sets a
// hint behind a question, gets it from the unlock dialog and signs in with the new password.
TEST_F(PasswordChangeTest, RefusalsThenChangeWithHintThenHintAtUnlockAndNewPasswordSignsIn) {
    // The policy goes into the vault database before carol signs in, so her session sees it:
    // minimum length 8 plus the given charset value.
    ASSERT_EQ(e2e::RunCommand({COFFERLY_SERVER_BINARY, "set-policy", "--db", VaultPath(),
                               "--min-length", "8", "--charset", "5"}),
              0);
    ASSERT_TRUE(StartAs(e2e::kCarol, e2e::kCarolPassword));

    // The old password is always carol's current one, so only the new-password checks can refuse.
    const auto fill = [](QWidget* dialog, const char* password, const char* confirmation) {
        SetText(dialog, "oldPasswordEdit", e2e::kCarolPassword);
        SetText(dialog, "newPasswordEdit", password);
        SetText(dialog, "confirmPasswordEdit", confirmation);
    };
    CUiScript script;
    script.Then([] { return ModalNamed("setPasswordDialog") != nullptr; },
                [&] {
                    QWidget* dialog = ModalNamed("setPasswordDialog");
                    // Six characters, below the minimum of 8, so the policy message comes first.
                    fill(dialog, "short1", "short1");
                    Click(dialog, "okButton");
                    // Long enough but the confirmation differs, which gives the mismatch message
                    // second.
                    fill(dialog, "harbour42", "harbour43");
                    Click(dialog, "okButton");
                    fill(dialog, "harbour42", "harbour42");
                    // Question index 2 is paired with an answer and a hint text; after the restart
                    // the stored question number is checked against this index.
                    Child<QComboBox>(dialog, "hintQuestionBox")->setCurrentIndex(2);
                    SetText(dialog, "hintAnswerEdit", "Morrowby");
                    SetText(dialog, "hintTextEdit", "the harbour and a number");
                    Click(dialog, "okButton");
                },
                "set-password dialog");
    ASSERT_TRUE(RunScripted(script, [this] { Editors().ResetPassword(); }));
    // A successful change closes the dialog.
    EXPECT_EQ(ModalNamed("setPasswordDialog"), nullptr);
    const std::vector<std::string> texts = m_prompt->Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], kPolicyText);
    EXPECT_EQ(texts[1], kPasswordMismatchMessage);
    // The session's user already holds the new password before any restart.
    EXPECT_EQ(Session().CurrentUser()->GetPassword(), "harbour42");

    // The unlock dialog's Hint: a wrong answer, then the right one.
    m_prompt->Clear();
    CUiScript unlock;
    unlock
        .Then([] { return ModalNamed("unlockDialog") != nullptr; },
              [] { ClickLater(ModalNamed("unlockDialog"), "hintButton"); }, "unlock dialog")
        .Then([] { return ModalNamed("hintDialog") != nullptr; },
              [] {
                  QWidget* dialog = ModalNamed("hintDialog");
                  // A wrong answer yields kHintAnswerIncorrect; the right answer then shows the
                  // hint text, in that order in the prompt texts.
                  SetText(dialog, "hintAnswerEdit", "Harbourtown");
                  Click(dialog, "okButton");
                  SetText(dialog, "hintAnswerEdit", "Morrowby");
                  Click(dialog, "okButton");
              },
              "hint dialog")
        .Then([] { return ModalNamed("unlockDialog") != nullptr; },
              [] {
                  QWidget* dialog = ModalNamed("unlockDialog");
                  SetText(dialog, "unlockPasswordEdit", "harbour42");
                  Click(dialog, "unlockOkButton");
              },
              "unlock with the new password");
    // LockCommand opens the unlock dialog that the script is waiting for.
    ASSERT_TRUE(RunScripted(unlock, [this] { Frame()->Lock().LockCommand(); }));
    // Unlocking may leave the frame busy for a while; the checks wait for it to finish.
    ASSERT_TRUE(WaitFor([this] { return !Frame()->IsBusy(); }));
    EXPECT_EQ(m_prompt->Texts(), (std::vector<std::string>{std::string(kHintAnswerIncorrect),
                                                           "the harbour and a number"}));

    // The server took the new password.
    ASSERT_TRUE(RestartAs(e2e::kCarol, "harbour42"));
    // Matches the combo-box index chosen in the set-password dialog.
    EXPECT_EQ(Session().Prefs()->GetHintQuestionNumber(), 2);
}

// A hint kept without a question shows at once; a user without a hint hears so.
TEST_F(PasswordChangeTest, UnlockHintWithoutQuestionOrWithoutHint) {
    ASSERT_TRUE(StartAs(e2e::kUser, e2e::kPassword));
    HintValues plain;
    // Question 0 with an empty answer builds a plain hint that needs no question.
    ASSERT_TRUE(BuildHintValues(0, "", "my plain hint", plain));
    // The second pass uses default HintValues, whose empty hint gives the no-hint message.
    for (const HintValues& values : {plain, HintValues{}}) {
        ASSERT_TRUE(SaveHint(*Session().Prefs(), values));
        m_prompt->Clear();
        CUiScript script;
        script.Then([] { return ModalNamed("unlockDialog") != nullptr; },
                    [] {
                        QWidget* dialog = ModalNamed("unlockDialog");
                        // A plain Click is enough here because the hint or the no-hint notice goes
                        // through m_prompt, not through another modal dialog.
                        Click(dialog, "hintButton");
                        SetText(dialog, "unlockPasswordEdit", e2e::kPassword);
                        Click(dialog, "unlockOkButton");
                    },
                    "unlock dialog");
        ASSERT_TRUE(RunScripted(script, [this] { Frame()->Lock().LockCommand(); }));
        ASSERT_TRUE(WaitFor([this] { return !Frame()->IsBusy(); }));
        const std::vector<CScriptedPrompt::Shown> shown = m_prompt->All();
        ASSERT_FALSE(shown.empty());
        if (values.hint.empty()) {
            EXPECT_EQ(shown.front().text, kNoHintMessage);
            EXPECT_EQ(shown.front().caption, kNoHintCaption);
        } else {
            EXPECT_EQ(shown.front().text, "my plain hint");
        }
    }
}

// A refused hint (question without answer) keeps the dialog open and the password unchanged.
TEST_F(PasswordChangeTest, QuestionWithoutAnswerIsRefusedBeforeAnythingIsSent) {
    ASSERT_TRUE(StartAs(e2e::kBob, e2e::kBobPassword));
    CUiScript script;
    script.Then([] { return ModalNamed("setPasswordDialog") != nullptr; },
                [] {
                    QWidget* dialog = ModalNamed("setPasswordDialog");
                    SetText(dialog, "oldPasswordEdit", e2e::kBobPassword);
                    SetText(dialog, "newPasswordEdit", "bob-renewed-1");
                    SetText(dialog, "confirmPasswordEdit", "bob-renewed-1");
                    // A question is chosen but hintAnswerEdit stays empty, which the dialog must
                    // refuse.
                    Child<QComboBox>(dialog, "hintQuestionBox")->setCurrentIndex(1);
                    SetText(dialog, "hintTextEdit", "a hint");
                    Click(dialog, "okButton");
                    // The refusal leaves the dialog open; Cancel then closes it without saving.
                    EXPECT_NE(ModalNamed("setPasswordDialog"), nullptr);
                    Click(dialog, "cancelButton");
                },
                "set-password dialog");
    ASSERT_TRUE(RunScripted(script, [this] { Editors().ResetPassword(); }));
    EXPECT_EQ(m_prompt->Texts(),
              (std::vector<std::string>{std::string(kSelectHintQuestionAndAnswer)}));
    // The password is unchanged, so nothing was applied after the refusal.
    EXPECT_EQ(Session().CurrentUser()->GetPassword(), e2e::kBobPassword);
}

} // namespace
} // namespace cofferly::guitest
