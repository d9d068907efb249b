/*
 * Checks a set-password dialog's entries and, when they pass, sends the new password through the
 * injected function and then stores the password hint. Refusals found before sending keep the
 * dialog open; once the change has been sent the dialog always closes, with an error shown unless
 * the service already reported one.
 */
#include "core/editors/CPasswordChange.h"

#include "core/editors/PasswordHint.h"
#include "core/model/CUserItem.h"
#include "core/platform/IPrompt.h"
#include "core/prefs/CAppPrefMgr.h"

namespace cofferly {

namespace {

constexpr int kServiceError = 4444;

} // namespace

std::string CheckNewPassword(const SetPasswordEntries& entries, const CUserItem& user,
                             const PasswordPolicy& policy) {
    // Returns at the first failure, so a mismatch hides a wrong old password; a policy refusal
    // returns the policy's description as the text.
    if (entries.newPassword != entries.confirmation)
        return std::string(kPasswordMismatchMessage);
    if (entries.oldPassword && *entries.oldPassword != user.GetPassword())
        return std::string(kOldPasswordIncorrect);
    if (!IsPasswordAllowed(policy, entries.newPassword))
        return DescribePasswordPolicy(policy);
    return {};
}

CPasswordChange::Result CPasswordChange::Ok(const SetPasswordEntries& entries, IPrompt& prompt) {
    const std::string refusal = CheckNewPassword(entries, m_user, m_prefs.GetPasswordPolicy());
    if (!refusal.empty()) {
        prompt.ShowMessage(refusal, MessageIcon::Exclamation);
        return Result::StayOpen;
    }
    HintValues hint;
    if (!BuildHintValues(entries.hintQuestion, entries.hintAnswer, entries.hintText, hint)) {
        prompt.ShowMessage(std::string(kSelectHintQuestionAndAnswer), MessageIcon::Exclamation);
        return Result::StayOpen;
    }
    // With no function set, changed is 0 and the refusal text is shown.
    const int changed = m_changePassword ? m_changePassword(entries.newPassword) : 0;
    // The service error was already reported, so nothing more is shown.
    if (changed == kServiceError)
        return Result::Closed;
    if (changed != 1) {
        prompt.ShowMessage(std::string(kPasswordChangeRefused), MessageIcon::Error);
        return Result::Closed;
    }
    // A hint that cannot be stored does not undo the password change, which the server already
    // took.
    if (!SaveHint(m_prefs, hint))
        prompt.ShowMessage(std::string(kSetHintFailed), MessageIcon::Error);
    return Result::Closed;
}

} // namespace cofferly
