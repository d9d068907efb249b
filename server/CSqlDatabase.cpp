/*
 * Wraps one SQLite connection for the vault. CSqlDatabase creates the file and its folders with
 * owner-only modes, opens it with foreign keys and WAL, and keeps idle compiled statements keyed
 * by their SQL. CSqlStatement borrows one from that cache or prepares it, remembers any bind
 * failure so Step refuses to run, and hands the statement back reset when destroyed.
 * CSqlTransaction opens BEGIN IMMEDIATE, or a savepoint when a transaction is already open, and
 * undoes it on destruction unless Commit succeeded.
 */
#include "server/CSqlDatabase.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace cofferly {

namespace {

// Creates the missing folders above path for the owner only, outermost first; existing folders
// keep their modes.
bool MakePrivateFolders(const std::filesystem::path& path, std::string& error) {
    // Walks up from the file's folder, collecting each folder that does not exist yet; for
    // /a/b/c/vault.db with only /a present, this gathers /a/b/c and then /a/b.
    std::vector<std::filesystem::path> missing;
    std::error_code ignored;
    for (std::filesystem::path folder = path.parent_path();
         !folder.empty() && !std::filesystem::exists(folder, ignored);
         folder = folder.parent_path()) {
        missing.push_back(folder);
        if (folder == folder.parent_path()) {
            break;
        }
    }
    // Creates them in reverse, outermost first, so each mkdir finds its parent already there;
    // EEXIST is accepted in case a folder appeared after the existence check.
    for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
        if (mkdir(folder->c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot create the folder " + folder->string() + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

// The vault holds every secret of the company, so a new file is made readable by its owner only
// before SQLite opens it; SQLite gives the -wal and -shm files the mode of the database file.
bool CreatePrivateFile(const std::string& path, std::string& error) {
    if (!MakePrivateFolders(path, error)) {
        return false;
    }
    // O_EXCL makes the call fail rather than touch an existing file, so an existing vault keeps
    // its mode; the descriptor is closed at once because SQLite opens the file itself.
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0) {
        if (errno == EEXIST) {
            return true;
        }
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    close(file);
    return true;
}

} // namespace

CSqlStatement::CSqlStatement(CSqlDatabase& database, std::string_view sql)
    : m_database(database), m_sql(sql) {
    if (database.Handle() == nullptr) {
        return;
    }
    // A cached statement leaves the cache while this object holds it; on a miss the SQL is
    // compiled fresh with the persistent flag.
    m_statement = database.TakeCached(m_sql);
    if (m_statement == nullptr &&
        sqlite3_prepare_v3(database.Handle(), m_sql.data(), static_cast<int>(m_sql.size()),
                           SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr) != SQLITE_OK) {
        // After a failed prepare the handle is finalised and nulled, so every Bind marks a failure
        // and Step returns Error without touching SQLite.
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

CSqlStatement::~CSqlStatement() {
    if (m_statement != nullptr) {
        m_database.GiveBack(std::move(m_sql), m_statement);
    }
}

CSqlStatement& CSqlStatement::BindText(int index, std::string_view text) {
    // A failure here is sticky: once m_bindFailed is set, Step refuses to run. SQLITE_TRANSIENT
    // makes SQLite copy the bytes, so the view need not outlive the call.
    if (m_statement == nullptr || sqlite3_bind_text64(m_statement, index, text.data(), text.size(),
                                                      SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK) {
        m_bindFailed = true;
    }
    return *this;
}

CSqlStatement& CSqlStatement::BindBlob(int index, std::string_view bytes) {
    // A zero-length blob is still a blob, not NULL: bind it from a valid pointer.
    static const char kNothing = 0;
    const char* data = bytes.empty() ? &kNothing : bytes.data();
    if (m_statement == nullptr || sqlite3_bind_blob64(m_statement, index, data, bytes.size(),
                                                      SQLITE_TRANSIENT) != SQLITE_OK) {
        m_bindFailed = true;
    }
    return *this;
}

CSqlStatement& CSqlStatement::BindInt(int index, std::int64_t value) {
    if (m_statement == nullptr || sqlite3_bind_int64(m_statement, index, value) != SQLITE_OK) {
        m_bindFailed = true;
    }
    return *this;
}

CSqlStatement& CSqlStatement::BindNull(int index) {
    if (m_statement == nullptr || sqlite3_bind_null(m_statement, index) != SQLITE_OK) {
        m_bindFailed = true;
    }
    return *this;
}

CSqlStatement::StepResult CSqlStatement::Step() {
    if (m_statement == nullptr || m_bindFailed) {
        return StepResult::Error;
    }
    const int code = sqlite3_step(m_statement);
    // The low byte of an extended result code is its primary code, so unique, key and foreign-key
    // failures all count as a constraint violation; a successful step resets the flag to false.
    m_database.m_lastConstraint = (code & 0xFF) == SQLITE_CONSTRAINT;
    switch (code) {
    case SQLITE_ROW:
        return StepResult::Row;
    case SQLITE_DONE:
        return StepResult::Done;
    default:
        return StepResult::Error;
    }
}

bool CSqlStatement::Run() {
    for (;;) {
        const StepResult result = Step();
        if (result != StepResult::Row) {
            return result == StepResult::Done;
        }
    }
}

std::string CSqlStatement::ColumnText(int index) const {
    // The text pointer is fetched before the byte count, because asking for text may convert the
    // value and the count must describe the converted form; a NULL column gives an empty string.
    const auto* text = sqlite3_column_text(m_statement, index);
    const int size = sqlite3_column_bytes(m_statement, index);
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text), size);
}

std::string CSqlStatement::ColumnBlob(int index) const {
    const void* blob = sqlite3_column_blob(m_statement, index);
    const int size = sqlite3_column_bytes(m_statement, index);
    return blob == nullptr ? std::string() : std::string(static_cast<const char*>(blob), size);
}

std::int64_t CSqlStatement::ColumnInt(int index) const {
    return sqlite3_column_int64(m_statement, index);
}

bool CSqlStatement::ColumnIsNull(int index) const {
    return sqlite3_column_type(m_statement, index) == SQLITE_NULL;
}

CSqlDatabase::~CSqlDatabase() {
    Close();
}

sqlite3_stmt* CSqlDatabase::TakeCached(const std::string& sql) {
    const auto cached = m_cache.find(sql);
    if (cached == m_cache.end()) {
        return nullptr;
    }
    sqlite3_stmt* statement = cached->second;
    m_cache.erase(cached);
    return statement;
}

void CSqlDatabase::GiveBack(std::string sql, sqlite3_stmt* statement) {
    // Reset ends the statement's read of the file and drops the values bound to it (secrets
    // among them) before it waits for its next use.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    m_cache.emplace(std::move(sql), statement);
}

void CSqlDatabase::Close() {
    for (const auto& [sql, statement] : m_cache) {
        sqlite3_finalize(statement);
    }
    m_cache.clear();
    // sqlite3_close_v2 accepts a null handle, so Close also works on a connection that was never
    // opened, which Open's first call relies on.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

bool CSqlDatabase::Open(const std::string& path, std::string& error) {
    Close();
    if (path != ":memory:" && !path.empty() && !CreatePrivateFile(path, error)) {
        return false;
    }
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        error = m_db != nullptr ? sqlite3_errmsg(m_db) : "cannot open the database";
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return false;
    }
    sqlite3_busy_timeout(m_db, 5000);
    if (!Execute("PRAGMA foreign_keys = ON") || !Execute("PRAGMA journal_mode = WAL")) {
        error = LastError();
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return false;
    }
    return true;
}

bool CSqlDatabase::Execute(std::string_view sql) {
    const std::string text(sql);
    return m_db != nullptr &&
           sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string CSqlDatabase::LastError() const {
    return m_db != nullptr ? sqlite3_errmsg(m_db) : "database not open";
}

int CSqlDatabase::Changes() const {
    return m_db != nullptr ? sqlite3_changes(m_db) : 0;
}

bool CSqlDatabase::LastErrorIsConstraint() const {
    return m_lastConstraint;
}

CSqlTransaction::CSqlTransaction(CSqlDatabase& database) : m_database(database) {
    // Autocommit being off means a transaction is already open on this connection, so this one
    // becomes a savepoint inside it.
    m_nested = m_database.Handle() != nullptr && sqlite3_get_autocommit(m_database.Handle()) == 0;
    // BEGIN IMMEDIATE takes the write lock at once, so a conflict shows up here rather than at the
    // first write; if the statement fails, the transaction stays inactive and Commit returns
    // false.
    m_active = m_database.Execute(m_nested ? "SAVEPOINT part" : "BEGIN IMMEDIATE");
}

CSqlTransaction::~CSqlTransaction() {
    if (!m_active) {
        return;
    }
    if (m_nested) {
        // Savepoints of one name nest: these undo and close the innermost one, this one.
        m_database.Execute("ROLLBACK TO part");
        m_database.Execute("RELEASE part");
    } else {
        m_database.Execute("ROLLBACK");
    }
}

bool CSqlTransaction::Commit() {
    // A failed COMMIT or RELEASE leaves the transaction active, so the destructor still rolls it
    // back.
    if (!m_active || !m_database.Execute(m_nested ? "RELEASE part" : "COMMIT")) {
        return false;
    }
    m_active = false;
    return true;
}

} // namespace cofferly
