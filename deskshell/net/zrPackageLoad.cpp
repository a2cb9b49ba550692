/*
 * Reads component package rows from an SQLite file into a local table and, once that has worked,
 * hands the table to the SmtPackageInfoParser singleton. Load manages the database connection and
 * ReadTable runs the join and groups its rows by type name. Rows pass through PackageOf, which
 * takes columns by their aliases in the query, so query and readers must change together. A failed
 * open, a failed query or an empty result leaves the singleton untouched.
 */
#include "deskshell/net/zrPackageLoad.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include "auditcore/bomsmt/SmtPackageInfo.h"
#include "deskshell/net/NetFacadeSettings.h"
#include "deskshell/net/SqlCipherDriver.h"

namespace {

// Every package joined with its type, in the order the table keeps them.
constexpr const char* kPackageQuery =
    "SELECT t.id AS id, t.name AS key, t.polarity AS polarity, s.name AS name, s.alias AS alias, "
    "s.regex AS regex, s.length AS length, s.lengthrange AS lengthrange, s.height AS height, "
    "s.heightrange AS heightrange, s.width AS width, s.widthrange AS widthrange, s.pins AS pins, "
    "s.pitch AS pitch, s.pinspace AS pinspace, s.sort AS sort "
    "FROM tbl_sub_comptype s INNER JOIN tbl_comptype t ON s.comptypeid = t.id "
    "ORDER BY t.id ASC, s.sort ASC, s.pitch ASC";

std::string Text(const QSqlQuery& q, const char* column) {
    return q.value(QLatin1String(column)).toString().toStdString();
}

// The column read as a number; an empty or non-numeric value is 0.
double Number(const QSqlQuery& q, const char* column) {
    bool ok = false;
    const double value = q.value(QLatin1String(column)).toString().toDouble(&ok);
    return ok ? value : 0.0;
}

SmtPackageSubComptype PackageOf(const QSqlQuery& q) {
    SmtPackageSubComptype p;
    p.name = Text(q, "name");
    p.alias = Text(q, "alias");
    p.regex = Text(q, "regex");
    p.length = Number(q, "length");
    p.lengthrange = Number(q, "lengthrange");
    p.width = Number(q, "width");
    p.widthrange = Number(q, "widthrange");
    p.height = Number(q, "height");
    p.heightrange = Number(q, "heightrange");
    p.pinspace = Number(q, "pinspace");
    p.pitch = Number(q, "pitch");
    p.pins = static_cast<int>(Number(q, "pins"));
    return p;
}

// Groups the rows in one pass: the query sorts by type id, so the rows of a type follow each other
// and comparing with the last key is enough. Three rows keyed A, A, B give A two sub types and B
// one.
bool ReadTable(QSqlDatabase& db, SmtPackageTable& table) {
    QSqlQuery query(db);
    if (!query.exec(QString::fromLatin1(kPackageQuery))) return false;
    std::string previous;
    while (query.next()) {
        const std::string key = Text(query, "key");
        // A row without a type name is skipped, which also keeps an empty key from matching the
        // initial empty `previous`.
        if (key.empty()) continue;
        SmtPackageSubComptype package = PackageOf(query);
        if (key == previous) {
            table[key].subTypes.push_back(std::move(package));
            continue;
        }
        previous = key;
        SmtPackageComptype type;
        // Polarity belongs to the type, so it is taken from the first row of a run.
        type.polarity = query.value(QStringLiteral("polarity")).toInt();
        type.subTypes.push_back(std::move(package));
        table[key] = std::move(type);
    }
    return true;
}

}  // namespace

bool zrPackageLoad::Load(const QString& path) {
    const QString file =
        path.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/dfmbominfo.db") : path;
    RegisterSqlCipherDriver();
    const QString connection = QString::fromLatin1(QSqlDatabase::defaultConnection);
    // The default connection name is reused, so an earlier connection under it has to go before
    // addDatabase.
    if (QSqlDatabase::contains(connection)) QSqlDatabase::removeDatabase(connection);
    SmtPackageTable table;
    bool loaded = false;
    {
        // The handle lives in its own block because removeDatabase below needs every QSqlDatabase
        // and query on the connection to be gone first.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("SQLITECIPHER"));
        db.setDatabaseName(file);
        db.setPassword(net_facade_settings::PackageDbPassword());
        if (db.open()) {
            loaded = ReadTable(db, table) && !table.empty();
            db.close();
        }
    }
    // The connection is dropped at once, so no file stays open: a candidate
    // can be deleted and the installed file replaced right after.
    QSqlDatabase::removeDatabase(connection);
    if (loaded) SmtPackageInfoParser::GetInstance()->SetPackageInfo(table);
    return loaded;
}
