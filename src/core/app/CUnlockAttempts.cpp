/*
 * Tracks failed unlock attempts against a limit of ten and tells the dialog what each OK should
 * show. The constructor takes the stored count and a save callback, and Submit either clears the
 * count on a match or raises it. Every change reaches the callback before Submit returns. At the
 * tenth failure Submit reports a lock-out and starts the count again from zero. RemoveLocalFiles
 * is separate and static: it empties the user's local folders and counts what could not be
 * removed.
 */
#include "core/app/CUnlockAttempts.h"

#include <algorithm>

namespace cofferly {

namespace {

constexpr const char* kWrongPassword = "The password you entered is incorrect.";
constexpr const char* kFiveLeft = "Only 5 attempts left...!!!";
constexpr const char* kLockedOut = "Since you have entered an incorrect password 10 times.\n"
                                   "Quit Cofferly: Teams Edition, and try to login again.\n";
constexpr const char* kLockedOutCaption = "User Locked";
constexpr const char* kLimitReached = "You have reached Attempt Limit.";

// Returns 0 when the path is not a real folder (missing, a link, or a status that cannot be read)
// and 1 when it cannot be listed. Otherwise it returns the number of entries that failed to go.
// Sub-folders, and entries whose status cannot be read, are skipped and not counted.
int RemoveFilesIn(const std::filesystem::path& folder) {
    std::error_code error;
    // symlink_status: a link named like the folder is not a folder of ours to empty.
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(folder, error)))
        return 0;
    int failures = 0;
    std::filesystem::directory_iterator it(folder, error);
    if (error)
        return 1;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::filesystem::file_status status = it->symlink_status(error);
        if (error || std::filesystem::is_directory(status))
            continue;
        if (!std::filesystem::remove(it->path(), error))
            ++failures;
    }
    // An error still set when the walk stops, as when an increment fails and ends the loop, adds
    // one failure.
    return failures + (error ? 1 : 0);
}

} // namespace

// A stored count below 0 becomes 0, and one at or above the limit becomes 9, so a restart never
// opens already locked out: a stored 12 leaves 1 attempt.
CUnlockAttempts::CUnlockAttempts(int savedCount, SaveCount saveCount)
    : m_count(std::clamp(savedCount, 0, kAttemptLimit - 1)), m_saveCount(std::move(saveCount)) {}

// Count 7 gives "3 Attempts Left.".
std::string CUnlockAttempts::AttemptsLeftText(int count) {
    return std::to_string(kAttemptLimit - count) + " Attempts Left.";
}

std::string CUnlockAttempts::OpeningLabel() const {
    return LabelVisible() ? AttemptsLeftText(m_count) : std::string();
}

bool CUnlockAttempts::LabelVisible() const {
    return m_count >= kWarningCount;
}

CUnlockAttempts::Outcome CUnlockAttempts::Submit(const std::string& typed,
                                                 const std::string& password) {
    Outcome outcome;
    // An exact comparison with no trimming. A success clears the count and saves 0.
    if (typed == password) {
        m_count = 0;
        m_saveCount(m_count);
        outcome.accepted = true;
        return outcome;
    }
    // The raised count is saved before the outcome is built, so every failure reaches the callback
    // whatever the caller does next.
    ++m_count;
    m_saveCount(m_count);
    // Example: at count 4 a wrong password gives 5, with the label "5 Attempts Left." shown, the
    // wrong-password message and then the five-left warning. At 6 only the first message comes.
    if (m_count < kAttemptLimit) {
        outcome.label = AttemptsLeftText(m_count);
        outcome.labelVisible = LabelVisible();
        outcome.messages.push_back({kWrongPassword, {}, MessageIcon::Exclamation});
        if (m_count == kWarningCount)
            outcome.messages.push_back({kFiveLeft, {}, MessageIcon::Exclamation});
        return outcome;
    }
    // The limit is reached. The callback sees 10 and then 0, so the next sign-in starts with a
    // fresh count.
    outcome.messages.push_back({kLockedOut, kLockedOutCaption, MessageIcon::Exclamation});
    outcome.lockedOut = true;
    outcome.label = kLimitReached;
    outcome.labelVisible = true;
    m_count = 0;
    m_saveCount(m_count);
    return outcome;
}

int CUnlockAttempts::RemoveLocalFiles(const std::filesystem::path& folder) {
    // Without this check, folder / "Browser" would be the relative path "Browser", resolved
    // against the current directory.
    if (folder.empty())
        return 0;
    // The autofill browser's profile keeps cookies and history of the sites it signed in to;
    // it goes as a whole. remove_all removes a link in its place without following it.
    std::error_code error;
    std::filesystem::remove_all(folder / "Browser", error);
    // A failed remove_all counts as one failure, however many entries it left.
    return RemoveFilesIn(folder) + RemoveFilesIn(folder / "Files") +
           RemoveFilesIn(folder / "Icons") + (error ? 1 : 0);
}

} // namespace cofferly
