#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cofferly {

class CAppPrefMgr;

// The key of a hint kept without a question. Hints other clients stored were written with this
// very text, so it must not change.
inline constexpr std::string_view kHintKeyText = "Quiet harbour";

inline constexpr std::string_view kNoHintMessage = "You have not set any hint.";
inline constexpr std::string_view kNoHintCaption = "No Hint Set";
inline constexpr std::string_view kHintAnswerIncorrect = "Hint Challenge Answer is incorrect.";
inline constexpr std::string_view kSelectHintQuestionAndAnswer =
    "Select the hint question and answer";
inline constexpr std::string_view kSetHintFailed = "Failed to set Hint for the user";

// What the Hint button of the unlock dialog finds stored.
enum class HintState {
    None = 0,     // nothing: kNoHintMessage
    Plain = 1,    // a hint without a question: shown at once
    Question = 2, // a hint behind a question: the answer must be given
};

HintState GetHintState(int questionNumber, std::string_view storedHint);

// The question list: "Select hint question" first (number 0), then questions 1 to 6.
std::vector<std::string> HintQuestionList();
// The text of question 1 to 6; empty for any other number.
const std::string& HintQuestionText(int questionNumber);

// The three stored hint values: the question number and the encrypted question and hint bytes.
struct HintValues {
    int questionNumber = 0;
    std::string question;
    std::string hint;
};

// The set-password dialog's hint: an empty hint text clears the hint; a question without an
// answer, or an answer without a question, is refused (false); otherwise the question text and
// the hint are encrypted with the answer, or the hint alone with kHintKeyText when no question
// was chosen.
bool BuildHintValues(int questionNumber, std::string_view answer, std::string_view hintText,
                     HintValues& values);

// The preference pairs that store the values: HINTQNO, then HINTQUESTION and HINTQANSWER as
// "0x" and upper-case hexadecimal.
std::vector<std::pair<std::string, std::string>> HintPairs(const HintValues& values);

// Stores the values on the server and, once it took them, in the preference manager. False
// when the server refused or the reply could not be read.
bool SaveHint(CAppPrefMgr& prefs, const HintValues& values);

// A hint stored without a question, decrypted with kHintKeyText.
std::string PlainHint(std::string_view storedHint);

// The hint behind a question for the typed answer: the stored question, decrypted with the
// answer, must equal the question's text (letter case counts). False (kHintAnswerIncorrect)
// for an empty or wrong answer and when no hint is stored.
bool AnswerHint(int questionNumber, std::string_view storedQuestion, std::string_view storedHint,
                std::string_view answer, std::string& hint);

} // namespace cofferly
