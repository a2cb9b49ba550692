#pragma once

#include <QObject>
#include <QString>

// Fills the process-wide component package table from an enciphered package
// database (driver "SQLITECIPHER", the build's package database password).
// Made on the stack for each load.
class zrPackageLoad : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // True when the table was filled: the database opened and gave at least
    // one component type. Otherwise the table is left as it was. An empty
    // path loads "dfmbominfo.db" of the program folder.
    bool Load(const QString& path);
};
