/*
 * Writes a cvx folder's exchange file and attachments into a zip archive beside the folder, using
 * minizip. ZipWriter owns one open archive and adds entries one at a time. The order is the folder
 * entry, the sorted attachments and then the exchange file. Any failed step makes PackExportFolder
 * delete the partial archive and return an empty path.
 */
#include "core/exchange/PackExportFolder.h"

#include "core/exchange/CExportFolder.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace cofferly {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCopyChunk = 64 * 1024;

class ZipWriter {
public:
    explicit ZipWriter(const fs::path& path)
        : m_zip(zipOpen64(path.c_str(), APPEND_STATUS_CREATE)) {}
    // Closes an archive that Close was not reached for, such as after a failed entry.
    ~ZipWriter() {
        if (m_zip != nullptr)
            zipClose(m_zip, nullptr);
    }
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    bool IsOpen() const { return m_zip != nullptr; }

    bool AddFolder(const std::string& name) {
        if (!Open(name, 0))
            return false;
        // A folder entry has no data, so it is closed right after it is opened.
        return zipCloseFileInZip(m_zip) == ZIP_OK;
    }

    bool AddFile(const std::string& name, const fs::path& source) {
        std::ifstream in(source, std::ios::binary);
        if (!in || !Open(name, Z_DEFAULT_COMPRESSION))
            return false;
        std::array<char, kCopyChunk> buffer{};
        bool ok = true;
        // Reads in 64 KiB pieces until the file ends or a write to the archive fails.
        while (ok && in) {
            in.read(buffer.data(), buffer.size());
            const auto got = static_cast<unsigned>(in.gcount());
            if (got > 0)
                ok = zipWriteInFileInZip(m_zip, buffer.data(), got) == ZIP_OK;
        }
        ok = ok && !in.bad();
        // The entry is closed even after a failed write, so the archive stays usable for the
        // destructor's close.
        return zipCloseFileInZip(m_zip) == ZIP_OK && ok;
    }

    bool Close() {
        const int result = zipClose(m_zip, nullptr);
        // Cleared so the destructor does not close the archive a second time.
        m_zip = nullptr;
        return result == ZIP_OK;
    }

private:
    bool Open(const std::string& name, int level) {
        zip_fileinfo info{};
        // Level 0 selects method 0 (stored) for folder entries; other levels deflate. The final 1
        // asks for ZIP64 headers.
        return zipOpenNewFileInZip64(m_zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                     level == 0 ? 0 : Z_DEFLATED, level, 1) == ZIP_OK;
    }

    zipFile m_zip;
};

bool WriteArchive(const fs::path& zipPath, const CExportFolder& folder) {
    const fs::path exchangeFile = folder.GetExchangeFile();
    std::error_code error;
    if (!fs::is_regular_file(exchangeFile, error))
        return false;

    std::vector<fs::path> attachments;
    // Error codes keep iteration from throwing. A missing Files folder sets error, so no
    // attachments are collected and the archive is still written.
    for (fs::directory_iterator it(folder.GetFilesFolder(), error), end; !error && it != end;
         it.increment(error)) {
        if (!it->is_directory(error))
            attachments.push_back(it->path());
    }
    // Sorting gives the same entry order whatever order the directory lists its files in.
    std::sort(attachments.begin(), attachments.end());

    const std::string filesEntry = std::string(CExportFolder::kFilesFolder) + "/";
    ZipWriter zip(zipPath);
    if (!zip.IsOpen() || !zip.AddFolder(filesEntry))
        return false;
    for (const fs::path& file : attachments) {
        if (!zip.AddFile(filesEntry + file.filename().string(), file))
            return false;
    }
    return zip.AddFile(exchangeFile.filename().string(), exchangeFile) && zip.Close();
}

} // namespace

fs::path PackExportFolder(const fs::path& folderPath) {
    const CExportFolder folder(folderPath);
    fs::path zipPath = folder.GetFolder();
    zipPath += ".zip";
    std::error_code error;
    // An older archive is removed first, so a failed run leaves no archive at all.
    fs::remove(zipPath, error);
    if (WriteArchive(zipPath, folder))
        return zipPath;
    fs::remove(zipPath, error);
    return {};
}

} // namespace cofferly
