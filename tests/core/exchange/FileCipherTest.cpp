/*
 * Tests FileCipher, which encrypts a plain file into a ".cfa" file under a key text and decrypts
 * it back. A per-test temporary folder holds the plain, encrypted and restored files. The tests
 * cover lengths padded up to whole 8-byte blocks, the per-block output of the static stream
 * Encrypt, and failure cases. Those are an empty key, a missing source, a truncated ".cfa" and a
 * missing destination folder, and in each the failed call must leave no output file behind.
 */
#include "core/exchange/FileCipher.h"

#include "core/exchange/CBlowfish.h"
#include "core/exchange/CvxValueCoding.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace cofferly {
namespace {

namespace fs = std::filesystem;

// Each test gets its own folder, named from the run's random seed and the test name. It is emptied
// before the test in case a crashed run left it behind, and removed afterwards.
class FileCipherTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("cofferly-filecipher-" +
                 std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    static void WriteFile(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string ReadFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    fs::path m_dir;
};

// Fixed, non-constant byte content, so the same sizes give the same bytes on every run and a
// misplaced block shows up in the comparison.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 131 + 7) % 251);
    }
    return bytes;
}

TEST_F(FileCipherTest, FileLengthsRoundUpPerChunkAndPaddingStays) {
    // Sizes around the 8-byte block and the 4096 mark: empty, below and at one block, not a
    // multiple of 8, and on both sides of 4096.
    const std::size_t sizes[] = {0, 1, 8, 20, 4095, 4096, 4097, 9000};
    for (const std::size_t size : sizes) {
        const std::string plain = Pattern(size);
        WriteFile(m_dir / "plain.bin", plain);
        const FileCipher cipher("Kx9", m_dir / "0A1B2C3D4E5F6071.cfa");
        ASSERT_TRUE(cipher.EncryptFrom(m_dir / "plain.bin")) << size;
        // Worked example: 20 bytes give (20 + 7) / 8 * 8 = 24, 4097 gives 4104, and 0 stays 0.
        const std::size_t rounded = (size + 7) / 8 * 8;
        EXPECT_EQ(fs::file_size(m_dir / "0A1B2C3D4E5F6071.cfa"), rounded) << size;

        ASSERT_TRUE(cipher.DecryptTo(m_dir / "restored.bin")) << size;
        std::string expected = plain;
        // Decryption does not remove the zero padding, so the restored file is the plain bytes
        // followed by zeros up to the rounded length.
        expected.resize(rounded, '\0');
        EXPECT_EQ(ReadFile(m_dir / "restored.bin"), expected) << size;
    }
}

TEST_F(FileCipherTest, EachBlockIsPlainEcbUnderTheKeyText) {
    // Published vector: key 0123456789ABCDEF, plaintext 1111111111111111 -> 61F9C3802281B096.
    const std::string keyText = HexUpperDecodePrefix("0123456789ABCDEF");
    std::istringstream plain(HexUpperDecodePrefix("11111111111111111111111111111111"));
    std::ostringstream encrypted;
    ASSERT_TRUE(FileCipher::Encrypt(plain, encrypted, CBlowfish(keyText)));
    // Two equal plain blocks give two equal cipher blocks, showing that no block depends on the
    // one before it.
    EXPECT_EQ(HexUpperEncode(encrypted.str()), "61F9C3802281B09661F9C3802281B096");
}

// With an empty key, neither direction creates its output file, even when the input exists.
TEST_F(FileCipherTest, EmptyKeyWritesNoFile) {
    WriteFile(m_dir / "plain.bin", "attachment");
    const FileCipher cipher("", m_dir / "x.cfa");
    EXPECT_FALSE(cipher.EncryptFrom(m_dir / "plain.bin"));
    EXPECT_FALSE(fs::exists(m_dir / "x.cfa"));
    WriteFile(m_dir / "x.cfa", std::string(16, 'c'));
    EXPECT_FALSE(cipher.DecryptTo(m_dir / "out.bin"));
    EXPECT_FALSE(fs::exists(m_dir / "out.bin"));
}

TEST_F(FileCipherTest, UnreadableOrDamagedFilesLeaveNothingBehind) {
    const FileCipher missing("Kx9", m_dir / "missing.cfa");
    EXPECT_FALSE(missing.EncryptFrom(m_dir / "no-such-plain.bin"));
    EXPECT_FALSE(fs::exists(m_dir / "missing.cfa"));
    EXPECT_FALSE(missing.DecryptTo(m_dir / "out.bin"));
    EXPECT_FALSE(fs::exists(m_dir / "out.bin"));

    // A ".cfa" file that is not whole blocks was cut short; its plain file is not written.
    for (const std::size_t size : {5u, 4100u}) {
        // 5 bytes is short of one block; 4100 is one full 4096-byte stretch plus 4. Decryption
        // must still fail without writing anything, even though the first 4096 bytes decode.
        WriteFile(m_dir / "cut.cfa", Pattern(size));
        const FileCipher cut("Kx9", m_dir / "cut.cfa");
        EXPECT_FALSE(cut.DecryptTo(m_dir / "out.bin")) << size;
        EXPECT_FALSE(fs::exists(m_dir / "out.bin")) << size;
    }

    WriteFile(m_dir / "plain.bin", "data");
    // Encrypting into a folder that does not exist fails rather than creating the folder.
    const FileCipher noFolder("Kx9", m_dir / "no-such-folder" / "x.cfa");
    EXPECT_FALSE(noFolder.EncryptFrom(m_dir / "plain.bin"));
}

} // namespace
} // namespace cofferly
