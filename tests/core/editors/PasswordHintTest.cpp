/*
 * Tests the password hint helpers: which kind of hint is stored, the fixed question list, building
 * the stored values, opening a hint with an answer, and the name and hex pairs sent to the server.
 * A hint with a question is encrypted with a key taken from the answer. One without a question
 * uses a fixed key text.
 */
#include "core/editors/PasswordHint.h"

#include "core/crypto/BlockTextCipher.h"

#include <gtest/gtest.h>

#include <string>

namespace cofferly {
namespace {

TEST(PasswordHintTest, StateFollowsTheStoredValues) {
    // The state depends on the question number first and falls back to whether a hint is stored.
    EXPECT_EQ(GetHintState(0, ""), HintState::None);
    EXPECT_EQ(GetHintState(0, "x"), HintState::Plain);
    EXPECT_EQ(GetHintState(3, ""), HintState::Question);
}

TEST(PasswordHintTest, QuestionListStartsWithTheCue) {
    const std::vector<std::string> list = HintQuestionList();
    ASSERT_EQ(list.size(), 7u);
    EXPECT_EQ(list[0], "Select hint question");
    EXPECT_EQ(list[1], "What city were you born in?");
    EXPECT_EQ(list[6], "What's the name of your first car?");
    // Question texts exist only for numbers 1 to 6; 0 is the cue and 7 is past the end, and both
    // give empty text.
    EXPECT_EQ(HintQuestionText(0), "");
    EXPECT_EQ(HintQuestionText(7), "");
}

TEST(PasswordHintTest, QuestionAndAnswerMustComeTogether) {
    struct Case {
        int question;
        const char* answer;
        const char* hint;
        bool accepted;
    };
    // An empty hint always clears, while a non-empty hint needs both a question and an answer or
    // neither.
    const Case cases[] = {
        {0, "", "", true},              // clears the hint
        {2, "", "", true},              // an empty hint clears whatever was chosen
        {2, "", "my hint", false},      // a question without an answer
        {0, "Smith", "my hint", false}, // an answer without a question
        {0, "", "my hint", true},
        {2, "Smith", "my hint", true},
    };
    for (const Case& c : cases) {
        HintValues values;
        EXPECT_EQ(BuildHintValues(c.question, c.answer, c.hint, values), c.accepted)
            << c.question << " " << c.answer << " " << c.hint;
    }
    HintValues cleared;
    cleared.questionNumber = 5;
    // Clearing resets whatever the values held before, here question 5.
    ASSERT_TRUE(BuildHintValues(2, "", "", cleared));
    EXPECT_EQ(cleared.questionNumber, 0);
    EXPECT_EQ(cleared.question, "");
    EXPECT_EQ(cleared.hint, "");
}

TEST(PasswordHintTest, HintWithoutQuestionUsesTheFixedKeyText) {
    HintValues values;
    ASSERT_TRUE(BuildHintValues(0, "", "ship name", values));
    EXPECT_EQ(values.questionNumber, 0);
    EXPECT_EQ(values.question, "");
    EXPECT_EQ(PlainHint(values.hint), "ship name");
    // The fixed key text encrypts a question-less hint, and PlainHint reverses it.
    const std::vector<unsigned char> expected = BlockEncryptText("Quiet harbour", "ship name");
    EXPECT_EQ(values.hint, std::string(expected.begin(), expected.end()));
}

TEST(PasswordHintTest, OnlyTheRightAnswerOpensTheHint) {
    HintValues values;
    ASSERT_TRUE(BuildHintValues(2, "Smith", "the usual one", values));
    EXPECT_EQ(values.questionNumber, 2);
    std::string hint;
    EXPECT_TRUE(AnswerHint(2, values.question, values.hint, "Smith", hint));
    EXPECT_EQ(hint, "the usual one");
    // The answer is compared with case, and the question number and a stored hint must match too.
    EXPECT_FALSE(AnswerHint(2, values.question, values.hint, "smith", hint));
    EXPECT_FALSE(AnswerHint(2, values.question, values.hint, "", hint));
    EXPECT_FALSE(AnswerHint(3, values.question, values.hint, "Smith", hint));
    EXPECT_FALSE(AnswerHint(2, values.question, "", "Smith", hint));
    // The key takes the first 16 characters of the answer only.
    ASSERT_TRUE(BuildHintValues(1, "Aberdeen-on-Dee-1", "north", values));
    // Aberdeen-on-Dee- is exactly 16 characters, so answers differing only in the 17th open the
    // same hint.
    EXPECT_TRUE(AnswerHint(1, values.question, values.hint, "Aberdeen-on-Dee-2", hint));
}

TEST(PasswordHintTest, PairsCarryUpperCaseHex) {
    HintValues values;
    values.questionNumber = 4;
    values.question = std::string("\x0a\xff", 2);
    values.hint = "";
    const auto pairs = HintPairs(values);
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0], (std::pair<std::string, std::string>{"HINTQNO", "4"}));
    // Bytes are written as upper-case hex after 0x, so 0x0a and 0xff give 0x0AFF and an empty hint
    // gives just 0x.
    EXPECT_EQ(pairs[1], (std::pair<std::string, std::string>{"HINTQUESTION", "0x0AFF"}));
    EXPECT_EQ(pairs[2], (std::pair<std::string, std::string>{"HINTQANSWER", "0x"}));
}

} // namespace
} // namespace cofferly
