#pragma once

// The hole analyser's header comes before any Qt header (its members named
// "slots" would meet Qt's keyword macro), so every test file of the program
// includes this header first.
#include "auditcore/drillmask/DrillAnalyze.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "auditcore/framework/ResultBase.h"
#include "auditcore/workspace/ZrWorkspace.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/audititems/ZrAuditItem.h"
#include "deskshell/audititems/tests/log_test_support.h"
#include "deskshell/auditrules/AuditRuleFile.h"

namespace padedge {

// Sets the process-wide interrupt flag for one scope.
struct ScopedInterrupt {
    ScopedInterrupt() { ZrWorkspace::setInterrupt(true); }
    ~ScopedInterrupt() { ZrWorkspace::setInterrupt(false); }
    ScopedInterrupt(const ScopedInterrupt&) = delete;
    ScopedInterrupt& operator=(const ScopedInterrupt&) = delete;
};

// Runs the item with the interrupt flag set.
inline void RunInterrupted(ZrAuditItem& item) {
    ScopedInterrupt stop;
    item.Run();
}

// The records an item filed under one layer and kind (an empty list when
// there are none; nothing is inserted into the context's map).
inline std::vector<ResultBase*> Filed(const ZrAuditContext& context, const QString& item, const QString& layer,
                                      const QString& kind) {
    return context.results.value(item).value(layer).value(kind);
}

// Every record an item filed under the kind, over all layers.
inline std::vector<ResultBase*> FiledInKind(const ZrAuditContext& context, const QString& item, const QString& kind) {
    std::vector<ResultBase*> all;
    const auto layers = context.results.value(item);
    for (auto layer = layers.begin(); layer != layers.end(); ++layer) {
        const std::vector<ResultBase*> records = layer.value().value(kind);
        all.insert(all.end(), records.begin(), records.end());
    }
    return all;
}

inline std::vector<double> Values(const std::vector<ResultBase*>& records) {
    std::vector<double> values;
    for (const ResultBase* r : records) values.push_back(r->value);
    return values;
}

inline std::vector<bool> PassFlags(const std::vector<ResultBase*>& records) {
    std::vector<bool> flags;
    for (const ResultBase* r : records) flags.push_back(r->overLimit);
    return flags;
}

// The indices of the kinds whose message is not empty.
inline std::vector<int> MessageKinds(const QStringList& messages) {
    std::vector<int> kinds;
    for (int k = 0; k < messages.size(); ++k)
        if (!messages[k].isEmpty()) kinds.push_back(k);
    return kinds;
}

// The value cells of an item's last record line in the log: without the
// input path and the run time.
inline std::vector<std::string> ValueCells(const LogFolder& log, const std::string& itemName) {
    const std::vector<std::string> lines = log.Lines(itemName);
    if (lines.size() < 2) return {};
    std::vector<std::string> cells = SplitCsv(lines.back());
    if (cells.size() < 2) return {};
    return std::vector<std::string>(cells.begin() + 1, cells.end() - 1);
}

// Writes the item's log line into a fresh log folder and returns its value
// cells.
inline std::vector<std::string> LoggedValues(ZrAuditItem& item) {
    LogFolder log;
    item.SetFilePath(QStringLiteral("/in/board"));
    item.writeAuditLog();
    return ValueCells(log, item.GetName().toStdString());
}

// The shipped rule of an item, as the built-in rule file gives it.
inline QJsonObject ShippedRule(const char* key) {
    return builtinAuditRule(QString::fromLatin1(key));
}

// The shipped rule with some fields replaced.
inline QJsonObject RuleWith(const char* key, const QJsonObject& changes) {
    QJsonObject rule = ShippedRule(key);
    for (auto it = changes.begin(); it != changes.end(); ++it) rule.insert(it.key(), it.value());
    return rule;
}

}  // namespace padedge
