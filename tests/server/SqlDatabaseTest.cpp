/*
 * Checks the file modes CSqlDatabase gives the vault. New folders must get 0700, and the database
 * with its -wal and -shm files 0600. An existing file must keep its mode, and a folder that cannot
 * be created must be reported in the error text. The fixture forces umask 022 around each test and
 * restores the saved mask afterwards. That way the modes checked come from CSqlDatabase, not from
 * whatever mask the test runner had.
 */
#include "server/CSqlDatabase.h"

#include "ServerTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace cofferly {
namespace {

using cofferly::testing::TempDir;

// Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
// bits; if stat fails, the expectation records it and the zero-filled status gives 0.
mode_t Mode(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// The common umask would leave new files readable by every user.
class SqlDatabaseTest : public ::testing::Test {
protected:
    // umask returns the previous mask, which is kept so that TearDown can put it back for later
    // tests.
    void SetUp() override { m_savedMask = umask(022); }
    void TearDown() override { umask(m_savedMask); }

    TempDir m_dir;
    mode_t m_savedMask = 0;
};

TEST_F(SqlDatabaseTest, CreatesTheVaultItsJournalAndItsFoldersForTheOwnerOnly) {
    const auto folder = m_dir.Path() / "data" / "vaults";
    const auto file = folder / "vault.sqlite";
    CSqlDatabase database;
    std::string error;
    ASSERT_TRUE(database.Open(file.string(), error)) << error;
    // The insert is what brings the -wal and -shm files into being, and the mode loop below stats
    // them.
    ASSERT_TRUE(database.Execute("CREATE TABLE t(x); INSERT INTO t VALUES (1)"));

    EXPECT_EQ(Mode(m_dir.Path() / "data"), 0700u);
    EXPECT_EQ(Mode(folder), 0700u);
    // The empty suffix checks the vault file itself.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        SCOPED_TRACE(suffix);
        EXPECT_EQ(Mode(file.string() + suffix), 0600u);
    }
}

TEST_F(SqlDatabaseTest, KeepsTheModeOfAnExistingVaultAndItsFolder) {
    const auto file = m_dir.Path() / "vault.sqlite";
    {
        CSqlDatabase database;
        std::string error;
        ASSERT_TRUE(database.Open(file.string(), error)) << error;
        ASSERT_TRUE(database.Execute("CREATE TABLE t(x)"));
    }
    // The mode is set to 0640 by hand; reopening must keep it rather than tighten it back to 0600.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    const mode_t folderMode = Mode(m_dir.Path());
    CSqlDatabase database;
    std::string error;
    ASSERT_TRUE(database.Open(file.string(), error)) << error;
    EXPECT_TRUE(database.Execute("INSERT INTO t VALUES (1)"));
    EXPECT_EQ(Mode(file), 0640u);
    EXPECT_EQ(Mode(m_dir.Path()), folderMode);
}

TEST_F(SqlDatabaseTest, ReportsAFolderThatCannotBeCreated) {
    const auto blocker = m_dir.Path() / "file";
    {
        CSqlDatabase database;
        std::string error;
        // This first open leaves a regular file at blocker, so the later path asks for a folder
        // beneath a file, which cannot be created.
        ASSERT_TRUE(database.Open(blocker.string(), error)) << error;
    }
    CSqlDatabase database;
    std::string error;
    EXPECT_FALSE(database.Open((blocker / "sub" / "vault.sqlite").string(), error));
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace cofferly
