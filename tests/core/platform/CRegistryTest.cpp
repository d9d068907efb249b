/*
 * Tests CRegistry, a registry-style store of keys and values kept in one INI-like text file. Each
 * key is a bracketed section named by a backslash path, and each value is a name=type:data line,
 * with str: data percent-escaped and hex: data for binary values. The tests create keys with
 * Create and reopen them with Open through separate objects, all under a fresh temporary folder.
 * They then read values back or inspect the raw file. They pin down case-insensitive names,
 * separation of value types, buffer-size rules for binary reads, rejection of damaged files,
 * atomic private writes with a size limit, and concurrent writers.
 */
#include "core/platform/CRegistry.h"

#include "core/platform/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace cofferly {
namespace {

using testing::ScopedEnv;
using testing::ScopedTempDir;

// The key path is kept in stored form with a trailing backslash, which lookups ignore.
const std::string kSignInKey = "software\\brindlecot\\Cofferly Teams Edition\\";

// Builds a string holding each byte value from 0 to 255 once, used to check that NULs, control
// bytes and high bytes survive storage unchanged.
std::string AllBytes() {
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte) {
        bytes += static_cast<char>(byte);
    }
    return bytes;
}

class CRegistryTest : public ::testing::Test {
protected:
    // Writes raw text as the whole store file, creating its folders first, so tests can supply
    // hand-made or damaged content byte for byte.
    void WriteStoreText(const std::string& text) {
        std::filesystem::create_directories(m_store.parent_path());
        std::ofstream(m_store, std::ios::binary) << text;
    }
    // Reads the store back byte for byte so that tests can inspect its exact layout.
    std::string StoreText() const {
        std::ifstream stream(m_store, std::ios::binary);
        return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    }

    ScopedTempDir m_temp;
    // This member is declared after m_temp, so m_temp is built first and its path is ready when
    // this is initialised.
    std::filesystem::path m_store = m_temp.Path() / "config" / "cofferly" / "registry.ini";
};

TEST_F(CRegistryTest, MissingKeyCannotBeOpenedAndEveryOperationFails) {
    // With no store file, Open fails, and every value call then fails without changing its output
    // argument or creating the file.
    CRegistry key(m_store, kSignInKey);
    EXPECT_FALSE(key.Open());
    std::string text = "unchanged";
    EXPECT_FALSE(key.ReadString("Username", text));
    EXPECT_EQ(text, "unchanged");
    EXPECT_FALSE(key.WriteString("Username", "someone"));
    EXPECT_FALSE(key.DeleteValue("Username"));
    EXPECT_FALSE(std::filesystem::exists(m_store));

    // Create both makes the key and leaves this object open on it.
    ASSERT_TRUE(key.Create());
    EXPECT_TRUE(key.IsOpen());
    EXPECT_TRUE(CRegistry(m_store, kSignInKey).Open()); // an empty key persists
    EXPECT_FALSE(CRegistry(m_store, "software\\other").Open());
    EXPECT_TRUE(key.Close());
    // After Close, reads fail again until the key is opened once more.
    EXPECT_FALSE(key.ReadString("Username", text));
}

