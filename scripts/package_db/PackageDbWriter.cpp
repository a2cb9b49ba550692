/*
 * Turns a tab-separated text source into an enciphered SQLite database in two separate passes.
 * Reading collects the types and packages in memory and stops at the first bad line; writing then
 * replaces the target file, creates the tables and inserts the rows. PackageDbContent is all that
 * passes between the two, so a caller reads first and writes only if that succeeded. Failures
 * travel up as false plus a text in `error`.
 */
#include "PackageDbWriter.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QVariant>

#include "deskshell/net/SqlCipherDriver.h"

namespace {

// Ties three places together: the fields a package line must have, the values bound per package,
// and the last ten columns of tbl_sub_comptype.
constexpr int kNumberCount = 10;

const char* const kSchema[] = {
    "CREATE TABLE tbl_comptype (id INTEGER PRIMARY KEY, name TEXT, polarity INTEGER)",
    "CREATE TABLE tbl_sub_comptype (id INTEGER PRIMARY KEY AUTOINCREMENT, comptypeid INTEGER, name TEXT, "
    "alias TEXT, regex TEXT, length REAL, lengthrange REAL, height REAL, heightrange REAL, width REAL, "
    "widthrange REAL, pins REAL, pitch REAL, pinspace REAL, sort REAL)",
};

QVariant NumberOrText(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? QVariant(value) : QVariant(text);
}

// A record is appended even when one of its integers does not parse (it is then 0), so after false
// the content is not fit for writing.
bool ParseLine(const QStringList& f, PackageDbContent& content) {
    if (f[0] == QLatin1String("type") && f.size() == 4) {
        PackageDbType t;
        bool idOk = false, polarityOk = false;
        t.id = f[1].toInt(&idOk);
        t.name = f[2];
        t.polarity = f[3].toInt(&polarityOk);
        content.types.append(t);
        return idOk && polarityOk;
    }
    // Fifteen fields: the keyword, type id, name, alias and regex, then ten numbers, which mid(5)
    // takes.
    if (f[0] == QLatin1String("package") && f.size() == 5 + kNumberCount) {
        PackageDbPackage p;
        bool ok = false;
        p.typeId = f[1].toInt(&ok);
        p.name = f[2];
        p.alias = f[3];
        p.regex = f[4];
        p.numbers = f.mid(5);
        content.packages.append(p);
        return ok;
    }
    return false;
}

bool Run(QSqlQuery& query, const QString& statement, QString& error) {
    if (query.exec(statement)) return true;
    error = query.lastError().text();
    return false;
}

bool ExecPrepared(QSqlQuery& query, QString& error) {
    if (query.exec()) return true;
    error = query.lastError().text();
    return false;
}

bool WriteRows(QSqlDatabase& db, const PackageDbContent& content, QString& error) {
    QSqlQuery query(db);
    for (const char* statement : kSchema)
        if (!Run(query, QString::fromLatin1(statement), error)) return false;
    // The tables are created before the transaction starts; the rows share one transaction, which
    // spares SQLite a commit per insert.
    if (!Run(query, QStringLiteral("BEGIN"), error)) return false;
    for (const PackageDbType& t : content.types) {
        query.prepare(QStringLiteral("INSERT INTO tbl_comptype (id, name, polarity) VALUES (?, ?, ?)"));
        query.addBindValue(t.id);
        query.addBindValue(t.name);
        query.addBindValue(t.polarity);
        if (!ExecPrepared(query, error)) return false;
    }
    for (const PackageDbPackage& p : content.packages) {
        // The id column is left out because AUTOINCREMENT assigns it. Values are bound by
        // position, so the bind calls must keep the order of this column list.
        query.prepare(QStringLiteral(
            "INSERT INTO tbl_sub_comptype (comptypeid, name, alias, regex, length, lengthrange, height, "
            "heightrange, width, widthrange, pins, pitch, pinspace, sort) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?)"));
        query.addBindValue(p.typeId);
        query.addBindValue(p.name);
        query.addBindValue(p.alias);
        query.addBindValue(p.regex);
        // value(i) gives an empty string past the end of a shorter list, so the fourteen
        // placeholders are still all bound.
        for (int i = 0; i < kNumberCount; ++i) query.addBindValue(NumberOrText(p.numbers.value(i)));
        if (!ExecPrepared(query, error)) return false;
    }
    return Run(query, QStringLiteral("COMMIT"), error);
}

}  // namespace

bool ReadPackageSource(const QString& path, PackageDbContent& content, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("cannot read ") + path;
        return false;
    }
    QTextStream in(&file);
    in.setCodec("UTF-8");
    int number = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Counted before blank and comment lines are skipped, so the number in the message matches
        // the line in an editor.
        ++number;
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (!ParseLine(line.split(QLatin1Char('\t')), content)) {
            error = QStringLiteral("%1:%2: malformed line").arg(path).arg(number);
            return false;
        }
    }
    return true;
}

bool WritePackageDb(const QString& path, const QString& password, const PackageDbContent& content, QString& error) {
    RegisterSqlCipherDriver();
    // CREATE TABLE would fail on tables left from an earlier run.
    QFile::remove(path);
    const QString connection = QStringLiteral("package_db_writer");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("SQLITECIPHER"), connection);
        db.setDatabaseName(path);
        db.setPassword(password);
        db.setConnectOptions(QStringLiteral("SQLITECIPHER_CREATE"));
        if (db.open()) {
            ok = WriteRows(db, content, error);
            db.close();
        } else {
            error = db.lastError().text();
        }
    }
    // Qt wants no QSqlDatabase object left on a connection when it is removed; the block above
    // ends `db` first.
    QSqlDatabase::removeDatabase(connection);
    return ok;
}
