/*
 * Exports records to cvx or CSV files. ExportRecords chains CollectScope to choose the records,
 * ComposeExport to build the whole text in memory and WriteExportFile to put it on disk. For cvx
 * v4.0 with attachments it then calls CExportFolder::CopyAttachments. Failure is returned as a
 * true flag; only a file that cannot be created or locked is shown to the user.
 */
#include "core/exchange/CExportEngine.h"

#include "core/exchange/CExportFolder.h"
#include "core/exchange/CsvLine.h"
#include "core/exchange/CvxHeader.h"
#include "core/exchange/CvxLineWriter.h"
#include "core/model/CDatabaseObj.h"
#include "core/resources/StringTable.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/file.h>
#include <unistd.h>

namespace cofferly {

namespace {

namespace fs = std::filesystem;

// Only these three kinds can be written, and any other kind makes ComposeExport fail.
bool HasWriter(ExchangeKind kind) {
    return kind == ExchangeKind::Csv || kind == ExchangeKind::CvxV3 || kind == ExchangeKind::CvxV4;
}

// Closes the descriptor on every path out of the writer.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }
    // Clearing m_fd first stops the destructor from closing the descriptor a second time. The
    // result of close is returned because a write error may first surface there.
    bool Close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

} // namespace

CExportEngine::CExportEngine(CDatabaseObj& database, IExchangeUi& ui, IExchangeView* view,
                             IAttachmentStore* store)
    : m_database(database), m_ui(ui), m_view(view), m_store(store),
      m_tempFolder(CExportFolder::DefaultTempFolder()) {}

std::vector<CRecord*> CExportEngine::CollectScope(ExportScope scope, const CBaseItem* filterItem,
                                                  int filterKind) const {
    std::vector<CRecord*> records;
    switch (scope) {
    case ExportScope::AllRecords:
        for (CRecord* record : m_database.GetRecords()) {
            if (!record->IsDeleted())
                records.push_back(record);
        }
        break;
    case ExportScope::CurrentView:
    case ExportScope::Selected:
        // Without a view, these two scopes yield no records.
        if (m_view != nullptr) {
            for (CRecord* record : m_view->GetScopeRecords(scope)) {
                if (record != nullptr && !record->IsDeleted())
                    records.push_back(record);
            }
        }
        break;
    case ExportScope::GroupOrType:
        if (filterItem == nullptr)
            break;
        for (CRecord* record : m_database.GetRecords()) {
            if (record->IsDeleted())
                continue;
            // kFilterByGroup compares group ids, and any other filterKind compares type ids.
            const CUID id =
                filterKind == kFilterByGroup ? record->GetGroupID() : record->GetTypeID();
            if (id == filterItem->GetID())
                records.push_back(record);
        }
        break;
    }
    return records;
}

bool CExportEngine::ComposeExport(ExchangeKind kind, const std::vector<CRecord*>& records,
                                  bool withAttachments, const CBlowfish* key, std::string& text,
                                  std::vector<const CRecord*>& attachments) const {
    if (!HasWriter(kind))
        return false;
    // Attachments travel only with v4.0, and CSV is the only kind without type lines.
    const bool attach = withAttachments && kind == ExchangeKind::CvxV4;
    const bool typeLines = kind != ExchangeKind::Csv;
    text.clear();
    // CSV is written without the key, even when one is given.
    WriteExchangeHeader(text, kind, kind == ExchangeKind::Csv ? nullptr : key);
    // No record has the wildcard id, so the first record always gets a type line.
    CUID lastType = CUID::Wildcard();
    for (const CRecord* record : records) {
        const CTypeItem* type = m_database.GetTypes().FindType(record->GetTypeID());
        // A deleted type counts as missing, so the writers receive no type for its records.
        if (type != nullptr && type->IsDeleted())
            type = nullptr;
        const CCategoryItem* group = m_database.GetGroups().FindGroup(record->GetGroupID());
        if (typeLines) {
            // A type line is written whenever the type differs from the previous record's. Records
            // of types A, A, B, A get type lines before the first, third and fourth records.
            if (record->GetTypeID() != lastType) {
                WriteCvxTypeLine(text, kind, key, type);
                lastType = record->GetTypeID();
            }
            WriteCvxRecordLine(text, kind, key, *record, type, group, attach);
        } else {
            WriteCsvLine(text, *record, type, group);
        }
        if (attach && record->HasAttachment())
            attachments.push_back(record);
    }
    return true;
}

int CExportEngine::WriteExportFile(const fs::path& path, const std::string& text) {
    // Exported files carry the vault's secrets, so only the owner may read them.
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    if (file.Get() < 0)
        return 1;
    if (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0)
        return 1;
    if (::ftruncate(file.Get(), 0) != 0)
        return 2;
    const char* data = text.data();
    std::size_t left = text.size();
    // write may store fewer bytes than asked, so the loop resumes from where it stopped; an
    // interrupted call is retried.
    while (left > 0) {
        const ssize_t written = ::write(file.Get(), data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return 2;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return file.Close() ? 0 : 2;
}

bool CExportEngine::ExportRecords(ExchangeKind kind, ExportScope scope, bool withAttachments,
                                  const fs::path& target, const CBlowfish* key,
                                  const CBaseItem* filterItem, int filterKind) {
    std::string text;
    std::vector<const CRecord*> attachments;
    // Running out of memory while collecting or composing counts as a failed export instead of
    // escaping.
    try {
        const std::vector<CRecord*> records = CollectScope(scope, filterItem, filterKind);
        if (!ComposeExport(kind, records, withAttachments, key, text, attachments))
            return true;
    } catch (const std::bad_alloc&) {
        return true;
    }

    fs::path file = target;
    // For v4.0 the target is the folder, created when missing, and the text goes to the exchange
    // file inside it.
    if (kind == ExchangeKind::CvxV4) {
        const CExportFolder folder(target);
        std::error_code error;
        fs::create_directories(folder.GetFolder(), error);
        file = folder.GetExchangeFile();
    }
    const int written = WriteExportFile(file, text);
    if (written == 1)
        m_ui.ShowMessage(LoadString(exchange_msg::kCannotCreateExport), MessageIcon::Exclamation);
    if (written != 0)
        return true;

    if (withAttachments && kind == ExchangeKind::CvxV4 && m_store != nullptr) {
        const CExportFolder folder(target);
        // The exchange file is already written at this point, yet a failure to copy the
        // attachments still reports the export as failed.
        if (!folder.CopyAttachments(attachments, *m_store, m_tempFolder))
            return true;
    }
    return false;
}

} // namespace cofferly
