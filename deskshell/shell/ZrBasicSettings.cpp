/*
 * Reads and writes single settings in one JSON file, with no copy kept between calls: a getter
 * parses the file anew, and a setter reads it, changes its keys and replaces it whole. Both paths
 * share the parser that rescues the sound part of a damaged file. Getters supply the defaults and
 * limits, while setters store values as given. Writing needs an existing file, as a missing one is
 * not created.
 */
#include "deskshell/shell/ZrBasicSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>

#include "deskshell/settings/ZrDamagedFileNotice.h"
#include "deskshell/settings/ZrJsonSalvage.h"
#include "deskshell/shell/ZrApp.h"
#include "deskshell/shell/ZrLog.h"

namespace {

const QString kBasic = QStringLiteral("basic.json");

QJsonObject One(const char* key, const QJsonValue& value)
{
    QJsonObject o;
    o.insert(QLatin1String(key), value);
    return o;
}

bool IsFolder(const QString& path)
{
    // A stored folder that has since been removed fails this test, and the caller falls back to
    // its default.
    return !path.isEmpty() && QFileInfo(path).isDir();
}

}  // namespace

ZrBasicSettings::ZrBasicSettings() : ZrBasicSettings(ZrApp::GetInstance()->GetDataPath()) {}

ZrBasicSettings::ZrBasicSettings(const QString& dataFolder)
    : ZrBasicSettings(dataFolder, dataFolder + QLatin1Char('/') + kBasic)
{
}

ZrBasicSettings::ZrBasicSettings(const QString& dataFolder, const QString& file)
    : m_dataFolder(dataFolder), m_file(file)
{
}

ZrBasicSettings ZrBasicSettings::ForFile(const QString& file)
{
    // The file's own folder serves as the data folder, so the default cache folders lie beside the
    // file.
    return ZrBasicSettings(QFileInfo(file).absolutePath(), file);
}

// Valid JSON whose root is an array also counts as damaged, as does an empty file. Nothing is
// written here; a damaged file is only noted and replaced at the next Write.
QJsonObject ZrBasicSettings::ParseOrSalvage(const QByteArray& bytes, bool* damaged) const
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    *damaged = error.error != QJsonParseError::NoError || !document.isObject();
    if (!*damaged) return document.object();
    // The settings before the damage are kept; the others fall back to
    // their defaults.
    const QJsonObject sound = soundObjectMembers(bytes);
    noteDamagedFile(m_file, QCoreApplication::translate("ZrBasicSettings",
                                                        "The settings file %1 is damaged: the %2 settings before the "
                                                        "damage were read, the others were taken from the defaults. "
                                                        "The file is written again whole at the next change of a "
                                                        "setting.")
                                .arg(QDir::toNativeSeparators(m_file))
                                .arg(sound.size()));
    return sound;
}

// True means the file could be opened, not that it was sound: a damaged file yields the rescued
// settings and true.
bool ZrBasicSettings::Read(QJsonObject& object) const
{
    object = QJsonObject();
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly)) return false;
    bool damaged = false;
    object = ParseOrSalvage(file.readAll(), &damaged);
    return true;
}

QJsonObject ZrBasicSettings::ReadOrEmpty() const
{
    QJsonObject object;
    Read(object);
    return object;
}

bool ZrBasicSettings::WriteObject(const QJsonObject& object) const
{
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    QSaveFile out(m_file);
    // The bytes go to a temporary file that takes the old one's place at commit, so a failure on
    // the way leaves the old settings intact.
    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit()) return true;
    ZrLogWarn(QStringLiteral("cannot write the settings file %1").arg(m_file));
    return false;
}

bool ZrBasicSettings::Write(const QJsonObject& keys) const
{
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly)) {
        ZrLogWarn(QStringLiteral("cannot read the settings file %1; nothing written").arg(m_file));
        return false;
    }
    // Read afresh before each change, so that keys set through another object since then are
    // carried over.
    const QByteArray bytes = file.readAll();
    file.close();
    bool damaged = false;
    QJsonObject object = ParseOrSalvage(bytes, &damaged);
    if (damaged) {
        // The file is replaced by what was sound and the written keys: keep
        // what it held.
        QSaveFile bad(m_file + QStringLiteral(".bad"));
        // Done before the settings file is replaced. A failed copy is logged but does not stop the
        // new settings from being written.
        const bool kept = bad.open(QIODevice::WriteOnly) && bad.write(bytes) == bytes.size() && bad.commit();
        ZrLogWarn(QStringLiteral("the settings file %1 is not a JSON object; %2")
                      .arg(m_file, kept ? QStringLiteral("its bytes are kept in basic.json.bad")
                                        : QStringLiteral("its bytes could not be kept")));
    }
    // Replaces equal keys and leaves the others: ShowDemo 1 and SnapType 2, written with SnapType
    // 3, become ShowDemo 1 and SnapType 3.
    for (auto it = keys.begin(); it != keys.end(); ++it) object.insert(it.key(), it.value());
    return WriteObject(object);
}

