/*
 * Imports exchange files into the vault in two stages. ImportFile reads the whole file into memory
 * and classifies it on the caller's thread. For a protected cvx file it also keeps asking for a
 * password until a key schedule passes the check phrase. It then packs the text, kind, key, target
 * group and temp folder into a Job, and Enqueue hands that Job to a single worker thread started
 * on first use. WorkerLoop takes jobs in queue order, and RunJob turns each line into a type or a
 * record, then wipes the key and the text. m_busy and m_idle let WaitIdle block until the queue
 * drains.
 */
#include "core/exchange/CImportEngine.h"

#include "core/crypto/SecureWipe.h"
#include "core/exchange/CBlowfish.h"
#include "core/exchange/CExportFolder.h"
#include "core/exchange/CsvLine.h"
#include "core/exchange/CvxHeader.h"
#include "core/exchange/CvxLineReader.h"
#include "core/exchange/ExchangeLine.h"
#include "core/exchange/ForeignReaderCommon.h"
#include "core/model/CDatabaseObj.h"
#include "core/model/Permissions.h"
#include "core/resources/StringTable.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace cofferly {

namespace {

namespace fs = std::filesystem;

// Removes at most one double quote at each end, so "\"a b.csv\"" becomes "a b.csv". A lone "\""
// becomes empty, because after begin moves past it the second test needs end > begin.
std::string StripQuotes(const std::string& path) {
    std::size_t begin = 0;
    std::size_t end = path.size();
    if (begin < end && path[begin] == '"')
        ++begin;
    if (end > begin && path[end - 1] == '"')
        --end;
    return path.substr(begin, end - begin);
}

// Fills "%s" of a message with text.
std::string Format(const std::string& pattern, const std::string& text) {
    std::string result = pattern;
    // Only the first "%s" is filled; a pattern without one comes back unchanged.
    const std::size_t at = result.find("%s");
    if (at != std::string::npos)
        result.replace(at, 2, text);
    return result;
}

// Only icons above kMaxRecordIcon are replaced: 64 stays 64, while 65 or 70 become kClampedIcon
// (31).
std::uint16_t ClampIcon(std::uint32_t icon) {
    return icon > CImportEngine::kMaxRecordIcon ? CImportEngine::kClampedIcon
                                                : static_cast<std::uint16_t>(icon);
}

// The key schedule holds the password's whole effect; it is wiped before it is freed.
struct KeyWiper {
    // Wipes the whole object, key schedule included, before deleting it; the unique_ptr calls this
    // both on reset and when a Job is destroyed.
    void operator()(CBlowfish* key) const {
        SecureWipe(static_cast<void*>(key), sizeof(CBlowfish));
        delete key;
    }
};

} // namespace

// One queued import: the file text and path, the classified kind, the key (null for an unprotected
// file), the target group, whether to empty the vault first and the temp folder copied at enqueue
// time.
struct CImportEngine::Job {
    std::string text;
    fs::path path;
    ExchangeKind kind = ExchangeKind::Detect;
    std::unique_ptr<CBlowfish, KeyWiper> key;
    CUID groupID;
    bool replace = false;
    fs::path tempFolder;
};

std::size_t ReadImportLine(ExchangeKind kind, std::string_view text, std::size_t pos,
                           const CBlowfish* key, ExchangeLine& out) {
    switch (kind) {
    case ExchangeKind::Csv:
    case ExchangeKind::Detect:
        // Text that classification could not place is read as plain CSV.
        return ReadCsvLine(text, pos, out);
    case ExchangeKind::CvxV1:
    case ExchangeKind::CvxV2:
    case ExchangeKind::CvxV3:
    case ExchangeKind::CvxV4:
        return ReadCvxLine(text, pos, kind, key, out);
    default:
        if (IsForeignKind(kind))
            return ReadForeignLine(kind, text, pos, out);
        // The user list (11) has no reader.
        out.values.clear();
        return pos;
    }
}

// The temp folder starts as the default one, which is empty when the user has no private runtime
// folder; SetTempFolder replaces it for later imports.
CImportEngine::CImportEngine(CDatabaseObj& database, IExchangeUi& ui, IExchangeView& view,
                             IAttachmentStore* store, IImportNotices* notices)
    : m_database(database), m_ui(ui), m_view(view), m_store(store), m_notices(notices),
      m_tempFolder(CExportFolder::DefaultTempFolder()) {}

// Setting m_stop under the lock wakes the worker, but it only exits once the queue is empty, so
// queued jobs still run before join returns.
CImportEngine::~CImportEngine() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

void CImportEngine::SetTempFolder(fs::path folder) {
    // Locked because Enqueue copies m_tempFolder into each job; jobs already queued keep the
    // folder they were given.
    std::lock_guard lock(m_mutex);
    m_tempFolder = std::move(folder);
}

