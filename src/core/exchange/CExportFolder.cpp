/*
 * Handles the attachment files of a cvx folder. On export, each record's attachment is downloaded
 * into a private temporary folder, encrypted into the folder's files folder, and the plain copy is
 * removed. On import, the reverse happens: a file beside the exchange file is decrypted and
 * uploaded. Paths are built from the folder given to the constructor.
 */
#include "core/exchange/CExportFolder.h"

#include "core/exchange/ExchangeLine.h"
#include "core/exchange/ExchangeUi.h"
#include "core/exchange/FileCipher.h"
#include "core/model/CRecord.h"
#include "core/model/CUID.h"
#include "core/platform/XdgPaths.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace cofferly {

namespace {

namespace fs = std::filesystem;

bool WriteWholeFile(const fs::path& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    return static_cast<bool>(out);
}

bool ReadWholeFile(const fs::path& path, std::string& contents) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reading to the end sets the fail and eof bits, so only the bad bit marks a read error.
    return !in.bad();
}

void RemoveQuietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

} // namespace

CExportFolder::CExportFolder(fs::path folder) : m_folder(std::move(folder)) {
    // A path with a trailing separator such as "/x/Vault.cvx/" has no filename, so its parent
    // "/x/Vault.cvx" is kept instead.
    if (!m_folder.has_filename())
        m_folder = m_folder.parent_path();
}

fs::path CExportFolder::DefaultTempFolder() {
    const fs::path runtime = RuntimeDir();
    // With no runtime folder the result is empty, which PrepareTempFolder refuses, so attachments
    // are then neither copied nor imported.
    return runtime.empty() ? fs::path() : runtime / "Cofferly";
}

bool CExportFolder::PrepareTempFolder(const fs::path& folder) {
    if (folder.empty())
        return false;
    std::error_code error;
    if (folder.has_parent_path())
        fs::create_directories(folder.parent_path(), error);
    return EnsurePrivateDirectory(folder);
}

fs::path CExportFolder::ExchangeFileOf(const fs::path& folder) {
    const fs::path whole = folder.has_filename() ? folder : folder.parent_path();
    // "/x/Vault.cvx" yields "/x/Vault.cvx/Vault.cvx", because the exchange file bears the folder's
    // own name.
    return whole / whole.filename();
}

std::string CExportFolder::TempFileName(const std::string& attachmentName, const std::string& id) {
    // Both kinds of separator are cut, so "C:\docs\a.pdf" and "docs/a.pdf" both give "a.pdf". A
    // name that would be empty, ".", or ".." falls back to the record id.
    const std::size_t slash = attachmentName.find_last_of("/\\");
    std::string name =
        slash == std::string::npos ? attachmentName : attachmentName.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        name = id + ".tmp";
    return name;
}

bool CExportFolder::CopyAttachments(const std::vector<const CRecord*>& records,
                                    IAttachmentStore& store, const fs::path& tempFolder) const {
    std::error_code error;
    fs::create_directories(GetFilesFolder(), error);
    if (error || !PrepareTempFolder(tempFolder))
        return false;
    for (const CRecord* record : records) {
        // Records without an attachment or key are skipped, and so is a record whose download
        // fails; neither makes the copy fail.
        if (record == nullptr || !record->HasAttachment() || record->GetAttachmentKey().empty())
            continue;
        std::string contents;
        if (!store.Download(*record, contents))
            continue;
        const std::string id = record->GetID().ToText();
        const fs::path temp = tempFolder / TempFileName(record->GetAttachmentName(), id);
        if (WriteWholeFile(temp, contents)) {
            FileCipher cipher(record->GetAttachmentKey(),
                              GetFilesFolder() / record->GetAttachmentFileName());
            cipher.EncryptFrom(temp);
        }
        // The plain copy is removed whether or not writing or encryption succeeded.
        RemoveQuietly(temp);
    }
    return true;
}

bool CExportFolder::AttachImported(CRecord& record, const ExchangeLine& line,
                                   const fs::path& exchangeFile, IAttachmentStore& store,
                                   const fs::path& tempFolder) {
    if (line.attachmentName.empty() || line.attachmentKey.empty())
        return false;
    // The id names a file beside the exchange file; anything but sixteen hexadecimal digits
    // could point elsewhere.
    bool validID = false;
    CUID::FromText(line.attachmentID, &validID);
    if (!validID)
        return false;
    const fs::path source =
        exchangeFile.parent_path() / kFilesFolder / (line.attachmentID + kAttachmentExtension);
    if (!PrepareTempFolder(tempFolder))
        return false;
    const fs::path temp = tempFolder / TempFileName(line.attachmentName, line.attachmentID);
    FileCipher cipher(line.attachmentKey, source);
    std::string contents;
    const bool read = cipher.DecryptTo(temp) && ReadWholeFile(temp, contents);
    RemoveQuietly(temp);
    if (!read)
        return false;
    // The name and key are set before the upload and cleared again if it fails, so the record is
    // not left claiming an attachment the store does not hold.
    record.SetAttachmentName(line.attachmentName);
    record.SetAttachmentKey(line.attachmentKey);
    if (store.Upload(record, contents))
        return true;
    record.SetAttachmentName(std::string());
    record.SetAttachmentKey(std::string());
    return false;
}

} // namespace cofferly
