#pragma once

#include <QSqlDriver>

struct sqlite3;

// The Qt SQL driver "SQLITECIPHER": SQLite files enciphered by SQLCipher,
// opened from a path and a password (the database name and the password of
// the QSqlDatabase). It runs plain statements: a SELECT gives its rows with
// text, integer and real columns (values by index or by column name through
// QSqlQuery), any other statement runs once. Bound values are written into
// the statement text by Qt's placeholder emulation. A file enciphered with
// another key, or not a database at all, does not open.
class SqlCipherDriver : public QSqlDriver {
    Q_OBJECT
public:
    explicit SqlCipherDriver(QObject* parent = nullptr);
    ~SqlCipherDriver() override;

    bool hasFeature(DriverFeature feature) const override;
    bool open(const QString& db, const QString& user, const QString& password, const QString& host, int port,
              const QString& options) override;
    void close() override;
    QSqlResult* createResult() const override;
    QVariant handle() const override;

    sqlite3* Connection() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

// Makes "SQLITECIPHER" known to QSqlDatabase; later calls do nothing.
void RegisterSqlCipherDriver();
