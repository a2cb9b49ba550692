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

// Where the rules are read: the user's own "sys.json" in the per-user data
// folder when there is one, else the program folder's.
QString auditRuleReadPath(const QString& programDir, const QString& dataDir);
// Where the rules are saved: the file they are read from when it (or, for a
// new file, its folder) can be written, else the per-user data folder; a
// program folder of a system-wide install is never written then.
QString auditRuleSavePath(const QString& programDir, const QString& dataDir);

// Reads a rule file (or resource). Elements that are not objects or have no
// member are skipped; the key of an element is the first of its member
// names in ascending order; a rule that is not an object reads empty.
AuditRuleList readAuditRules(const QString& path);
// The same reading of text already loaded.
AuditRuleList parseAuditRules(const QByteArray& text);

// A rule file read as readAuditRules does; a damaged one (there, but not
// a rule file) as far as it is sound: its entries up to the first one that
// cannot be read, every built-in rule it lacks (and every field a rule
// lacks) taken from the defaults, in the built-in order, entries of other
// keys after them, with the status Read. `damaged` tells which case it was.
AuditRuleList readAuditRulesOrDefaults(const QString& path, bool* damaged);
// True the first time it is asked about a path in this process: a damaged
// file is told about once.
bool firstWordOnDamagedRules(const QString& path);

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
