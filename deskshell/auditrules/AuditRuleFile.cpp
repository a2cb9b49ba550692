/*
 * Locates, reads, repairs and writes the JSON file that holds the audit rules. A caller picks a
 * path with the read or save helper; the bytes then go through parseAuditRules, which turns the
 * rule array into key and object pairs and brings an old key name up to date.
 * readAuditRulesOrDefaults tries that same parser first, and salvages entries from the raw text
 * and merges them over the built-in rules just for a file that is present but rejected. The status
 * matters as well as the entries, because a well-formed file can also hold an empty list.
 */
#include "deskshell/auditrules/AuditRuleFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSaveFile>
#include <QSet>

#include "deskshell/settings/ZrJsonSalvage.h"

namespace {

// The key of an entry: the first member name in ascending order (QJsonObject
// keeps its members sorted).
bool entryOf(const QJsonValue& element, AuditRuleEntry& entry) {
    // A false return leaves `entry` as it was. For {"b": {}, "a": {"action": 1}} the key is "a"
    // and the "b" member is not kept.
    if (!element.isObject()) return false;
    QJsonObject object = element.toObject();
    if (object.isEmpty()) return false;
    auto first = object.constBegin();
    entry.key = first.key();
    entry.rule = first.value().toObject();
    return true;
}

// Rule files written by earlier builds keep the BOM value check under
// "Value_check": it is read as "Specification", unless the file holds that
// key itself (then the renamed entry is dropped).
void readRenamedKeys(QVector<AuditRuleEntry>& entries) {
    const QString renamed = QStringLiteral("Value_check");
    const QString key = QStringLiteral("Specification");
    // The whole list is searched before anything is renamed, because an entry with the current key
    // may stand after the old one.
    bool hasKey = false;
    for (const AuditRuleEntry& entry : entries) hasKey = hasKey || entry.key == key;
    QVector<AuditRuleEntry> kept;
    for (AuditRuleEntry& entry : entries) {
        if (entry.key == renamed) {
            // hasKey also turns true after the first rename, so two old entries and no current one
            // give a single "Specification", taken from the first.
            if (hasKey) continue;
            entry.key = key;
            hasKey = true;
        }
        kept.append(entry);
    }
    entries.swap(kept);
}

}  // namespace

QString auditRuleFilePath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/sys.json"); }

namespace {

const QString kRuleFileName = QStringLiteral("/sys.json");

// The file is replaced through a new file beside it: its folder must take
// one, and an existing file must be writable.
bool CanWrite(const QString& path) {
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    return folder.isDir() && folder.isWritable() && (!file.exists() || file.isWritable());
}

}  // namespace

QString auditRuleReadPath(const QString& programDir, const QString& dataDir) {
    const QString own = dataDir + kRuleFileName;
    // With an empty data folder `own` would be "/sys.json" in the root directory, so that case
    // must not count as the user's file.
    if (!dataDir.isEmpty() && QFileInfo(own).isFile()) return own;
    return programDir + kRuleFileName;
}

QString auditRuleSavePath(const QString& programDir, const QString& dataDir) {
    const QString read = auditRuleReadPath(programDir, dataDir);
    // Without a data folder there is no alternative, so the read path is returned even if it is
    // not writable, and the later write reports the failure.
    if (CanWrite(read) || dataDir.isEmpty()) return read;
    QDir().mkpath(dataDir);
    // Once a file is saved here, auditRuleReadPath prefers it, so the next read with the same
    // folders finds the saved rules.
    return dataDir + kRuleFileName;
}

AuditRuleList parseAuditRules(const QByteArray& text) {
    AuditRuleList list;
    // Set ahead of the checks so that each early return below reports it. An empty "1oz" array
    // passes them and ends as Read with no entries.
    list.status = AuditRuleStatus::NotRuleFile;
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return list;
    QJsonValue board = document.object().value(QStringLiteral("ZiviDuzor"));
    if (!board.isObject()) return list;
    QJsonValue rules = board.toObject().value(QStringLiteral("1oz"));
    if (!rules.isArray()) return list;
    list.status = AuditRuleStatus::Read;
    for (const QJsonValue& element : rules.toArray()) {
        AuditRuleEntry entry;
        if (entryOf(element, entry)) list.entries.append(entry);
    }
    readRenamedKeys(list.entries);
    return list;
}

AuditRuleList readAuditRules(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives the default list, whose status is Missing. Both failures
    // are logged here, since parseAuditRules has no path to name.
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("audit rules %s: %s", qPrintable(path), qPrintable(auditRuleStatusText(AuditRuleStatus::Missing)));
        return AuditRuleList();
    }
    AuditRuleList list = parseAuditRules(file.readAll());
    if (list.status != AuditRuleStatus::Read)
        qWarning("audit rules %s: %s", qPrintable(path), qPrintable(auditRuleStatusText(list.status)));
    return list;
}

