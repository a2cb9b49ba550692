/*
 * Keeps accounts, sessions, usage records, uploads and BOM reports in one SQLite connection, which
 * Open must have set up before the other calls. Open and the query methods hold the mutex for
 * their whole run, so that a statement, its change count and the last row id belong to the same
 * caller. Failures come back as false or 0, which is free to mean "none" because SQLite numbers
 * new rows from 1.
 */
#include "programs/service/ServiceStore.h"

#include <sqlite3.h>

#include <ctime>

#include "programs/service/ServiceStatement.h"

using service_sql::Now;
using service_sql::Statement;

namespace {

const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS accounts (id INTEGER PRIMARY KEY, email TEXT NOT NULL UNIQUE COLLATE NOCASE,"
    " password_hash TEXT NOT NULL, created INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS sessions (token_digest TEXT PRIMARY KEY, account_id INTEGER NOT NULL,"
    " created INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS usage_records (id INTEGER PRIMARY KEY, received INTEGER NOT NULL, unionuser TEXT,"
    " ip TEXT, operationtype TEXT, description TEXT, layercnt TEXT, mac TEXT, bommd5 TEXT, creattime TEXT,"
    " firstlogin INTEGER, boardthick INTEGER, impecalculation INTEGER, impeexport INTEGER)",
    "CREATE TABLE IF NOT EXISTS uploads (id INTEGER PRIMARY KEY, received INTEGER NOT NULL, account_id INTEGER,"
    " kind TEXT, name TEXT, stored_name TEXT, size INTEGER, md5 TEXT)",
    "CREATE TABLE IF NOT EXISTS bom_reports (id INTEGER PRIMARY KEY, received INTEGER NOT NULL, usernum INTEGER,"
    " componentcount INTEGER, errorcount INTEGER, originalbom TEXT, md5 TEXT)",
};


}  // namespace

ServiceStore::~ServiceStore() {
    if (m_db) sqlite3_close(m_db);
}

// Takes no lock itself: the caller must hold m_mutex, which is not recursive.
bool ServiceStore::Execute(const char* sql) {
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool ServiceStore::Open(const std::string& path, std::string& error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle that carries the message, and the destructor
        // closes it; it is null only when SQLite could not allocate one.
        error = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        return false;
    }
    sqlite3_busy_timeout(m_db, 5000);
    // WAL keeps readers and the writer apart; a full sync at each commit
    // makes an answered request survive a killed process or machine.
    if (!Execute("PRAGMA journal_mode=WAL") || !Execute("PRAGMA synchronous=FULL")) {
        error = sqlite3_errmsg(m_db);
        return false;
    }
    for (const char* statement : kSchema) {
        if (!Execute(statement)) {
            error = sqlite3_errmsg(m_db);
            return false;
        }
    }
    return true;
}

std::int64_t ServiceStore::AccountCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement count(m_db, "SELECT COUNT(*) FROM accounts");
    return count.Step() == SQLITE_ROW ? count.Integer(0) : 0;
}

bool ServiceStore::FindAccount(const std::string& email, AccountRow& account) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement find(m_db, "SELECT id, email, password_hash FROM accounts WHERE email = ?");
    find.Bind(email);
    if (find.Step() != SQLITE_ROW) return false;
    account.id = find.Integer(0);
    account.email = find.Text(1);
    account.passwordHash = find.Text(2);
    return true;
}

std::int64_t ServiceStore::AddAccount(const std::string& email, const std::string& passwordHash) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement add(m_db, "INSERT OR IGNORE INTO accounts (email, password_hash, created) VALUES (?, ?, ?)");
    add.Bind(email).Bind(passwordHash).Bind(Now());
    // OR IGNORE lets a taken address pass as a successful statement, so only the change count of 0
    // tells it from an insert. The last row id is read after that check, since it would otherwise
    // be that of an earlier insert.
    if (!add.Run() || sqlite3_changes(m_db) != 1) return 0;
    return sqlite3_last_insert_rowid(m_db);
}

