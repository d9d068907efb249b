/*
 * Tests PackExportFolder, which zips an export folder "X.cvx" into "X.cvx.zip" beside it and
 * returns that path. The archive holds a "Files/" folder entry first, then the files directly in
 * "Files" by name, then the exchange file "X.cvx" last. The exchange file named like the folder is
 * required: without it the result is an empty path and no archive. ReadEntries reads the archive
 * back through minizip so that entry order and contents can be compared exactly.
 */
#include "ExchangeEngineFakes.h"

#include "core/exchange/PackExportFolder.h"

#include <gtest/gtest.h>
#include <unzip.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace cofferly {
namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Every entry of the archive in stored order with its contents.
std::vector<std::pair<std::string, std::string>> ReadEntries(const fs::path& zip) {
    std::vector<std::pair<std::string, std::string>> entries;
    // An archive that cannot be opened gives an empty list, which makes the comparisons fail.
    unzFile file = unzOpen64(zip.c_str());
    if (file == nullptr)
        return entries;
    for (int at = unzGoToFirstFile(file); at == UNZ_OK; at = unzGoToNextFile(file)) {
        char name[512] = {};
        unz_file_info64 info{};
        // Reading stops at the first entry whose header or data cannot be opened, so a damaged
        // archive yields a shorter list.
        if (unzGetCurrentFileInfo64(file, &info, name, sizeof name, nullptr, 0, nullptr, 0) !=
                UNZ_OK ||
            unzOpenCurrentFile(file) != UNZ_OK)
            break;
        // The buffer is sized from the header's uncompressed size. It is then cut to what was
        // actually read, and to nothing if the read failed.
        std::string contents(info.uncompressed_size, '\0');
        const int got =
            unzReadCurrentFile(file, contents.data(), static_cast<unsigned>(contents.size()));
        unzCloseCurrentFile(file);
        contents.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
        entries.emplace_back(name, contents);
    }
    unzClose(file);
    return entries;
}

class PackExportFolderTest : public ::testing::Test {
protected:
    void SetUp() override { m_dir = engine_test::MakeTempDir("zip"); }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

TEST_F(PackExportFolderTest, FolderEntryThenAttachmentsThenExchangeFileLast) {
    const fs::path folder = m_dir / "Team.cvx";
    fs::create_directories(folder / "Files" / "nested");
    WriteFile(folder / "Team.cvx", "Cofferly cvx File -v4.0\r\nF\r\n");
    // 4096 * 3 bytes, a size that spans several 4096-byte stretches.
    WriteFile(folder / "Files" / "00000000000000B2.cfa", std::string(4096 * 3, '\x7F'));
    // The explicit length keeps the embedded zero bytes, which a plain literal would cut at the
    // first one.
    WriteFile(folder / "Files" / "00000000000000A1.cfa", std::string("\0\1\2\3\4\5\6\7", 8));
    // The "nested" folder above and this non-".cfa" file show that any file directly in "Files" is
    // packed but subfolders are not. A stale "Team.cvx.zip" is written next, so overwriting is
    // checked too.
    WriteFile(folder / "Files" / "note.txt", "any extension");
    WriteFile(m_dir / "Team.cvx.zip", "stale archive");

    // The trailing separator must not change the archive name, which is still taken from
    // "Team.cvx".
    const fs::path zip = PackExportFolder(folder / "");
    EXPECT_EQ(zip, m_dir / "Team.cvx.zip");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Files/", ""},
        {"Files/00000000000000A1.cfa", std::string("\0\1\2\3\4\5\6\7", 8)},
        {"Files/00000000000000B2.cfa", std::string(4096 * 3, '\x7F')},
        {"Files/note.txt", "any extension"},
        {"Team.cvx", "Cofferly cvx File -v4.0\r\nF\r\n"},
    };
    EXPECT_EQ(ReadEntries(zip), expected);
}

TEST_F(PackExportFolderTest, FolderWithoutExchangeFileGivesNoArchive) {
    const fs::path folder = m_dir / "Empty.cvx";
    fs::create_directories(folder / "Files");
    // With only "Files" and no exchange file, nothing is packed and no stale zip appears.
    EXPECT_TRUE(PackExportFolder(folder).empty());
    EXPECT_FALSE(fs::exists(m_dir / "Empty.cvx.zip"));

    WriteFile(folder / "Empty.cvx", "x");
    // Without a "Files" folder, the archive still starts with the "Files/" entry.
    fs::remove_all(folder / "Files");
    const auto entries = ReadEntries(PackExportFolder(folder));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, "Files/");
    EXPECT_EQ(entries[1].first, "Empty.cvx");
}

} // namespace
} // namespace cofferly
