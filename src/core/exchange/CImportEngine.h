#pragma once

#include "core/exchange/ExchangeKind.h"
#include "core/exchange/ExchangeUi.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace cofferly {

class CBlowfish;
class CDatabaseObj;
struct ExchangeLine;

// Reads the next line of an import text with the reader of the kind; unclassified text (13) is
// read as plain CSV. values stays empty at the end of the data and for a kind that has no reader.
std::size_t ReadImportLine(ExchangeKind kind, std::string_view text, std::size_t pos,
                           const CBlowfish* key, ExchangeLine& out);

// Imports exchange files into the vault. The file is read, classified and unlocked on the
// caller's thread; the lines are turned into records on one worker thread, one import after
// the other, so imports started while one is running (several dropped files) wait their turn.
class CImportEngine {
public:
    // Files larger than this are refused as unreadable rather than read into memory.
    static constexpr std::uintmax_t kDefaultMaxFileSize = 512u * 1024 * 1024;
    static constexpr std::size_t kMaxTypeNameLength = 31;
    static constexpr std::uint32_t kMaxRecordIcon = 64;
    static constexpr std::uint16_t kClampedIcon = 31;

    // store attaches the files of a cvx folder import and notices keeps the smart lists up to
    // date; either may be null.
    CImportEngine(CDatabaseObj& database, IExchangeUi& ui, IExchangeView& view,
                  IAttachmentStore* store, IImportNotices* notices);
    // Finishes the imports already started.
    ~CImportEngine();
    CImportEngine(const CImportEngine&) = delete;
    CImportEngine& operator=(const CImportEngine&) = delete;

    void SetTempFolder(std::filesystem::path folder);
    void SetMaxFileSize(std::uintmax_t size) { m_maxFileSize = size; }
    // The pause between starting and showing the progress window (100 ms).
    void SetProgressDelay(std::chrono::milliseconds delay) { m_progressDelay = delay; }

    // True when the import was started or the user cancelled the password prompt; false when
    // the view's group is the all-groups wildcard or the file could not be read or was rejected,
    // after its message. replace (restore) has the
    // worker empty the in-memory vault and the record list before it reads the file's records;
    // the server keeps its data.
    bool ImportFile(ExchangeKind kind, const std::string& path, bool replace);

    // The cvx folder import: the exchange file inside the folder, read as v4.0 with its
    // attachment files.
    bool ImportCvxFolder(const std::filesystem::path& folder);

    // Files dropped on the main view, in the order given: "csv", "txt" and "cvx" files are
    // imported with classification, any other file gets message 158. Nothing is imported while
    // the view's group is the all-groups wildcard.
    void ImportDroppedFiles(const std::vector<std::string>& paths);

    // Blocks until every started import has finished.
    void WaitIdle();

private:
    struct Job;

    // Shows "You should have atleast one group to import records." and is true while the view's
    // group is the all-groups wildcard.
    bool RefuseWithoutGroup();
    bool ReadImportText(const std::string& path, std::string& text);
    void Enqueue(std::unique_ptr<Job> job);
    void WorkerLoop();
    void RunJob(Job& job);

    CDatabaseObj& m_database;
    IExchangeUi& m_ui;
    IExchangeView& m_view;
    IAttachmentStore* m_store;
    IImportNotices* m_notices;
    std::uintmax_t m_maxFileSize = kDefaultMaxFileSize;
    std::chrono::milliseconds m_progressDelay{100};

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::unique_ptr<Job>> m_jobs;
    std::filesystem::path m_tempFolder;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_worker;
};

} // namespace cofferly
