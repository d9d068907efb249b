#pragma once

#include "core/platform/IPrompt.h"

#include <string>

namespace cofferly {

// What the main window does with a service notice sent by a failing request.
struct NoticeReaction {
    enum class Kind {
        // Nothing shown; the notice's result is 0.
        Ignore,
        // No message: the result is 1 when a dialog named by IsNoticeQueryDialog is open.
        QueryOpenDialogs,
        // Show the message, then end the process at once (no placement or preference saving).
        Exit,
        // Show the message, then offer a new sign-in; giving it up ends the process at once.
        Reconnect,
    };
    Kind kind = Kind::Ignore;
    std::string text;
    std::string caption;
    MessageIcon icon = MessageIcon::None;
    int exitCode = 0;
};

NoticeReaction ReactToNotice(int code);

// The dialogs the notice query (code 4) asks about, by exact title.
bool IsNoticeQueryDialog(const std::string& title);

} // namespace cofferly
