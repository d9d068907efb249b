/*
 * Tests CRunAtStartup, which writes, detects and removes an autostart desktop entry naming a
 * program path. Each test works in a fresh temporary config directory, and Entry() is the entry
 * file in its autostart folder, which does not exist at first. IsSet is true only when the main
 * group's Exec value, read back with ProgramOfExecValue, names this exact program. ExecValueFor
 * and ProgramOfExecValue must be a round trip for awkward paths. Bad program paths, an empty entry
 * path, or a file or folder in the way make Set fail without writing anything.
 */
#include "core/prefs/CRunAtStartup.h"

#include "core/platform/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

namespace cofferly {
namespace {

// Reads the file as raw bytes so that line endings and every byte can be checked.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

// Replaces the whole file in binary mode, so "\r\n" and other bytes reach the disk exactly as
// given.
void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

class CRunAtStartupTest : public ::testing::Test {
protected:
    // The autostart folder lies inside the temporary config directory; Set must create it when it
    // is missing.
    std::filesystem::path Entry() const {
        return m_config.Path() / "autostart" / "cofferly.desktop";
    }

    testing::ScopedTempDir m_config;
};

TEST_F(CRunAtStartupTest, SetIsSeenClearIsNot) {
    // The autostart folder has not been created yet, so this Set also checks that Set creates it.
    const CRunAtStartup run(Entry(), "/opt/cofferly/bin/cofferly");
    EXPECT_FALSE(run.IsSet());
    ASSERT_TRUE(run.Set());
    EXPECT_TRUE(run.IsSet());
    const std::string entry = ReadFile(Entry());
    EXPECT_NE(entry.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(entry.find("Type=Application\n"), std::string::npos);
    // The program is written in double quotes after "Exec=".
    EXPECT_NE(entry.find("Exec=\"/opt/cofferly/bin/cofferly\"\n"), std::string::npos);
    EXPECT_TRUE(run.Clear());
    EXPECT_FALSE(run.IsSet());
    EXPECT_FALSE(std::filesystem::exists(Entry()));
    // Clearing when the file is already gone still succeeds.
    EXPECT_TRUE(run.Clear()); // nothing left to remove
}

TEST_F(CRunAtStartupTest, AnotherProgramsEntryCountsAsNotSetAndIsOverwritten) {
    const CRunAtStartup other(Entry(), "/usr/bin/cofferly-old");
    // The other program's entry fills the same file, so the second program starts out as not set.
    ASSERT_TRUE(other.Set());
    const CRunAtStartup run(Entry(), "/usr/bin/cofferly");
    EXPECT_FALSE(run.IsSet());
    ASSERT_TRUE(run.Set());
    EXPECT_TRUE(run.IsSet());
    // Set replaces the file, and the first program's entry no longer counts.
    EXPECT_FALSE(other.IsSet());
}

// The paths carry spaces, a percent sign, double quotes, shell characters, a backslash and bytes
// above 127, all of which must survive quoting and escaping.
TEST_F(CRunAtStartupTest, OddPathsSurviveTheRoundTrip) {
    for (const std::string path :
         {"/home/a b/Cofferly Teams/cofferly", "/tmp/100%/run", "/x/\"quoted\"/y", "/x/$HOME/`id`",
          "/x/back\\slash", "/x/caf\xC3\xA9/cofferly"}) {
        SCOPED_TRACE(path);
        const CRunAtStartup run(Entry(), path);
        ASSERT_TRUE(run.Set());
        EXPECT_TRUE(run.IsSet());
        EXPECT_EQ(CRunAtStartup::ProgramOfExecValue(CRunAtStartup::ExecValueFor(path)), path);
        // A path that only shares a prefix is another program.
        EXPECT_FALSE(CRunAtStartup(Entry(), path + "2").IsSet());
    }
}

TEST_F(CRunAtStartupTest, ExecValuesAreReadAsTheDesktopEntryRulesSay) {
    struct Case {
        std::string value;
        std::optional<std::string> program;
    };
    // The program is the first word of the value; field codes such as %U and later arguments are
    // dropped, and "%%" gives "%". Example: the value "\"/a\\sb\sc\"" first loses its string
    // escapes ("\\" gives "\" and "\s" gives a space), leaving "/a\sb c" in quotes; the quoting
    // then turns "\s" into "s", giving "/asb c".
    const Case cases[] = {
        {"/usr/bin/cofferly", "/usr/bin/cofferly"},
        {"/usr/bin/cofferly %U", "/usr/bin/cofferly"},
        {"\"/usr/bin/cofferly\" --minimised", "/usr/bin/cofferly"},
        {"/usr/bin/100%%", "/usr/bin/100%"},
        {"\"/a\\\\sb\\sc\"", "/asb c"},        // string escapes first, then the quoting
        {"\"/usr/bin/cofferly", std::nullopt}, // unterminated quote
        {"\"/usr/bin/x\"y", std::nullopt},     // text glued to the quote
        {"", std::nullopt},
        {"\"\"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(CRunAtStartup::ProgramOfExecValue(c.value), c.program);
    }
}

TEST_F(CRunAtStartupTest, EntriesWrittenByHandAreRead) {
    std::filesystem::create_directories(Entry().parent_path());
    const CRunAtStartup run(Entry(), "/usr/bin/cofferly");
    // Comment lines, other keys and spaces around "=" are allowed.
    WriteFile(Entry(), "# autostart\n[Desktop Entry]\nName=Cofferly\nExec = /usr/bin/cofferly\n");
    EXPECT_TRUE(run.IsSet());
    // Only the main group's Exec counts.
    WriteFile(Entry(), "[Desktop Entry]\nName=C\n[Desktop Action x]\nExec=/usr/bin/cofferly\n");
    EXPECT_FALSE(run.IsSet());
    // A line ending of "\r\n" still counts as a match.
    WriteFile(Entry(), "[Desktop Entry]\nExec=/usr/bin/cofferly\r\n");
    EXPECT_TRUE(run.IsSet());
    WriteFile(Entry(), "");
    EXPECT_FALSE(run.IsSet());
    // A single 100 KiB line with no entry group counts as not set.
    WriteFile(Entry(), std::string(100 * 1024, 'x'));
    EXPECT_FALSE(run.IsSet());
    std::filesystem::remove(Entry());
    // With a directory in place of the file, all three calls fail.
    std::filesystem::create_directory(Entry());
    EXPECT_FALSE(run.IsSet());
    EXPECT_FALSE(run.Set()); // a directory in the way: nothing written
    EXPECT_FALSE(run.Clear());
}

TEST_F(CRunAtStartupTest, UnusableProgramsOrPlacesWriteNothing) {
    // An empty path, or a path with a newline or a tab, is refused, and no file is left behind.
    for (const char* path : {"", "/usr/bin/a\nb", "/usr/bin/a\tb"}) {
        const CRunAtStartup run(Entry(), path);
        EXPECT_FALSE(run.Set());
        EXPECT_FALSE(run.IsSet());
    }
    EXPECT_FALSE(std::filesystem::exists(Entry()));

    // An empty entry path cannot be set, found or cleared.
    const CRunAtStartup nowhere({}, "/usr/bin/cofferly");
    EXPECT_FALSE(nowhere.Set());
    EXPECT_FALSE(nowhere.IsSet());
    EXPECT_FALSE(nowhere.Clear());

    // A file where the autostart folder should be.
    WriteFile(m_config.Path() / "autostart", "x");
    // The file named autostart blocks creating the folder, so Set fails.
    EXPECT_FALSE(CRunAtStartup(Entry(), "/usr/bin/cofferly").Set());
}

TEST_F(CRunAtStartupTest, DefaultsFollowTheConfigHomeAndTheRunningProgram) {
    // ScopedEnv points XDG_CONFIG_HOME at the temporary directory, so the default entry file lands
    // where Entry() looks.
    const testing::ScopedEnv config("XDG_CONFIG_HOME", m_config.Path().c_str());
    EXPECT_EQ(CRunAtStartup::DefaultEntryFile(), Entry());
    const std::string program = CRunAtStartup::RunningProgramPath();
    EXPECT_TRUE(std::filesystem::path(program).is_absolute());
    EXPECT_TRUE(std::filesystem::exists(program));
    // The default constructor takes both defaults, so this Set writes the test binary's own path.
    const CRunAtStartup run;
    EXPECT_EQ(run.GetEntryFile(), Entry());
    EXPECT_EQ(run.GetProgramPath(), program);
    ASSERT_TRUE(run.Set());
    EXPECT_TRUE(run.IsSet());
}

} // namespace
} // namespace cofferly