TEST_F(CRegistryTest, ValuesRoundTripThroughTheFile) {
    // These names and values stress the format: an empty name, spaces at both ends, the characters
    // '=', '[', ']', ';', '#' and '%', line breaks, a high byte and all 256 bytes. The writer must
    // escape all of them so the file still parses.
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"Host Name", "vault.example.com"},
        {"PortNumber", "3306"},
        {"", "default value"},
        {" edge spaces ", " leading and trailing "},
        {"=odd[name];#%", "a=b;c#d[e]%41"},
        {"Caf\xE9", "line\nbreak\r\nand tab\t"},
        {"Everything", AllBytes()},
        {"Empty", ""},
    };
    {
        // The writer goes out of scope before the values are read, so they must come back from the
        // file.
        CRegistry key(m_store, kSignInKey);
        ASSERT_TRUE(key.Create());
        for (const auto& [name, text] : strings) {
            ASSERT_TRUE(key.WriteString(name, text)) << name;
        }
        const std::string bytes = AllBytes();
        ASSERT_TRUE(key.WriteBinary(
            "Master Password", reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
        // A null pointer with zero length is a valid, empty binary value.
        ASSERT_TRUE(key.WriteBinary("No Bytes", nullptr, 0));
    }
    // The key is written as a bracketed header on a line of its own, using the path exactly as
    // given to the constructor, trailing backslash included.
    EXPECT_NE(StoreText().find("\n[" + kSignInKey + "]\n"), std::string::npos);

    CRegistry key(m_store, kSignInKey);
    ASSERT_TRUE(key.Open());
    for (const auto& [name, expected] : strings) {
        std::string text;
        EXPECT_TRUE(key.ReadString(name, text)) << name;
        EXPECT_EQ(text, expected) << name;
    }
    std::string bytes;
    EXPECT_TRUE(key.ReadBinary("Master Password", bytes));
    EXPECT_EQ(bytes, AllBytes());
    EXPECT_TRUE(key.ReadBinary("No Bytes", bytes));
    EXPECT_EQ(bytes, "");
}

TEST_F(CRegistryTest, NamesMatchWithoutCaseAndTrailingBackslash) {
    // This path differs from kSignInKey in letter case and lacks the trailing backslash, yet names
    // the same key.
    CRegistry writer(m_store, "Software\\Brindlecot\\Cofferly Teams Edition");
    ASSERT_TRUE(writer.Create());
    ASSERT_TRUE(writer.WriteString("Host Name", "first"));

    CRegistry reader(m_store, kSignInKey);
    ASSERT_TRUE(reader.Open());
    std::string text;
    EXPECT_TRUE(reader.ReadString("HOST NAME", text));
    EXPECT_EQ(text, "first");
    // Writing under a differently cased name replaces the existing value instead of adding a
    // second one, and that lower-case spelling never reaches the file.
    ASSERT_TRUE(reader.WriteString("host name", "second"));
    EXPECT_TRUE(writer.ReadString("Host Name", text));
    EXPECT_EQ(text, "second");
    EXPECT_EQ(StoreText().find("host name"), std::string::npos) << "no second entry";

    // Keys on the way to a stored key exist as well; a mere prefix of a name does not.
    EXPECT_TRUE(CRegistry(m_store, "SOFTWARE\\brindlecot").Open());
    EXPECT_FALSE(CRegistry(m_store, "software\\brindle").Open());
    // A child of a stored key does not exist unless it was created itself.
    EXPECT_FALSE(CRegistry(m_store, "software\\brindlecot\\Cofferly Teams Edition\\x").Open());
}

TEST_F(CRegistryTest, TypesAreKeptApartAndBinaryReadsRespectTheBuffer) {
    CRegistry key(m_store, kSignInKey);
    ASSERT_TRUE(key.Create());
    const unsigned char secret[] = {0x01, 0x00, 0xFF, 0x7F, 0x80};
    ASSERT_TRUE(key.WriteBinary("Master Password", secret, sizeof secret));
    ASSERT_TRUE(key.WriteString("Username", "someone"));

    std::string text = "unchanged";
    // A value's type is checked when it is read, so a binary value cannot be read as a string and
    // the output is left as it was.
    EXPECT_FALSE(key.ReadString("Master Password", text));
    EXPECT_EQ(text, "unchanged");
    std::string bytes;
    EXPECT_FALSE(key.ReadBinary("Username", bytes));

    std::size_t size = 0;
    // A null buffer asks only for the size, which is set to 5, the length of secret.
    EXPECT_TRUE(key.ReadBinary("Master Password", nullptr, size));
    EXPECT_EQ(size, sizeof secret);

    unsigned char small[4] = {9, 9, 9, 9};
    size = sizeof small;
    // A 4-byte buffer for 5 stored bytes makes the read fail, report the needed 5 in size and
    // leave the buffer untouched.
    EXPECT_FALSE(key.ReadBinary("Master Password", small, size));
    EXPECT_EQ(size, sizeof secret);
    EXPECT_EQ(small[0], 9);

    unsigned char buffer[4096] = {};
    size = sizeof buffer;
    // On success, size goes down from 4096 to the 5 bytes actually stored.
    EXPECT_TRUE(key.ReadBinary("Master Password", buffer, size));
    ASSERT_EQ(size, sizeof secret);
    EXPECT_TRUE(std::equal(secret, secret + sizeof secret, buffer));

    // Writing a string under the name of a binary value replaces it and changes its type.
    ASSERT_TRUE(key.WriteString("Master Password", "now text"));
    EXPECT_TRUE(key.ReadString("Master Password", text));
    EXPECT_EQ(text, "now text");
}

TEST_F(CRegistryTest, DeleteRemovesOnlyThatValue) {
    CRegistry signIn(m_store, kSignInKey);
    CRegistry run(m_store, "Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    ASSERT_TRUE(signIn.Create());
    ASSERT_TRUE(run.Create());
    ASSERT_TRUE(signIn.WriteString("Username", "someone"));
    ASSERT_TRUE(signIn.WriteString("Master Password", "x"));
    ASSERT_TRUE(run.WriteString("Master Password", "elsewhere"));

    // Delete matches the name without regard to case, and a second delete fails because the value
    // is already gone.
    EXPECT_TRUE(signIn.DeleteValue("master password"));
    EXPECT_FALSE(signIn.DeleteValue("Master Password"));
    std::string text;
    EXPECT_FALSE(signIn.ReadString("Master Password", text));
    EXPECT_TRUE(signIn.ReadString("Username", text));
    // A value with the same name in another key is left untouched.
    EXPECT_TRUE(run.ReadString("Master Password", text));
    EXPECT_EQ(text, "elsewhere");
}

TEST_F(CRegistryTest, HandEditedFileIsRead) {
    // The text uses CRLF line ends, comment lines starting with ';' or '#', a blank line, spaces
    // around the header and around '=', mixed-case hex digits and a %20 escape, and the parser
    // must accept all of them.
    WriteStoreText("; comment\r\n# another\r\n\r\n  [ Software\\Brindlecot ]  \r\n"
                   "  Username  =  str:some%20one  \r\nKey=hex:0AfF\r\n");
    CRegistry key(m_store, "software\\brindlecot");
    ASSERT_TRUE(key.Open());
    std::string text;
    EXPECT_TRUE(key.ReadString("Username", text));
    EXPECT_EQ(text, "some one");
    EXPECT_TRUE(key.ReadBinary("Key", text));
    EXPECT_EQ(text, "\x0A\xFF");
}

TEST_F(CRegistryTest, DamagedFileReadsAsEmptyAndIsReplacedOnCreate) {
    // Each entry damages the file in one way: binary junk, a value before any header, an unclosed
    // header, a line without '=', an unknown type, an odd count of hex digits or non-hex digits, a
    // bad or cut-off escape, and an over-long value.
    const std::string damaged[] = {
        std::string("\0\x01\x02garbage\xFF", 12),
        "Username=str:outside any key\n",
        "[unterminated\nUsername=str:x\n",
        "[Key]\nline without equals\n",
        "[Key]\nUsername=unknown:x\n",
        "[Key]\nSecret=hex:abc\n",
        "[Key]\nSecret=hex:zz\n",
        "[Key]\nUsername=str:bad%escape\n",
        "[Key]\nUsername=str:cut%4\n",
        "[Key]\nUsername=str:" + std::string(1024 * 1024, 'x') + "\n",
    };
    for (const std::string& text : damaged) {
        WriteStoreText(text);
        CRegistry key(m_store, "Key");
        // A damaged file makes the whole store count as empty, so Open fails even for a key the
        // file seems to name.
        EXPECT_FALSE(key.Open()) << text.substr(0, 40);
        // Create then succeeds by replacing the damaged content, and a fresh object can open the
        // key and read the new value.
        ASSERT_TRUE(key.Create());
        EXPECT_TRUE(key.WriteString("Username", "fresh"));
        std::string read;
        EXPECT_TRUE(CRegistry(m_store, "Key").Open());
        EXPECT_TRUE(key.ReadString("Username", read));
        EXPECT_EQ(read, "fresh");
    }
}

TEST_F(CRegistryTest, WritesAreAtomicAndPrivate) {
    CRegistry key(m_store, kSignInKey);
    ASSERT_TRUE(key.Create());
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(key.WriteString("Counter", std::to_string(i)));
    }
    // After five writes only registry.ini is left in the folder, so replacing the file leaves no
    // temporary or backup files behind.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(m_store.parent_path())) {
        files.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(files, std::vector<std::string>{"registry.ini"});
    struct stat status {};
    ASSERT_EQ(stat(m_store.c_str(), &status), 0);
    // The store has mode 0600, so only its owner can read or write it.
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // A store that would outgrow the size limit is refused and the old one kept.
    EXPECT_FALSE(key.WriteString("Huge", std::string(1024 * 1024, 'x')));
    std::string text;
    // The refused write kept the value "4" from the loop's last pass.
    EXPECT_TRUE(key.ReadString("Counter", text));
    EXPECT_EQ(text, "4");
}

TEST_F(CRegistryTest, UnwritableStoreFailsCleanly) {
    const auto blocker = m_temp.Path() / "blocker";
    // A regular file stands where the store's folder should be, so the folder cannot be created.
    std::ofstream(blocker) << "a file where a directory should be";
    CRegistry key(blocker / "registry.ini", kSignInKey);
    EXPECT_FALSE(key.Create());
    EXPECT_FALSE(key.IsOpen());
    EXPECT_FALSE(key.WriteString("Username", "someone"));

    // An empty store path also makes Create fail.
    CRegistry noStore(std::filesystem::path(), kSignInKey);
    EXPECT_FALSE(noStore.Create());
}

TEST_F(CRegistryTest, DefaultStoreLivesInTheConfigHome) {
    // With XDG_CONFIG_HOME set, the default store is cofferly/registry.ini below it, and ScopedEnv
    // restores the variable when the test ends.
    ScopedEnv config("XDG_CONFIG_HOME", m_temp.Path().c_str());
    EXPECT_EQ(CRegistry::DefaultStoreFile(), m_temp.Path() / "cofferly" / "registry.ini");
    CRegistry key(kSignInKey);
    ASSERT_TRUE(key.Create());
    EXPECT_TRUE(key.WriteString("Username", "someone"));
    EXPECT_TRUE(std::filesystem::exists(m_temp.Path() / "cofferly" / "registry.ini"));
}

TEST_F(CRegistryTest, ConcurrentWritersLoseNothing) {
    constexpr int kThreads = 4;
    constexpr int kValues = 10;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Four threads, each with its own object on the same file, write ten distinct names each.
        // A writer that read, changed and replaced the file without excluding the others would
        // lose names.
        threads.emplace_back([this, t] {
            CRegistry key(m_store, kSignInKey);
            if (!key.Create()) {
                return;
            }
            for (int i = 0; i < kValues; ++i) {
                key.WriteString("v" + std::to_string(t) + "_" + std::to_string(i), "x");
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // All 40 names must be present afterwards.
    CRegistry key(m_store, kSignInKey);
    ASSERT_TRUE(key.Open());
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kValues; ++i) {
            std::string text;
            EXPECT_TRUE(key.ReadString("v" + std::to_string(t) + "_" + std::to_string(i), text));
        }
    }
}

} // namespace
} // namespace cofferly
