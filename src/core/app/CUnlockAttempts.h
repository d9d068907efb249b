#pragma once

#include "core/platform/IPrompt.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace cofferly {

// The unlock dialog's count of failed attempts (the user's LOGINATTEMPTCOUNT preference): what
// each OK shows and, at the tenth failure, the lock-out. Every change of the count is handed to
// the save function at once, so the count survives a restart.
class CUnlockAttempts {
public:
    static constexpr int kAttemptLimit = 10;
    // From this count on the remaining attempts are shown.
    static constexpr int kWarningCount = 5;

    struct Message {
        std::string text;
        std::string caption;
        MessageIcon icon = MessageIcon::Exclamation;
    };

    // What an OK leads to; the dialog shows the messages in order, then applies the rest.
    struct Outcome {
        bool accepted = false;
        std::vector<Message> messages;
        std::string label;
        bool labelVisible = false;
        // The limit was reached: OK is disabled and the user's local data is to be removed.
        bool lockedOut = false;
    };

    using SaveCount = std::function<void(int count)>;

    CUnlockAttempts(int savedCount, SaveCount saveCount);

    // The label the dialog opens with; its visibility is LabelVisible().
    std::string OpeningLabel() const;
    bool LabelVisible() const;
    int GetCount() const { return m_count; }

    // Compares the typed password with the user's, letter case counting.
    Outcome Submit(const std::string& typed, const std::string& password);

    // Deletes every file directly inside folder and inside its "Files" and "Icons" sub-folders;
    // the folders stay. The "Browser" sub-folder (the autofill browser's profile) is deleted
    // whole. Symbolic links are removed as links, never followed. Returns how many entries could
    // not be removed.
    static int RemoveLocalFiles(const std::filesystem::path& folder);

private:
    static std::string AttemptsLeftText(int count);

    int m_count;
    SaveCount m_saveCount;
};

} // namespace cofferly
