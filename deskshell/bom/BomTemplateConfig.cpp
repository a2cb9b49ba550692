/*
 * Holds the column codes of a BOM export and merges them into a JSON settings file. A save starts
 * from the file's present top object, replaces one member and writes the whole object back. What
 * it stores comes from columns(), so the built-in order is written out too when no codes were set.
 */
#include "deskshell/bom/BomTemplateConfig.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include "deskshell/shell/ZrDataFolder.h"

namespace {

const char* const kTitleKey = "bomtitle";
const char* const kCodeKey = "code";

// The top object of an existing settings file; an empty object when the
// file is no JSON object. False when the file cannot be read.
bool ReadTopObject(const QString& path, QJsonObject& top)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    top = QJsonDocument::fromJson(file.readAll()).object();
    return true;
}

QJsonArray TitleArray(const QVector<int>& codes)
{
    QJsonArray titles;
    // The array order carries the column order: codes {4, 0} become [{"code": 4}, {"code": 0}].
    for (int code : codes)
        titles.append(QJsonObject{{QLatin1String(kCodeKey), code}});
    return titles;
}

bool WriteWhole(const QString& path, const QJsonObject& top)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    const QByteArray text = QJsonDocument(top).toJson(QJsonDocument::Indented);
    // A short write skips commit(), and QSaveFile then discards its temporary file on destruction.
    return file.write(text) == text.size() && file.commit();
}

}  // namespace

BomTemplateConfig::BomTemplateConfig()
    : settingsPath(zrdata::DefaultDataFolder() + QStringLiteral("/bomtemplate.json"))
{
}

BomTemplateConfig* BomTemplateConfig::instance()
{
    // Never freed: the template lives as long as the process.
    static BomTemplateConfig* const config = new BomTemplateConfig;
    return config;
}

QVector<int> BomTemplateConfig::defaultColumns()
{
    return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
}

QVector<int> BomTemplateConfig::columns() const
{
    // Empty stands for "not set"; setColumns keeps that meaning by never storing an empty list.
    return currentColumns.isEmpty() ? defaultColumns() : currentColumns;
}

void BomTemplateConfig::setColumns(const QVector<int>& codes)
{
    if (!codes.isEmpty())
        currentColumns = codes;
}

bool BomTemplateConfig::save(const QString& path) const
{
    const QString target = path.isEmpty() ? settingsPath : path;
    if (target.isEmpty())
        return false;
    QJsonObject top;
    // A missing file starts from an empty object, but an existing one that cannot be read ends the
    // save: going on would drop its other members.
    if (QFileInfo::exists(target) && !ReadTopObject(target, top))
        return false;
    top.insert(QLatin1String(kTitleKey), TitleArray(columns()));
    return WriteWhole(target, top);
}
