/*
 * Fills a data folder with the files the program starts from, trying the program folder first and
 * the built-in resources second, with CopyWhole as the single place that writes.
 */
#include "deskshell/shell/ZrDataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "deskshell/shell/ZrLog.h"

namespace zrdata {

QString DefaultDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Pellora");
}

bool CopyWhole(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = in.readAll();
    QSaveFile out(target);
    // QSaveFile writes to a temporary file that replaces the target only on commit, so a failed
    // open or a short write leaves an earlier target as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        ZrLogWarn(QStringLiteral("cannot write %1").arg(target));
        return false;
    }
    return true;
}

bool CopyIfMissing(const QString& programDir, const QString& dataDir, const QString& name)
{
    const QString target = dataDir + QLatin1Char('/') + name;
    if (QFileInfo::exists(target)) return false;
    const QString source = programDir + QLatin1Char('/') + name;
    if (!QFileInfo(source).isFile()) return false;
    return CopyWhole(source, target);
}

void Provision(const QString& programDir, const QString& dataDir)
{
    QDir().mkpath(dataDir);
    const QString basic = QStringLiteral("basic.json");
    const QString parameters = QStringLiteral("parameters.json");
    // CopyIfMissing returns false both for a file that is already there and for a failed copy, so
    // the existence test has to come first; without it the built-in file would replace an existing
    // basic.json.
    if (!QFileInfo::exists(dataDir + QLatin1Char('/') + basic) && !CopyIfMissing(programDir, dataDir, basic))
        CopyWhole(QStringLiteral(":/data/basic.json"), dataDir + QLatin1Char('/') + basic);
    for (const char* name : {"parameters.json", "mm", "history", "dfmbominfo.db"})
        CopyIfMissing(programDir, dataDir, QString::fromLatin1(name));
    if (!QFileInfo::exists(dataDir + QLatin1Char('/') + parameters))
        CopyWhole(QStringLiteral(":/data/parameters.json"), dataDir + QLatin1Char('/') + parameters);
}

}  // namespace zrdata
