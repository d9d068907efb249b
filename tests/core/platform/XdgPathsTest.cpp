/*
 * Tests the XDG base-directory lookups and the private-folder helper. Config and data homes honour
 * their variables only when absolute and otherwise fall under HOME. The runtime directory is
 * accepted only when it is an existing private folder, and otherwise a per-user folder in /tmp is
 * used. The private-directory helper creates folders at mode 0700 or narrows them to it, and
 * refuses symlinks, files, missing parents and empty paths. ScopedEnv overrides one variable
 * within its scope (nullptr unsets it), and ScopedTempDir gives each test its own scratch tree.
 */
#include "core/platform/XdgPaths.h"

#include "core/platform/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace cofferly {
namespace {

using testing::ScopedEnv;
using testing::ScopedTempDir;

// lstat makes a symlink report its own mode, and the mask keeps the permission, setuid, setgid and
// sticky bits so the result compares directly with 0700.
mode_t ModeOf(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

TEST(XdgPathsTest, BaseDirectoriesFollowTheEnvironmentWhenAbsolute) {
    struct Case {
        const char* variable;
        // std::function lets both lookup functions share one loop body.
        std::function<std::filesystem::path()> lookup;
        const char* underHome;
    };
    const Case cases[] = {
        {"XDG_CONFIG_HOME", ConfigHome, ".config"},
        {"XDG_DATA_HOME", DataHome, ".local/share"},
    };
    ScopedEnv home("HOME", "/home/tester");
    for (const Case& c : cases) {
        {
            ScopedEnv variable(c.variable, "/custom/place");
            EXPECT_EQ(c.lookup(), "/custom/place") << c.variable;
        }
        {
            ScopedEnv variable(c.variable, "relative/place");
            // A relative value is ignored like an unset one, giving HOME plus the standard
            // subfolder.
            EXPECT_EQ(c.lookup(), std::filesystem::path("/home/tester") / c.underHome);
        }
        {
            ScopedEnv variable(c.variable, nullptr);
            EXPECT_EQ(c.lookup(), std::filesystem::path("/home/tester") / c.underHome);
        }
    }
}

TEST(XdgPathsTest, RuntimeDirIsTheUsersOwnPrivateFolderOrAFallbackInTmp) {
    ScopedTempDir temp;
    ASSERT_FALSE(temp.Path().empty());
    const auto own = temp.Path() / "own";
    ASSERT_EQ(mkdir(own.c_str(), 0700), 0);
    const auto shared = temp.Path() / "shared";
    ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
    // chmod sets 0755 exactly, since the umask may strip bits from the mode given to mkdir.
    ASSERT_EQ(chmod(shared.c_str(), 0755), 0);
    const std::filesystem::path fallback = "/tmp/cofferly-" + std::to_string(getuid());

    struct Case {
        const char* value;
        std::filesystem::path expected;
    };
    const std::string ownText = own.string();
    const std::string sharedText = shared.string();
    const std::string missingText = (temp.Path() / "missing").string();
    // Only the existing 0700 folder is accepted; the unset, relative, missing and group- or
    // world-readable values all give the fallback.
    const Case cases[] = {
        {ownText.c_str(), own},         {nullptr, fallback},
        {"relative/run", fallback},     {missingText.c_str(), fallback},
        {sharedText.c_str(), fallback},
    };
    for (const Case& c : cases) {
        ScopedEnv runtime("XDG_RUNTIME_DIR", c.value);
        EXPECT_EQ(RuntimeDir(), c.expected) << (c.value ? c.value : "(unset)");
    }
    // After the lookups the fallback must exist with mode 0700, and the missing runtime path must
    // not have been created.
    EXPECT_TRUE(std::filesystem::is_directory(fallback));
    EXPECT_EQ(ModeOf(fallback), 0700u);
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "missing"));
}

TEST(XdgPathsTest, PrivateDirectoryIsCreatedOrTightenedButNeverFollowed) {
    ScopedTempDir temp;
    ASSERT_FALSE(temp.Path().empty());

    const auto fresh = temp.Path() / "fresh";
    EXPECT_TRUE(EnsurePrivateDirectory(fresh));
    EXPECT_EQ(ModeOf(fresh), 0700u);

    const auto open = temp.Path() / "open";
    ASSERT_EQ(mkdir(open.c_str(), 0755), 0);
    ASSERT_EQ(chmod(open.c_str(), 0755), 0);
    EXPECT_TRUE(EnsurePrivateDirectory(open));
    EXPECT_EQ(ModeOf(open), 0700u);

    const auto link = temp.Path() / "link";
    // The link points at a directory that would otherwise be accepted, so the refusal shows that
    // links are not followed and their targets are not tightened.
    std::filesystem::create_directory_symlink(open, link);
    EXPECT_FALSE(EnsurePrivateDirectory(link));

    const auto file = temp.Path() / "file";
    std::ofstream(file) << "x";
    EXPECT_FALSE(EnsurePrivateDirectory(file));

    // A missing parent is not created.
    EXPECT_FALSE(EnsurePrivateDirectory(temp.Path() / "missing" / "child"));
    EXPECT_FALSE(EnsurePrivateDirectory({}));
}

} // namespace
} // namespace cofferly
