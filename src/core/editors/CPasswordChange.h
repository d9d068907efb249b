#pragma once

#include "core/password/PasswordPolicy.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace cofferly {

class CAppPrefMgr;
class CUserItem;
class IPrompt;

inline constexpr std::string_view kOldPasswordIncorrect =
    "Your old password is incorrect. Passwords are case-sensitive.";
// Shown when the server refused the new password; the old one stays in use.
inline constexpr std::string_view kPasswordChangeRefused =
    "Operation failed. Please reload the database first.";

// What the user typed into a set-password dialog.
struct SetPasswordEntries {
    // Only the dialog for a user who has a password asks for the old one.
    std::optional<std::string> oldPassword;
    std::string newPassword;
    std::string confirmation;
    // 0 for "Select hint question", else 1 to 6.
    int hintQuestion = 0;
    std::string hintAnswer;
    std::string hintText;
};

// The set-password dialogs' checks in their order: the confirmation must equal the new password,
// the old password must be the signed-in one (letter case counts), then the company policy.
// Returns the text to show, empty when the password is accepted.
std::string CheckNewPassword(const SetPasswordEntries& entries, const CUserItem& user,
                             const PasswordPolicy& policy);

// The OK of "Set Password" without its window.
class CPasswordChange {
public:
    // What the dialog does after OK.
    enum class Result {
        StayOpen, // a check failed (shown); nothing was sent
        Closed,   // the change was sent: done, or refused or failed as shown
    };

    // changePassword sends the new password and, only when the server took it, makes it the
    // user's and the connection's (CAccountRequests::ChangePassword): 1 when taken,
    // 4444 after a service error (already reported), anything else when refused.
    CPasswordChange(const CUserItem& user, CAppPrefMgr& prefs,
                    std::function<int(std::string_view)> changePassword)
        : m_user(user), m_prefs(prefs), m_changePassword(std::move(changePassword)) {}

    // The password checks, then the hint's (kSelectHintQuestionAndAnswer), both before anything
    // is sent so the dialog never stays open over a changed password; then the change and, once
    // the server took it, the hint (kSetHintFailed when it could not be stored).
    Result Ok(const SetPasswordEntries& entries, IPrompt& prompt);

private:
    const CUserItem& m_user;
    CAppPrefMgr& m_prefs;
    std::function<int(std::string_view)> m_changePassword;
};

} // namespace cofferly
