#pragma once

#include "core/platform/IPrompt.h"

#include <memory>

namespace cofferly {

// Message boxes on the user-interface thread; a worker's call is carried over there and waits.
class CQtPrompt : public IPrompt {
public:
    static constexpr const char* kDefaultCaption = "Cofferly: Teams Edition";

    void ShowMessage(const std::string& text, MessageIcon icon,
                     const std::string& caption = {}) override;
    bool AskYesNo(const std::string& text, MessageIcon icon,
                  const std::string& caption = {}) override;
    PromptAnswer AskYesNoCancel(const std::string& text, MessageIcon icon,
                                const std::string& caption = {}) override;
    PromptAnswer AskYesNoBackup(const std::string& text, MessageIcon icon,
                                const std::string& caption = {}) override;
};

// The prompt every window uses.
IPrompt& AppPrompt();
// Makes another prompt the process-wide one (tests answer message boxes through it); null
// restores the message boxes.
void SetAppPrompt(std::shared_ptr<IPrompt> prompt);

} // namespace cofferly