QString ZrBasicSettings::GetCachePath() const
{
    const QString path = ReadOrEmpty().value(QStringLiteral("Cache_path")).toString();
    return IsFolder(path) ? path : m_dataFolder;
}

// The path is stored unchecked; one that is no folder is saved, yet GetCachePath answers with the
// data folder.
bool ZrBasicSettings::SetCachePath(const QString& path) const
{
    return Write(One("Cache_path", path));
}

int ZrBasicSettings::GetCacheTime() const
{
    // A missing key, a text or a fraction such as 3.5 gives the default 2. Lower numbers are
    // raised to 2, so a stored 0 reads as 2 and a stored 5 stays 5.
    const int days = ReadOrEmpty().value(QStringLiteral("Cache_time")).toInt(2);
    return days < 2 ? 2 : days;
}

bool ZrBasicSettings::SetCacheTime(int days) const
{
    return Write(One("Cache_time", days));
}

QString ZrBasicSettings::GetStackCachePath() const
{
    const QString path = ReadOrEmpty().value(QStringLiteral("Stack_cache_path")).toString();
    if (IsFolder(path)) return path;
    const QString stack = m_dataFolder + QStringLiteral("/stack");
    // Reading has a side effect here: the default folder is created when it is missing. A folder
    // the user chose is not created.
    QDir().mkpath(stack);
    return stack;
}

bool ZrBasicSettings::SetStackCachePath(const QString& path) const
{
    return Write(One("Stack_cache_path", path));
}

QString ZrBasicSettings::GetLanguage() const
{
    return ReadOrEmpty().value(QStringLiteral("Language")).toString();
}

int ZrBasicSettings::GetLanguageSys() const
{
    return ReadOrEmpty().value(QStringLiteral("Language_sys")).toInt(0);
}

bool ZrBasicSettings::SetLanguage(const QString& code) const
{
    // Both keys go out in one write, so the file does not hold a new language beside an old
    // Language_sys.
    QJsonObject keys = One("Language", code);
    keys.insert(QStringLiteral("Language_sys"), 1);
    return Write(keys);
}

int ZrBasicSettings::GetShowDemo() const
{
    return ReadOrEmpty().value(QStringLiteral("ShowDemo")).toInt(0);
}

bool ZrBasicSettings::SetShowDemo(int value) const
{
    return Write(One("ShowDemo", value));
}

int ZrBasicSettings::GetSnapType() const
{
    // As with the other number settings, a missing or non-numeric value gives the default; no
    // range is checked, so the caller has to cope with unknown numbers.
    return ReadOrEmpty().value(QStringLiteral("SnapType")).toInt(0);
}

bool ZrBasicSettings::SetSnapType(int type) const
{
    return Write(One("SnapType", type));
}

int ZrBasicSettings::GetUpdateState() const
{
    return ReadOrEmpty().value(QStringLiteral("UpdateState")).toInt(0);
}

bool ZrBasicSettings::SetUpdateState(int value) const
{
    return Write(One("UpdateState", value));
}

bool ZrBasicSettings::GetFreeRegister() const
{
    // On unless a number 0 is stored. A JSON true or false is no number and reads as the default
    // 1, which is why the setter writes 1 or 0.
    return ReadOrEmpty().value(QStringLiteral("FreeRegister")).toInt(1) != 0;
}

bool ZrBasicSettings::SetFreeRegister(bool on) const
{
    return Write(One("FreeRegister", on ? 1 : 0));
}

QString ZrBasicSettings::GetHistoryPath() const
{
    return ReadOrEmpty().value(QStringLiteral("history_path")).toString();
}

// Changes the file alone. ZrApp keeps its own copy of this path, so a change the running interface
// should see goes through ZrApp::SetHistoryPath.
bool ZrBasicSettings::SetHistoryPath(const QString& path) const
{
    return Write(One("history_path", path));
}

int ZrBasicSettings::GetTabCurrentIndex() const
{
    // The stored index may exceed the number of tabs now present, so the caller has to check it.
    return ReadOrEmpty().value(QStringLiteral("tab_current_index")).toInt(0);
}

bool ZrBasicSettings::SetTabCurrentIndex(int index) const
{
    return Write(One("tab_current_index", index));
}

bool ZrBasicSettings::GetCloseState() const
{
    // This key is a real JSON boolean, unlike FreeRegister: a stored number 1 would read as false.
    return ReadOrEmpty().value(QStringLiteral("CLOSESTATE")).toBool(false);
}

bool ZrBasicSettings::SetCloseState(bool hideOnly) const
{
    return Write(One("CLOSESTATE", hideOnly));
}

QString ZrBasicSettings::GetTgzWorkDir() const
{
    const QString path = ReadOrEmpty().value(QStringLiteral("tgz_work_dir")).toString();
    // A stored path is returned without testing that it exists. The default follows the cache
    // folder: with Cache_path /data/cache, an existing folder, it is /data/cache/tgzWorkDir, and
    // it is not created here.
    return path.isEmpty() ? GetCachePath() + QStringLiteral("/tgzWorkDir") : path;
}

bool ZrBasicSettings::SetTgzWorkDir(const QString& path) const
{
    return Write(One("tgz_work_dir", path));
}
