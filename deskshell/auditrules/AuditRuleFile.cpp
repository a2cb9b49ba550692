#include "deskshell/auditrules/AuditRuleFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSaveFile>

namespace {

// The key of an entry: the first member name in ascending order (QJsonObject
// keeps its members sorted).
bool entryOf(const QJsonValue& element, AuditRuleEntry& entry) {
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
    bool hasKey = false;
    for (const AuditRuleEntry& entry : entries) hasKey = hasKey || entry.key == key;
    QVector<AuditRuleEntry> kept;
    for (AuditRuleEntry& entry : entries) {
        if (entry.key == renamed) {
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

AuditRuleList parseAuditRules(const QByteArray& text) {
    AuditRuleList list;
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
    for (const AuditRuleEntry& entry : entries) rules.append(QJsonObject{{entry.key, entry.rule}});
    const QJsonObject board{{QStringLiteral("1oz"), rules}};
    const QByteArray text = QJsonDocument(QJsonObject{{QStringLiteral("ZiviDuzor"), board}}).toJson();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

bool auditRuleEnabled(const QJsonObject& rule) { return rule.value(QStringLiteral("action")).toInt(0) == 1; }

QJsonObject builtinAuditRule(const QString& key) {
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
