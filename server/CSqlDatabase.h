#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace cofferly {

class CSqlDatabase;

// One prepared statement; parameters are bound by 1-based position.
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

    sqlite3* m_db = nullptr;
    // Kept by the statements themselves: the connection's own error code is
    // overwritten once a failed statement is finalised.
    bool m_lastConstraint = false;
};

// BEGIN IMMEDIATE on construction; rolls back unless Commit() succeeded.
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
};

} // namespace cofferly