// A size error, a file over m_maxFileSize, an open failure or a short read gives false. The text
// is cut at the first NUL byte, so "a,b\0junk" is imported as "a,b".
bool CImportEngine::ReadImportText(const std::string& path, std::string& text) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error || size > m_maxFileSize)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // A failed allocation here throws bad_alloc, which ImportFile turns into the cannot-read
    // message.
    text.resize(static_cast<std::size_t>(size));
    in.read(text.data(), static_cast<std::streamsize>(size));
    if (in.bad() || static_cast<std::uintmax_t>(in.gcount()) != size)
        return false;
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos)
        text.resize(zero);
    return true;
}

bool CImportEngine::RefuseWithoutGroup() {
    if (m_view.GetCurrentGroupID() != CUID::Wildcard())
        return false;
    m_ui.ShowMessage(std::string(GateMessage::ImportNoGroup), MessageIcon::Exclamation);
    return true;
}

bool CImportEngine::ImportFile(ExchangeKind kind, const std::string& path, bool replace) {
    // The all-groups wildcard names no group: records imported into it would belong nowhere.
    if (RefuseWithoutGroup())
        return false;
    auto job = std::make_unique<Job>();
    job->path = StripQuotes(path);
    bool read = false;
    try {
        read = ReadImportText(job->path.string(), job->text);
    } catch (const std::bad_alloc&) {
        read = false;
    }
    if (!read) {
        m_ui.ShowMessage(LoadString(exchange_msg::kCannotReadImport), MessageIcon::Exclamation);
        return false;
    }

    // Only a Detect request is classified; an explicit kind, such as the folder import's CvxV4, is
    // used as given.
    if (kind == ExchangeKind::Detect) {
        kind = DetectExchangeKind(job->text);
        if (kind == ExchangeKind::CvxFuture) {
            m_ui.ShowMessage(LoadString(exchange_msg::kFutureCvx), MessageIcon::Exclamation);
            return false;
        }
        if (kind == ExchangeKind::NotText) {
            m_ui.ShowMessage(Format(LoadString(exchange_msg::kNotRecognized),
                                    LoadString(exchange_msg::kApplicationTitle)),
                             MessageIcon::Exclamation);
            return false;
        }
    }
    job->kind = kind;

    // Each wrong password shows a message and asks again. Cancelling returns true with nothing
    // queued, and the typed password is wiped on both paths.
    if (IsCvxKind(kind) && IsProtectedExchangeFile(job->text)) {
        for (;;) {
            std::string password;
            if (!m_ui.AskImportPassword(password)) {
                SecureWipe(password);
                return true;
            }
            // The key schedule is built and the plain password wiped at once, so only the schedule
            // holds it while it is tested.
            std::unique_ptr<CBlowfish, KeyWiper> key(new CBlowfish(password));
            SecureWipe(password);
            if (TestExchangePassword(job->text, *key)) {
                job->key = std::move(key);
                break;
            }
            m_ui.ShowMessage(LoadString(exchange_msg::kWrongImportPassword),
                             MessageIcon::Exclamation);
        }
    }

    job->replace = replace;
    // The group is read at enqueue time, so records land in the group that was current when the
    // import started, even if the view moves on before the worker reaches them.
    job->groupID = m_view.GetCurrentGroupID();
    m_view.ImportStarting();
    Enqueue(std::move(job));
    return true;
}

bool CImportEngine::ImportCvxFolder(const fs::path& folder) {
    // The folder's exchange file is read as CvxV4 without classification, so RunJob can attach the
    // .cfa files beside it when a store was given.
    return ImportFile(ExchangeKind::CvxV4, CExportFolder::ExchangeFileOf(folder).string(), false);
}

void CImportEngine::ImportDroppedFiles(const std::vector<std::string>& paths) {
    if (RefuseWithoutGroup())
        return;
    for (const std::string& path : paths) {
        // The extension counts only when the last dot follows the last slash or backslash:
        // "dir.v2/readme" has none, and "a.CSV" gives "CSV", which matches without regard to case.
        const std::size_t slash = path.find_last_of("/\\");
        const std::size_t dot = path.rfind('.');
        std::string extension;
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
            extension = path.substr(dot + 1);
        if (EqualsNoCase(extension, "csv") || EqualsNoCase(extension, "txt") ||
            EqualsNoCase(extension, "cvx")) {
            ImportFile(ExchangeKind::Detect, path, false);
        } else {
            m_ui.ShowMessage(Format(LoadString(exchange_msg::kUnknownFileType),
                                    LoadString(exchange_msg::kApplicationTitle)),
                             MessageIcon::None);
        }
    }
}

