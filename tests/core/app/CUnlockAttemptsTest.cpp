/*
 * Tests the counter of wrong unlock passwords and the removal of a user's local files. A
 * CUnlockAttempts is built from a saved count and a save callback, which here records every count
 * it receives in m_saved. This lets the tests check what would be persisted and in what order.
 * Submit compares the typed password with the expected one and returns messages, a label and
 * flags.
 */
#include "core/app/CUnlockAttempts.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace cofferly {
namespace {

namespace fs = std::filesystem;

// Keeps only the text of each message and drops its caption.
std::vector<std::string> Texts(const CUnlockAttempts::Outcome& outcome) {
    std::vector<std::string> texts;
    for (const auto& message : outcome.messages)
        texts.push_back(message.text);
    return texts;
}

class CUnlockAttemptsTest : public ::testing::Test {
protected:
    CUnlockAttempts Make(int savedCount) {
        return CUnlockAttempts(savedCount, [this](int count) { m_saved.push_back(count); });
    }
    std::vector<int> m_saved;
};

TEST_F(CUnlockAttemptsTest, WrongPasswordsCountDownAndWarnAtFive) {
    CUnlockAttempts attempts = Make(0);
    EXPECT_FALSE(attempts.LabelVisible());
    for (int count = 1; count <= 9; ++count) {
        SCOPED_TRACE(count);
        // The two passwords differ only in case, so the comparison is case-sensitive and every try
        // fails.
        const CUnlockAttempts::Outcome outcome = attempts.Submit("Secret", "secret");
        EXPECT_FALSE(outcome.accepted);
        EXPECT_FALSE(outcome.lockedOut);
        // The label counts down from a limit of ten: after 3 failures it reads "7 Attempts Left.".
        EXPECT_EQ(outcome.label, std::to_string(10 - count) + " Attempts Left.");
        // The label shows from the fifth failure on, but the extra warning comes only at exactly
        // five.
        EXPECT_EQ(outcome.labelVisible, count >= 5);
        std::vector<std::string> expected = {"The password you entered is incorrect."};
        if (count == 5)
            expected.push_back("Only 5 attempts left...!!!");
        EXPECT_EQ(Texts(outcome), expected);
    }
    // Each failure saves the new count at once.
    EXPECT_EQ(m_saved, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(CUnlockAttemptsTest, TenthFailureLocksOutAndResetsTheCount) {
    // Starting from 9 saved failures, one more failure reaches the limit.
    CUnlockAttempts attempts = Make(9);
    const CUnlockAttempts::Outcome outcome = attempts.Submit("wrong", "secret");
    EXPECT_TRUE(outcome.lockedOut);
    EXPECT_FALSE(outcome.accepted);
    ASSERT_EQ(outcome.messages.size(), 1u);
    EXPECT_EQ(outcome.messages[0].text, "Since you have entered an incorrect password 10 times.\n"
                                        "Quit Cofferly: Teams Edition, and try to login again.\n");
    EXPECT_EQ(outcome.messages[0].caption, "User Locked");
    EXPECT_EQ(outcome.label, "You have reached Attempt Limit.");
    EXPECT_EQ(attempts.GetCount(), 0);
    // The tenth failure is saved before the reset, so a crash in between still locks out.
    EXPECT_EQ(m_saved, (std::vector<int>{10, 0}));
}

TEST_F(CUnlockAttemptsTest, RightPasswordResetsTheCountAndOpeningShowsWhatIsLeft) {
    CUnlockAttempts attempts = Make(7);
    EXPECT_TRUE(attempts.LabelVisible());
    EXPECT_EQ(attempts.OpeningLabel(), "3 Attempts Left.");
    EXPECT_TRUE(attempts.Submit("secret", "secret").accepted);
    EXPECT_EQ(attempts.GetCount(), 0);
    EXPECT_EQ(m_saved, (std::vector<int>{0}));
    // With four saved failures the label stays hidden and the opening label is empty; with seven
    // it shows three left.
    EXPECT_EQ(Make(4).OpeningLabel(), "");
    // A negative saved count reads as 0.
    EXPECT_EQ(Make(-3).GetCount(), 0);
}

// Sets up a user folder containing loose files, a Files, Icons, Browser and Other folder, a folder
// outside it, and links that point outside.
TEST(CUnlockAttemptsFilesTest, RemovesFilesOfTheFolderAndItsCachesButNothingElse) {
    const fs::path root =
        fs::temp_directory_path() / ("cofferly-unlock-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path user = root / "USER1";
    const fs::path outside = root / "outside";
    for (const fs::path& dir :
         {user / "Files", user / "Icons", user / "Other", user / "Browser" / "Default", outside})
        fs::create_directories(dir);
    for (const fs::path& file : {user / "cache.dat", user / "Files" / "a.cfa",
                                 user / "Icons" / "1.png", user / "Browser" / "Default" / "Cookies",
                                 user / "Other" / "keep.txt", outside / "keep.txt"})
        std::ofstream(file) << "x";
    fs::create_symlink(outside / "keep.txt", user / "link-to-file");
    fs::create_directory_symlink(outside, user / "Files" / "link-to-folder");

    // Loose top-level files and the contents of Files and Icons are removed, but those two folders
    // stay. Browser goes entirely, while Other and the link targets are kept.
    EXPECT_EQ(CUnlockAttempts::RemoveLocalFiles(user), 0);
    EXPECT_FALSE(fs::exists(user / "cache.dat"));
    EXPECT_FALSE(fs::exists(user / "Files" / "a.cfa"));
    EXPECT_FALSE(fs::exists(user / "Icons" / "1.png"));
    // A plain exists check would follow the link to its target, which still exists, so
    // symlink_status is needed to check the link itself.
    EXPECT_FALSE(fs::exists(fs::symlink_status(user / "link-to-file")));
    EXPECT_TRUE(fs::is_directory(user / "Files"));
    EXPECT_TRUE(fs::is_directory(user / "Icons"));
    EXPECT_FALSE(fs::exists(user / "Browser"));
    EXPECT_TRUE(fs::exists(user / "Other" / "keep.txt"));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));

    // A "Files" or "Browser" that is a link to a folder elsewhere is not emptied.
    fs::remove_all(user / "Files");
    fs::create_directory_symlink(outside, user / "Files");
    fs::create_directory_symlink(outside, user / "Browser");
    EXPECT_EQ(CUnlockAttempts::RemoveLocalFiles(user), 0);
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    // A missing folder or an empty path also returns 0.
    EXPECT_EQ(CUnlockAttempts::RemoveLocalFiles(root / "missing"), 0);
    EXPECT_EQ(CUnlockAttempts::RemoveLocalFiles({}), 0);
    fs::remove_all(root);
}

} // namespace
} // namespace cofferly
