#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace cofferly {

class CRecord;
class IAttachmentStore;
struct ExchangeLine;

// The cvx folder of an export with attachments: P/N.cvx holds the exchange file N.cvx and the
// folder Files with one encrypted ".cfa" file per record that has an attachment.
class CExportFolder {
public:
    static constexpr const char* kFilesFolder = "Files";
    static constexpr const char* kAttachmentExtension = ".cfa";

    // folder is P/N.cvx; a trailing separator is allowed.
    explicit CExportFolder(std::filesystem::path folder);

    // "Cofferly" in the user's private runtime folder; empty when there is none. Decrypted
    // attachments pass through it, so it must never be a shared, pre-creatable path.
    static std::filesystem::path DefaultTempFolder();
    // Makes the folder exist with mode 0700, owned by this user and not a symbolic link.
    static bool PrepareTempFolder(const std::filesystem::path& folder);

    // The exchange file inside a cvx folder: the folder joined with its own last name.
    static std::filesystem::path ExchangeFileOf(const std::filesystem::path& folder);

    const std::filesystem::path& GetFolder() const { return m_folder; }
    std::filesystem::path GetExchangeFile() const { return ExchangeFileOf(m_folder); }
    std::filesystem::path GetFilesFolder() const { return m_folder / kFilesFolder; }

    // Downloads each record's attachment into tempFolder, encrypts it under the record's
    // attachment key into Files/<record id>.cfa and removes the temporary file. A download that
    // fails skips that record; false only when the Files folder cannot be created.
    bool CopyAttachments(const std::vector<const CRecord*>& records, IAttachmentStore& store,
                         const std::filesystem::path& tempFolder) const;

    // Attaches the file an import line names to the freshly imported record: decrypts
    // Files/<id>.cfa beside exchangeFile into tempFolder, uploads it and removes the temporary
    // file. The record keeps the attachment name and key only when the upload succeeded.
    static bool AttachImported(CRecord& record, const ExchangeLine& line,
                               const std::filesystem::path& exchangeFile, IAttachmentStore& store,
                               const std::filesystem::path& tempFolder);

    // A file name for the temporary copy of an attachment: the last component of its name, so
    // that a name from a file or the server never leads outside the temporary folder.
    static std::string TempFileName(const std::string& attachmentName, const std::string& id);

private:
    std::filesystem::path m_folder;
};

} // namespace cofferly