bool writeAuditRules(const QString& path, const QVector<AuditRuleEntry>& entries, QString* error) {
    QJsonArray rules;
    // Each key becomes the sole member of its own element, so entryOf finds the same key on
    // reading back, and order and repeated keys survive.
    for (const AuditRuleEntry& entry : entries) rules.append(QJsonObject{{entry.key, entry.rule}});
    const QJsonObject board{{QStringLiteral("1oz"), rules}};
    const QByteArray text = QJsonDocument(QJsonObject{{QStringLiteral("ZiviDuzor"), board}}).toJson();
    QSaveFile file(path);
    // The conditions run in order: commit is reached only after every byte was accepted. If an
    // earlier one fails, QSaveFile discards its temporary file when it is destroyed.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

namespace {

// The elements of the "1oz" array of a text that does not parse, as far as
// they are whole: each one a balanced object that parses alone.
QVector<AuditRuleEntry> SoundEntries(const QByteArray& text) {
    QVector<AuditRuleEntry> entries;
    // There is no parsed tree to walk here, so the array is found by text: the first quoted key,
    // then the first '[' after it.
    const int key = text.indexOf("\"1oz\"");
    int at = key < 0 ? -1 : text.indexOf('[', key);
    if (at < 0) return entries;
    ++at;
    while (true) {
        while (at < text.size() && text[at] != '{' && text[at] != ']') ++at;
        if (at >= text.size() || text[at] == ']') break;
        // `end` is the index of the object's last character. With at = 10 and end = 24, 15 bytes
        // are cut out and the scan goes on at 25.
        const int end = jsonValueEnd(text, at);
        if (end < 0) break;
        const QJsonDocument element = QJsonDocument::fromJson(text.mid(at, end - at + 1));
        AuditRuleEntry entry;
        // Salvage stops at the first bad element instead of skipping it; what was collected before
        // it is kept.
        if (!element.isObject() || !entryOf(QJsonValue(element.object()), entry)) break;
        entries.append(entry);
        at = end + 1;
    }
    return entries;
}

}  // namespace

AuditRuleList readAuditRulesOrDefaults(const QString& path, bool* damaged) {
    if (damaged) *damaged = false;
    QFile file(path);
    const bool present = file.open(QIODevice::ReadOnly);
    const QByteArray text = present ? file.readAll() : QByteArray();
    AuditRuleList read = present ? parseAuditRules(text) : AuditRuleList();
    if (damaged) *damaged = present && read.status != AuditRuleStatus::Read;
    // An absent file returns here as Missing with no entries; the defaults are not put in its
    // place.
    if (!present || read.status == AuditRuleStatus::Read) return read;
    read.entries = SoundEntries(text);
    const AuditRuleList defaults = readAuditRules(QString::fromLatin1(auditRuleResourcePath()));
    AuditRuleList out;
    out.status = AuditRuleStatus::Read;
    // One flag per salvaged entry, so that each lands in the result exactly once.
    QVector<bool> used(read.entries.size(), false);
    for (const AuditRuleEntry& builtin : defaults.entries) {
        AuditRuleEntry entry = builtin;
        for (int i = 0; i < read.entries.size(); ++i) {
            if (used[i] || read.entries[i].key != builtin.key) continue;
            used[i] = true;
            // Fields from the file overwrite the built-in ones and the rest stay. A default
            // "action" of 1 with a salvaged 0 gives 0, while limits the file lacks keep their
            // defaults.
            for (auto field = read.entries[i].rule.constBegin(); field != read.entries[i].rule.constEnd(); ++field)
                entry.rule.insert(field.key(), field.value());
            break;
        }
        out.entries.append(entry);
    }
    // Leftovers are keys the defaults lack, and repeats of a key whose built-in entry is already
    // matched.
    for (int i = 0; i < read.entries.size(); ++i)
        if (!used[i]) out.entries.append(read.entries[i]);
    return out;
}

bool firstWordOnDamagedRules(const QString& path) { return firstWordOnDamagedFile(path); }

// toInt falls back to 0 for a missing value and for anything that is not a whole number, so true,
// "1" and 1.5 all count as disabled.
bool auditRuleEnabled(const QJsonObject& rule) { return rule.value(QStringLiteral("action")).toInt(0) == 1; }

QJsonObject builtinAuditRule(const QString& key) {
    // Read on the first call and kept for the life of the process, so later lookups do not parse
    // the resource again.
    static const AuditRuleList defaults = readAuditRules(QString::fromLatin1(auditRuleResourcePath()));
    for (const AuditRuleEntry& entry : defaults.entries)
        if (entry.key == key) return entry.rule;
    return QJsonObject();
}

QString auditRuleStatusText(AuditRuleStatus status) {
    switch (status) {
    case AuditRuleStatus::Read:
        return QStringLiteral("read");
    case AuditRuleStatus::Missing:
        return QStringLiteral("file missing or unreadable");
    case AuditRuleStatus::NotRuleFile:
        return QStringLiteral("not a rule file");
    }
    return QString();
}
