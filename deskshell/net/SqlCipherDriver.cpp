/*
 * Provides a Qt SQL driver for databases enciphered with SQLCipher, registered under the name
 * "SQLITECIPHER". The driver owns the connection: open() sets the key and proves it with a first
 * read, and close() gives the connection up. Each query gets a SqlCipherResult, which runs its
 * statement in reset(), copies all rows into memory and finalizes the statement before returning.
 * Moving through the rows and reading values afterwards works on that copy and no longer touches
 * the database.
 */
#include "deskshell/net/SqlCipherDriver.h"

#include <QMutex>
#include <QSqlDatabase>
#include <QSqlDriverCreator>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <QVector>

// The codec entry points (sqlite3_key) are declared only with this macro.
#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1
#endif
#include <sqlite3.h>

namespace {

// The connect option that lets open() create a missing file (the database
// generator sets it); without it a missing file is an open error, so a
// reader never leaves an empty database behind.
constexpr const char* kCreateOption = "SQLITECIPHER_CREATE";

QString LastMessage(sqlite3* db) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("no connection");
}

// SQLite's blob and text pointers last only until the next step or finalize, so the bytes are
// copied into the QVariant here.
QVariant ColumnValue(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_NULL:
        // A null of type string: isNull() is true, and toString() gives an empty text.
        return QVariant(QVariant::String);
    case SQLITE_BLOB: {
        const char* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
        return QVariant(QByteArray(bytes, sqlite3_column_bytes(statement, column)));
    }
    default: {
        // The text is fetched before its byte count, so that the count belongs to the UTF-8 form.
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(statement, column)));
    }
    }
}

// One statement's outcome. The rows of a SELECT are read whole when the
// statement runs, so the file is never held by an open statement and every
// row can be reached in any order.
class SqlCipherResult : public QSqlResult {
public:
    explicit SqlCipherResult(const SqlCipherDriver* driver) : QSqlResult(driver), m_driver(driver) {}

protected:
    QVariant data(int column) override {
        // Before the first fetch at() is negative, so this check also covers a value read too
        // early.
        if (at() < 0 || at() >= m_rows.size() || column < 0 || column >= m_record.count()) return QVariant();
        return m_rows[at()][column];
    }
    bool isNull(int column) override { return data(column).isNull(); }
    bool reset(const QString& query) override;
    bool fetch(int row) override {
        if (row < 0 || row >= m_rows.size()) return false;
        setAt(row);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    // With no rows this asks for row -1, which fetch refuses.
    bool fetchLast() override { return fetch(m_rows.size() - 1); }
    // Qt takes -1 as "size not known", the answer for a statement that returns no columns.
    int size() override { return isSelect() ? m_rows.size() : -1; }
    int numRowsAffected() override { return m_affected; }
    QSqlRecord record() const override { return isSelect() ? m_record : QSqlRecord(); }

private:
    bool Fail(const QString& text, sqlite3* db) {
        setLastError(QSqlError(text, LastMessage(db), QSqlError::StatementError));
        return false;
    }
    bool ReadRows(sqlite3_stmt* statement, sqlite3* db);

    const SqlCipherDriver* m_driver;
    QSqlRecord m_record;
    QVector<QVector<QVariant>> m_rows;
    int m_affected = -1;
};

// Runs one statement from start to end. The state of the previous one is dropped first, so a
// failure leaves no old rows behind, and the result becomes active only once every row has been
// read.
bool SqlCipherResult::reset(const QString& query) {
    m_rows.clear();
    m_record.clear();
    m_affected = -1;
    setAt(QSql::BeforeFirstRow);
    setSelect(false);
    setActive(false);
    sqlite3* db = m_driver->Connection();
    if (!db) return Fail(QStringLiteral("database not open"), db);
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = query.toUtf8();
    // SQLite leaves the statement null when preparing fails, so there is nothing to finalize on
    // this path.
    if (sqlite3_prepare_v2(db, text.constData(), text.size(), &statement, nullptr) != SQLITE_OK)
        return Fail(QStringLiteral("unable to prepare the statement"), db);
    // Text that is blank or only a comment prepares without an error but yields no statement.
    if (!statement) return Fail(QStringLiteral("empty statement"), db);
    const bool ok = ReadRows(statement, db);
    // Finalized on success and failure alike; ReadRows has already stored the error message by
    // then.
    sqlite3_finalize(statement);
    if (!ok) {
        // Rows read before a failing step are dropped, so a partial result is not offered.
        m_rows.clear();
        return false;
    }
    setActive(true);
    return true;
}

// Steps the statement to its end. The column names are taken first, so record() describes the
// columns even when no row comes back.
bool SqlCipherResult::ReadRows(sqlite3_stmt* statement, sqlite3* db) {
    const int columns = sqlite3_column_count(statement);
    for (int c = 0; c < columns; ++c) m_record.append(QSqlField(QString::fromUtf8(sqlite3_column_name(statement, c))));
    // Having result columns is what marks a statement as a query, not its first word.
    setSelect(columns > 0);
    for (;;) {
        const int step = sqlite3_step(statement);
        if (step == SQLITE_DONE) break;
        if (step != SQLITE_ROW) return Fail(QStringLiteral("unable to run the statement"), db);
        QVector<QVariant> row(columns);
        for (int c = 0; c < columns; ++c) row[c] = ColumnValue(statement, c);
        m_rows.append(row);
    }
    if (!isSelect()) m_affected = sqlite3_changes(db);
    return true;
}

}  // namespace

