/*
 * Builds, stores and reads back the password hint. A hint is encrypted either with the answer to
 * one of six numbered questions or, when no question is chosen, with kHintKeyText. BuildHintValues
 * produces the values, and HintPairs and SaveHint store them. GetHintState, PlainHint and
 * AnswerHint serve the unlock dialog from what was stored.
 */
#include "core/editors/PasswordHint.h"

#include "core/crypto/BlockTextCipher.h"
#include "core/crypto/Encodings.h"
#include "core/prefs/CAppPrefMgr.h"
#include "core/resources/StringTable.h"

namespace cofferly {

namespace {

constexpr unsigned kFirstQuestionString = 8110;
constexpr unsigned kSelectQuestionString = 8116;
constexpr int kQuestionCount = 6;

std::string Encrypt(std::string_view key, std::string_view text) {
    const std::vector<unsigned char> bytes = BlockEncryptText(key, text);
    return std::string(bytes.begin(), bytes.end());
}

std::string Decrypt(std::string_view key, std::string_view bytes) {
    return BlockDecryptText(
        key, std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

std::string HexValue(const std::string& bytes) {
    return "0x" +
           HexUpper(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

} // namespace

HintState GetHintState(int questionNumber, std::string_view storedHint) {
    // A question number decides the state even when the stored hint is empty.
    if (questionNumber >= 1)
        return HintState::Question;
    return storedHint.empty() ? HintState::None : HintState::Plain;
}

std::vector<std::string> HintQuestionList() {
    // Entry 0 is the "select" prompt, so list index n is question n.
    std::vector<std::string> list{LoadString(kSelectQuestionString)};
    for (int number = 1; number <= kQuestionCount; ++number)
        list.push_back(HintQuestionText(number));
    return list;
}

const std::string& HintQuestionText(int questionNumber) {
    if (questionNumber < 1 || questionNumber > kQuestionCount)
        return LoadString(0);
    // Question n is string kFirstQuestionString + n - 1, so question 3 is 8112.
    return LoadString(kFirstQuestionString + static_cast<unsigned>(questionNumber - 1));
}

bool BuildHintValues(int questionNumber, std::string_view answer, std::string_view hintText,
                     HintValues& values) {
    values = {};
    if (hintText.empty())
        return true;
    const bool questionChosen = !HintQuestionText(questionNumber).empty();
    // Having both a question and an answer passes, and so does having neither; a question without
    // an answer, or an answer without a question, fails.
    if (questionChosen == answer.empty())
        return false;
    if (!questionChosen) {
        values.hint = Encrypt(kHintKeyText, hintText);
        return true;
    }
    values.questionNumber = questionNumber;
    // The question text itself is encrypted with the answer, so AnswerHint can check a typed
    // answer by decrypting it back.
    values.question = Encrypt(answer, HintQuestionText(questionNumber));
    values.hint = Encrypt(answer, hintText);
    return true;
}

std::vector<std::pair<std::string, std::string>> HintPairs(const HintValues& values) {
    return {{"HINTQNO", std::to_string(values.questionNumber)},
            {"HINTQUESTION", HexValue(values.question)},
            {"HINTQANSWER", HexValue(values.hint)}};
}

bool SaveHint(CAppPrefMgr& prefs, const HintValues& values) {
    // The preference manager is updated only after the server accepted the pairs (reply 1), so it
    // never holds values the server lacks.
    if (prefs.SavePreferencePairs(HintPairs(values)) != 1)
        return false;
    prefs.SetHint(values.questionNumber, values.question, values.hint);
    return true;
}

std::string PlainHint(std::string_view storedHint) {
    return Decrypt(kHintKeyText, storedHint);
}

bool AnswerHint(int questionNumber, std::string_view storedQuestion, std::string_view storedHint,
                std::string_view answer, std::string& hint) {
    if (answer.empty() || storedHint.empty())
        return false;
    const std::string& question = HintQuestionText(questionNumber);
    // A wrong answer decrypts the stored question to other text, so the comparison rejects it
    // before the hint is decrypted.
    if (question.empty() || Decrypt(answer, storedQuestion) != question)
        return false;
    hint = Decrypt(answer, storedHint);
    return true;
}

} // namespace cofferly
