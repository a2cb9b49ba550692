/*
 * Builds the audit items of a run from a rule list. Both public functions share one loop, which
 * filters the entries, calls the creator found in auditItemRegistry and hands each new item to a
 * callback; only the callback differs between window and headless run. registerAuditItems must
 * have run first, because an empty registry yields no items.
 */
#include "deskshell/audititems/AuditItemBuilder.h"

#include <QtGlobal>
#include <functional>

#include "deskshell/audititems/AuditItemRegistry.h"
#include "deskshell/audititems/ZrAuditItem.h"

namespace {

// Creates the item of every enabled, registered entry in rule order and lets
// `configure` set it up. A creator that returns null is logged and skipped.
AuditItemList createItems(const AuditRuleList& rules, ZrAuditContext* context,
                          const std::function<void(ZrAuditItem*, const AuditRuleEntry&)>& configure) {
    AuditItemList list;
    // Copied before the loop, so the caller sees the file's status even when the list stays empty.
    list.status = rules.status;
    for (const AuditRuleEntry& entry : rules.entries) {
        if (isNonItemRuleKey(entry.key) || !auditRuleEnabled(entry.rule)) continue;
        auto creator = auditItemRegistry.constFind(entry.key);
        // The key filter above looks at the static table, this lookup at the filled registry, so
        // an entry needs both.
        if (creator == auditItemRegistry.constEnd() || !creator.value()) continue;
        ZrAuditItem* item = creator.value()(context);
        if (!item) {
            qWarning("audit item %s could not be created; skipped", qPrintable(entry.key));
            continue;
        }
        configure(item, entry);
        list.items.push_back(item);
    }
    return list;
}

}  // namespace

bool isNonItemRuleKey(const QString& key) {
    return findAuditItemByKey(key) == nullptr;
}

AuditItemList createAuditItems(const AuditRuleList& rules, ZrAuditContext* context, const QString& language) {
    return createItems(rules, context, [&language](ZrAuditItem* item, const AuditRuleEntry& entry) {
        item->SetLanguage(language);
        item->SetJsonObject(entry.rule);
        item->SetKey(entry.key);
    });
}

AuditItemList createHeadlessAuditItems(const AuditRuleList& rules, ZrAuditContext* context,
                                       const QString& filePath) {
    return createItems(rules, context, [&filePath](ZrAuditItem* item, const AuditRuleEntry& entry) {
        item->SetJsonObject(entry.rule);
        item->SetFilePath(filePath);
    });
}