SqlCipherDriver::SqlCipherDriver(QObject* parent) : QSqlDriver(parent) {}

SqlCipherDriver::~SqlCipherDriver() {
    close();
}

// Prepared queries are not reported, so Qt puts bound values into the SQL text itself and passes
// the finished text to reset(). Transactions are not reported either, so
// QSqlDatabase::transaction() returns false.
bool SqlCipherDriver::hasFeature(DriverFeature feature) const {
    switch (feature) {
    case QuerySize:
    case Unicode:
    case BLOB:
        return true;
    default:
        return false;
    }
}

// Opens the file, sets the key and reads the schema table, stopping at the first step that fails.
// User name, host and port are ignored.
bool SqlCipherDriver::open(const QString& db, const QString&, const QString& password, const QString&, int,
                           const QString& options) {
    if (isOpen()) close();
    // The option must match a whole entry exactly: "A;SQLITECIPHER_CREATE" sets it, while a space
    // after the semicolon or lower case does not.
    const bool create = options.split(QLatin1Char(';')).contains(QLatin1String(kCreateOption));
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    const QByteArray path = db.toUtf8();
    const QByteArray key = password.toUtf8();
    QString failure;
    // The key has to be set before anything is read. Setting it does not check it, which is why a
    // query follows.
    if (sqlite3_open_v2(path.constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        failure = QStringLiteral("unable to open the database");
    } else if (sqlite3_key(m_db, key.constData(), key.size()) != SQLITE_OK) {
        failure = QStringLiteral("unable to set the key");
    } else if (sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // A wrong key and a file that is no database both fail here: the
        // first page does not decipher to a database header.
        failure = QStringLiteral("not a database or wrong key");
    }
    if (!failure.isEmpty()) {
        // The message is read before the connection is closed, because it belongs to that
        // connection.
        setLastError(QSqlError(failure, LastMessage(m_db), QSqlError::ConnectionError));
        // SQLite usually hands back a connection even when opening fails, and it must still be
        // closed; closing a null one does nothing.
        sqlite3_close(m_db);
        m_db = nullptr;
        setOpenError(true);
        return false;
    }
    setOpen(true);
    setOpenError(false);
    return true;
}

// May be called repeatedly. No statement can keep the connection busy, since reset() finalizes its
// own; a result used after this fails with "database not open".
void SqlCipherDriver::close() {
    if (m_db) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
    if (isOpen()) setOpen(false);
}

QSqlResult* SqlCipherDriver::createResult() const {
    return new SqlCipherResult(this);
}

// The pointer is wrapped as void*, so callers must take it out as void* and cast it. It stays
// owned by the driver and is invalid after close().
QVariant SqlCipherDriver::handle() const {
    return QVariant::fromValue(static_cast<void*>(m_db));
}

// The lock and flag make repeated calls from several threads register the driver once. Qt takes
// ownership of the creator object.
void RegisterSqlCipherDriver() {
    static QBasicMutex mutex;
    static bool done = false;
    QMutexLocker lock(&mutex);
    if (done) return;
    QSqlDatabase::registerSqlDriver(QStringLiteral("SQLITECIPHER"), new QSqlDriverCreator<SqlCipherDriver>());
    done = true;
}