bool ServiceStore::AddSession(const std::string& tokenDigest, std::int64_t accountId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement add(m_db, "INSERT INTO sessions (token_digest, account_id, created) VALUES (?, ?, ?)");
    // The digest is the primary key, so storing the same one twice gives false.
    return add.Bind(tokenDigest).Bind(accountId).Bind(Now()).Run();
}

std::int64_t ServiceStore::SessionAccount(const std::string& tokenDigest) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement find(m_db, "SELECT account_id FROM sessions WHERE token_digest = ?");
    find.Bind(tokenDigest);
    return find.Step() == SQLITE_ROW ? find.Integer(0) : 0;
}

bool ServiceStore::AddUsageRecords(const std::vector<UsageRow>& rows) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // One transaction: a batch is stored whole or not at all.
    if (!Execute("BEGIN IMMEDIATE")) return false;
    // Read once, so that all rows of a batch share one time of receipt.
    const std::int64_t received = Now();
    for (const UsageRow& row : rows) {
        // A fresh statement for each row starts the bind count at 1 again; the thirteen values
        // must follow the order of the column list.
        Statement add(m_db,
                      "INSERT INTO usage_records (received, unionuser, ip, operationtype, description, layercnt,"
                      " mac, bommd5, creattime, firstlogin, boardthick, impecalculation, impeexport)"
                      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        add.Bind(received).Bind(row.unionuser).Bind(row.ip).Bind(row.operationtype).Bind(row.desc);
        add.Bind(row.layercnt).Bind(row.mac).Bind(row.bommd5).Bind(row.creattime);
        // The braces pick the 64-bit integer overload: a plain int converts equally well to
        // std::int64_t and double, and the call would be ambiguous.
        add.Bind(std::int64_t{row.firstlogin}).Bind(std::int64_t{row.boardthick});
        add.Bind(std::int64_t{row.impecalculation}).Bind(std::int64_t{row.impeexport});
        if (!add.Run()) {
            // Ends the transaction before the lock is released; left open, it would make the next
            // BEGIN on this shared connection fail.
            Execute("ROLLBACK");
            return false;
        }
    }
    // An empty batch also gets here and commits nothing.
    return Execute("COMMIT");
}

std::int64_t ServiceStore::UsageRecordCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement count(m_db, "SELECT COUNT(*) FROM usage_records");
    return count.Step() == SQLITE_ROW ? count.Integer(0) : 0;
}

std::int64_t ServiceStore::AddUpload(const UploadRow& row) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement add(m_db,
                  "INSERT INTO uploads (received, account_id, kind, name, stored_name, size, md5)"
                  " VALUES (?, ?, ?, ?, ?, ?, ?)");
    add.Bind(Now()).Bind(row.accountId).Bind(row.kind).Bind(row.name).Bind(row.storedName).Bind(row.size);
    add.Bind(row.md5);
    return add.Run() ? sqlite3_last_insert_rowid(m_db) : 0;
}

bool ServiceStore::FindUpload(const std::string& storedName, UploadRow& row) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement find(m_db, "SELECT account_id, kind, name, stored_name, size, md5 FROM uploads WHERE stored_name = ?");
    find.Bind(storedName);
    // The table does not enforce distinct stored names, and one matching row is read, so callers
    // must keep the names distinct.
    if (find.Step() != SQLITE_ROW) return false;
    row.accountId = find.Integer(0);
    row.kind = find.Text(1);
    row.name = find.Text(2);
    row.storedName = find.Text(3);
    row.size = find.Integer(4);
    row.md5 = find.Text(5);
    return true;
}

bool ServiceStore::AddBomReport(const BomReportRow& row) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement add(m_db,
                  "INSERT INTO bom_reports (received, usernum, componentcount, errorcount, originalbom, md5)"
                  " VALUES (?, ?, ?, ?, ?, ?)");
    // The chained calls run from left to right, so their order is what ties each value to its
    // column.
    return add.Bind(Now()).Bind(row.usernum).Bind(row.componentcount).Bind(row.errorcount).Bind(row.originalbom)
        .Bind(row.md5)
        .Run();
}
