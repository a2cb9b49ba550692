#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVector>

// The audit rule file "sys.json": "ZiviDuzor" / "1oz" holds one entry per
// rule, each an object whose member name is the rule key and whose value is
// the rule object ("action" and the rule's limit fields).

// How a rule file was read.
enum class AuditRuleStatus {
    Read,          // the file was read; its entries follow
    Missing,       // the file is missing or cannot be read
    NotRuleFile,   // not JSON, or without the "ZiviDuzor" / "1oz" array
};

// One entry of "1oz": its key and rule object.
struct AuditRuleEntry {
    QString key;
    QJsonObject rule;
};

struct AuditRuleList {
    AuditRuleStatus status = AuditRuleStatus::Missing;
    QVector<AuditRuleEntry> entries;  // in file order
};

// The built-in defaults.
inline const char* auditRuleResourcePath() { return ":/data/sys_reset.json"; }
// The program folder + "/sys.json".
QString auditRuleFilePath();

// Reads a rule file (or resource). Elements that are not objects or have no
// member are skipped; the key of an element is the first of its member
// names in ascending order; a rule that is not an object reads empty.
AuditRuleList readAuditRules(const QString& path);
// The same reading of text already loaded.
AuditRuleList parseAuditRules(const QByteArray& text);

// Writes the entries as a rule file ({"ZiviDuzor": {"1oz": [...]}} in Qt's
// indented JSON) through a temporary file that replaces `path` only once it
// is complete, so a failed write leaves the old file as it was. On failure
// returns false with the reason in `error`.
bool writeAuditRules(const QString& path, const QVector<AuditRuleEntry>& entries, QString* error);

// "action" read as an integer with default 0 is exactly 1.
bool auditRuleEnabled(const QJsonObject& rule);

// The built-in rule object of a key (first entry of that key), empty when
// the defaults have no such key.
QJsonObject builtinAuditRule(const QString& key);

// A text for log lines.
QString auditRuleStatusText(AuditRuleStatus status);
