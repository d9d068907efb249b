#pragma once

#include <string>

namespace cofferly {

enum class MessageIcon { None, Exclamation, Question, Information, Error };

enum class PromptAnswer { Yes, No, Cancel };

// Every message box of the client goes through here, so tests answer them without a display.
// Texts and captions are Windows-1252 bytes; an empty caption is the application's title.
class IPrompt {
public:
    virtual ~IPrompt() = default;
    virtual void ShowMessage(const std::string& text, MessageIcon icon,
                             const std::string& caption = {}) = 0;
    // True for Yes.
    virtual bool AskYesNo(const std::string& text, MessageIcon icon,
                          const std::string& caption = {}) = 0;
    virtual PromptAnswer AskYesNoCancel(const std::string& text, MessageIcon icon,
                                        const std::string& caption = {}) = 0;
    // Yes, No or "Backup" (answered as Cancel); closing the box answers No. Prompts without
    // such a box ask the plain three-way question.
    virtual PromptAnswer AskYesNoBackup(const std::string& text, MessageIcon icon,
                                        const std::string& caption = {}) {
        return AskYesNoCancel(text, icon, caption);
    }
};

} // namespace cofferly
