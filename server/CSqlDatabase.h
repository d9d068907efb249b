#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace cofferly {

class CSqlDatabase;

// One prepared statement; parameters are bound by 1-based position. The compiled statement is
// borrowed from the connection's cache and handed back reset, so a request that runs the same
// SQL as the one before it does not compile it again.
class CSqlStatement {
public:
    enum class StepResult { Row, Done, Error };

    CSqlStatement(CSqlDatabase& database, std::string_view sql);
    ~CSqlStatement();
    CSqlStatement(const CSqlStatement&) = delete;
    CSqlStatement& operator=(const CSqlStatement&) = delete;

    CSqlStatement& BindText(int index, std::string_view text);
    CSqlStatement& BindBlob(int index, std::string_view bytes);
    CSqlStatement& BindInt(int index, std::int64_t value);
    CSqlStatement& BindNull(int index);

    StepResult Step();
    // Steps to completion; true when the statement ran without error.
    bool Run();

    std::string ColumnText(int index) const;
    std::string ColumnBlob(int index) const;
    std::int64_t ColumnInt(int index) const;
    bool ColumnIsNull(int index) const;

private:
    CSqlDatabase& m_database;
    std::string m_sql;
    sqlite3_stmt* m_statement = nullptr;
    bool m_bindFailed = false;
};

// The vault file: one SQLite connection in WAL mode with foreign keys enforced.
class CSqlDatabase {
public:
    CSqlDatabase() = default;
    ~CSqlDatabase();
    CSqlDatabase(const CSqlDatabase&) = delete;
    CSqlDatabase& operator=(const CSqlDatabase&) = delete;

    // Opens the file, creating it (and any missing folders above it) readable by the owner
    // only; an existing file keeps its mode.
    bool Open(const std::string& path, std::string& error);
    // Runs statements without parameters (schema and pragmas only).
    bool Execute(std::string_view sql);
    std::string LastError() const;
    // Rows changed by the last statement.
    int Changes() const;
    // Whether the last failure was a constraint (key, foreign key, unique) violation.
    bool LastErrorIsConstraint() const;

    sqlite3* Handle() const { return m_db; }

private:
    friend class CSqlStatement;

    // A compiled statement of this SQL that no one is using, or null.
    sqlite3_stmt* TakeCached(const std::string& sql);
    void GiveBack(std::string sql, sqlite3_stmt* statement);
    void Close();

    sqlite3* m_db = nullptr;
    // Idle compiled statements by their SQL. A statement in use is out of the map, so the same
    // SQL run twice at once simply compiles a second copy, which joins the map afterwards.
    std::unordered_multimap<std::string, sqlite3_stmt*> m_cache;
    // Kept by the statements themselves: the connection's own error code is
    // overwritten once a failed statement is finalised.
    bool m_lastConstraint = false;
};

// BEGIN IMMEDIATE on construction; rolls back unless Commit() succeeded. Inside another
// transaction it is a savepoint instead, so a write made of smaller writes commits (and reaches
// the disk) once, and a failed part still undoes only itself.
class CSqlTransaction {
public:
    explicit CSqlTransaction(CSqlDatabase& database);
    ~CSqlTransaction();
    CSqlTransaction(const CSqlTransaction&) = delete;
    CSqlTransaction& operator=(const CSqlTransaction&) = delete;

    bool IsActive() const { return m_active; }
    bool Commit();

private:
    CSqlDatabase& m_database;
    bool m_active = false;
    bool m_nested = false;
};

} // namespace cofferly
