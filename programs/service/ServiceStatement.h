/*
 * Carries one SQLite statement from preparation to finalisation, so that store code can chain
 * values in, step and read columns. Values are bound in the order of the ? marks, before the first
 * Step, and columns are read only after Step has returned SQLITE_ROW.
 */
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <ctime>
#include <string>

// The pieces every table of the service's database is written with.
namespace service_sql {

inline std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

// A prepared statement that finalises itself; its binders count from 1.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr); }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return m_statement != nullptr; }
    Statement& Bind(const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary string may be passed.
        sqlite3_bind_text(m_statement, ++m_index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(std::int64_t value) {
        sqlite3_bind_int64(m_statement, ++m_index, value);
        return *this;
    }
    Statement& Bind(double value) {
        sqlite3_bind_double(m_statement, ++m_index, value);
        return *this;
    }
    int Step() { return m_statement ? sqlite3_step(m_statement) : SQLITE_ERROR; }
    // A returned row counts as false, so this suits INSERTs, not SELECTs.
    bool Run() { return Step() == SQLITE_DONE; }
    std::int64_t Integer(int column) { return sqlite3_column_int64(m_statement, column); }
    double Real(int column) { return sqlite3_column_double(m_statement, column); }
    std::string Text(int column) {
        // The text is fetched before its byte count, as the fetch may convert the value; an SQL
        // NULL becomes an empty string.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)))
                    : std::string();
    }

private:
    sqlite3_stmt* m_statement = nullptr;
    int m_index = 0;
};

}  // namespace service_sql
