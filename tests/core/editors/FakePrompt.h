/*
 * Test double for IPrompt that records every message, icon and question, so tests can compare
 * exactly what was shown.
 */
#pragma once

#include "core/platform/IPrompt.h"

#include <deque>
#include <string>
#include <vector>

namespace cofferly::test {

// Keeps every text shown or asked and answers questions from a queue (No when it is empty).
class FakePrompt : public IPrompt {
public:
    void ShowMessage(const std::string& text, MessageIcon icon, const std::string&) override {
        messages.push_back(text);
        icons.push_back(icon);
    }
    bool AskYesNo(const std::string& text, MessageIcon, const std::string&) override {
        questions.push_back(text);
        // Only a queued Yes gives true; Cancel, No and an empty queue all give false.
        return Next() == PromptAnswer::Yes;
    }
    PromptAnswer AskYesNoCancel(const std::string& text, MessageIcon, const std::string&) override {
        questions.push_back(text);
        return Next();
    }

    std::deque<PromptAnswer> answers;
    std::vector<std::string> messages;
    std::vector<MessageIcon> icons;
    std::vector<std::string> questions;

private:
    // Answers are consumed front first, and an empty queue answers No, so tests that expect no
    // question need not queue anything.
    PromptAnswer Next() {
        if (answers.empty())
            return PromptAnswer::No;
        const PromptAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

} // namespace cofferly::test
