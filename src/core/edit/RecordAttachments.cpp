/*
 * Picks and moves record attachments. A picked file is sized and checked against the size limit
 * before anything is sent, and new keys come from the password generator. The writer-backed
 * transfers turn the writer's status codes into booleans.
 */
#include "core/edit/RecordAttachments.h"

#include "core/model/CRecord.h"
#include "core/password/CPasswordGenerator.h"
#include "core/service/CDBWriter.h"

#include <system_error>

namespace cofferly {

// The writer refuses what the editor would accept otherwise.
static_assert(kMaxAttachmentFileSize == CDBWriter::kMaxAttachmentSize);

AttachmentChoice ChooseAttachmentFile(const std::filesystem::path& path) {
    AttachmentChoice choice;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // A file whose size cannot be read is refused with an empty message, so the caller has nothing
    // to show.
    if (error)
        return choice;
    // Strictly greater: a file of exactly 1048576 bytes is accepted.
    if (size > kMaxAttachmentFileSize) {
        choice.message = kAttachmentTooLargeMessage;
        return choice;
    }
    choice.accepted = true;
    choice.path = path;
    choice.name = path.filename().string();
    return choice;
}

std::string MakeAttachmentKey() {
    CPasswordGenerator generator;
    return generator.GenerateAttachmentKey();
}

bool CWriterRecordAttachments::Upload(CRecord& record, const std::filesystem::path& path,
                                      const std::string& keyText) {
    // Only a status of exactly 1 counts as success; any other value, including other nonzero
    // codes, gives false.
    return m_writer.UploadAttachment(record, path, keyText) == 1;
}

bool CWriterRecordAttachments::Copy(const CUID& sourceRecordID, const CUID& targetRecordID) {
    return m_writer.CopyAttachment(sourceRecordID, targetRecordID) == 1;
}

bool CWriterRecordAttachments::Remove(CRecord& record) {
    return m_writer.RemoveAttachment(record) == 1;
}

} // namespace cofferly
