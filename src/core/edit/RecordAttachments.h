#pragma once

#include "core/model/CUID.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace cofferly {

class CDBWriter;
class CRecord;

// Larger files are refused before anything is uploaded; exactly this size is accepted.
inline constexpr std::uintmax_t kMaxAttachmentFileSize = 1048576;
inline constexpr std::string_view kAttachmentTooLargeMessage =
    "The attachment size exceeds 1MB limit.";
inline constexpr std::string_view kDeleteAttachmentQuestion =
    "Are you sure you want to delete attachment?";

// A file the user picked as a record's attachment.
struct AttachmentChoice {
    bool accepted = false;
    // The text to show when the file is refused; empty when it cannot be read at all.
    std::string_view message;
    std::filesystem::path path;
    // The file name without its folder, as the record keeps it.
    std::string name;
};

// Refuses a file that cannot be sized and one larger than kMaxAttachmentFileSize.
AttachmentChoice ChooseAttachmentFile(const std::filesystem::path& path);

// Makes the key text a new attachment is encrypted with.
using AttachmentKeyFunction = std::function<std::string()>;

// A fresh 16-character key of lower case, upper case, digits and symbols from the system's
// cryptographic generator.
std::string MakeAttachmentKey();

// The attachment transfers the record editor and the attachment command make. Each returns
// false on a refusal or a service error (the service notice is then already sent) and leaves
// the record as it was.
class IRecordAttachments {
public:
    virtual ~IRecordAttachments() = default;
    // Encrypts the file with keyText and stores it as the record's attachment; on success the
    // record's attachment name and key name the file and keyText.
    virtual bool Upload(CRecord& record, const std::filesystem::path& path,
                        const std::string& keyText) = 0;
    // Stores a copy of the source record's attachment for the target record.
    virtual bool Copy(const CUID& sourceRecordID, const CUID& targetRecordID) = 0;
    // Deletes the record's attachment on the server, then clears its name and key.
    virtual bool Remove(CRecord& record) = 0;
};

// The transfers through the vault writer.
class CWriterRecordAttachments : public IRecordAttachments {
public:
    explicit CWriterRecordAttachments(const CDBWriter& writer) : m_writer(writer) {}
    bool Upload(CRecord& record, const std::filesystem::path& path,
                const std::string& keyText) override;
    bool Copy(const CUID& sourceRecordID, const CUID& targetRecordID) override;
    bool Remove(CRecord& record) override;

private:
    const CDBWriter& m_writer;
};

} // namespace cofferly
