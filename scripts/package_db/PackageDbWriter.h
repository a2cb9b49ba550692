#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// One component type of a package database ("tbl_comptype").
struct PackageDbType {
    int id = 0;
    QString name;
    int polarity = 0;
};

// One package ("tbl_sub_comptype"). The numbers are kept as the text
// source writes them: a decimal text is stored as a number, any other text
// (an empty one too) as that text.
struct PackageDbPackage {
    int typeId = 0;
    QString name;
    QString alias;
    QString regex;
    // length, lengthrange, height, heightrange, width, widthrange, pins,
    // pitch, pinspace, sort
    QStringList numbers;
};

struct PackageDbContent {
    QVector<PackageDbType> types;
    QVector<PackageDbPackage> packages;
};

// Reads the tab-separated text source: "type" lines (id, name, polarity)
// and "package" lines (type id, name, alias, regex and the ten numbers);
// "#" starts a comment line. False with `error` set on a malformed line.
bool ReadPackageSource(const QString& path, PackageDbContent& content, QString& error);

// Writes a fresh database enciphered with `password` through the driver
// "SQLITECIPHER" (an existing file is replaced). False with `error` set.
bool WritePackageDb(const QString& path, const QString& password, const PackageDbContent& content, QString& error);