// The current temp folder is copied into the job under the lock, and the engine is marked busy
// before the worker can see the job. The first call starts the worker; later calls only wake it.
void CImportEngine::Enqueue(std::unique_ptr<Job> job) {
    std::lock_guard lock(m_mutex);
    job->tempFolder = m_tempFolder;
    m_jobs.push_back(std::move(job));
    m_busy = true;
    if (!m_worker.joinable())
        m_worker = std::thread([this] { WorkerLoop(); });
    m_wake.notify_one();
}

void CImportEngine::WaitIdle() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_busy; });
}

// The lock is released around RunJob so that callers can enqueue meanwhile. The job is destroyed
// before relocking, so its key is wiped outside the lock too.
void CImportEngine::WorkerLoop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
        // Past the wait there is either a job or m_stop; an empty queue therefore means stop, and
        // it is reached only after every pending job has run.
        if (m_jobs.empty())
            return;
        std::unique_ptr<Job> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        RunJob(*job);
        job.reset();
        lock.lock();
        // m_busy drops and m_idle fires only when no job is left, so WaitIdle returns after a
        // whole run of queued imports.
        if (m_jobs.empty()) {
            m_busy = false;
            m_idle.notify_all();
        }
    }
}

void CImportEngine::RunJob(Job& job) {
    // Emptied here, in queue order, so that no earlier import is still walking the lists that
    // are destroyed, and without the caller's thread waiting for the worker (which may itself be
    // waiting for that thread to take its records).
    if (job.replace) {
        if (m_notices != nullptr)
            m_notices->AllRecordsRemoved();
        m_database.Clear();
        m_view.ClearRecordList();
    }
    // The progress window is started, then shown only after m_progressDelay (100 ms by default),
    // which this worker thread sleeps through.
    m_ui.StartProgress();
    std::this_thread::sleep_for(m_progressDelay);
    m_ui.ShowProgress();

    // The type name, icon, masks and field names set by a type line apply to every record line
    // after it, until the next type line replaces them.
    std::string typeName;
    std::uint16_t typeIcon = 0;
    std::uint16_t typeMasks = 0;
    std::vector<std::string> fieldNames;
    std::vector<CRecord*> imported;

    const std::string_view text = job.text;
    std::size_t pos = 0;
    // One line object for the whole file: the readers reuse what the records did not take.
    ExchangeLine line;
    for (;;) {
        const std::size_t next = ReadImportLine(job.kind, text, pos, job.key.get(), line);
        // Every reader leaves values empty when nothing is left, which ends the import.
        if (line.values.empty())
            break;
        const bool advanced = next > pos;
        pos = next;
        if (line.isType) {
            // The type name is cut to kMaxTypeNameLength (31) characters, and the remaining values
            // become the field names.
            typeName = line.values.front().substr(0, kMaxTypeNameLength);
            // Only record icons are clamped: a type keeps a custom icon (64 and above).
            typeIcon = static_cast<std::uint16_t>(std::min<std::uint32_t>(line.icon, 0xFFFF));
            typeMasks = line.masks;
            fieldNames.assign(line.values.begin() + 1, line.values.end());
        } else {
            // After a type line, its name is put in front of the record's values, so eleven cvx
            // values become twelve. Otherwise the first value already holds the type name and is
            // cut to 31 characters.
            if (!typeName.empty())
                line.values.insert(line.values.begin(), typeName);
            else
                line.values.front().resize(
                    std::min(line.values.front().size(), kMaxTypeNameLength));
            // A line holding only a type name adds no record. The values are moved into the
            // database, so the reused line must be refilled by the next read.
            if (line.values.size() > 1) {
                CRecord* record = m_database.AddImportedRecord(
                    std::move(line.values), line.masks, line.titles, job.groupID,
                    ClampIcon(line.icon), typeIcon, typeMasks, fieldNames);
                // A null record means the database did not add the line; it is then not attached,
                // announced or passed to the view.
                if (record != nullptr) {
                    // Only v4 lines carry an attachment name, key and id, and job.path is the
                    // exchange file whose Files folder holds the .cfa files.
                    if (job.kind == ExchangeKind::CvxV4 && m_store != nullptr)
                        CExportFolder::AttachImported(*record, line, job.path, *m_store,
                                                      job.tempFolder);
                    if (m_notices != nullptr)
                        m_notices->RecordAdded(record);
                    imported.push_back(record);
                }
            }
        }
        // A reader that does not move on would repeat its line for ever.
        if (!advanced)
            break;
    }

    // All records reach the view in one call after the loop. The key schedule and the file text
    // are then wiped before the progress window closes.
    m_view.AddImportedRecords(imported);
    job.key.reset();
    SecureWipe(job.text);
    m_ui.FinishProgress();
}

} // namespace cofferly
