#pragma once

#include <QString>
#include <vector>

#include "deskshell/auditrules/AuditRuleFile.h"

class ZrAuditContext;
class ZrAuditItem;

// The items of one run, made from a rule list in rule order; the caller owns
// them and deletes them before the context. `status` is the rule file's, so
// that a missing or broken file is not mistaken for a board without findings.
struct AuditItemList {
    AuditRuleStatus status = AuditRuleStatus::Missing;
    std::vector<ZrAuditItem*> items;
};

// For the audit window: every enabled, registered entry gets an item with
// language, rule object and key set.
AuditItemList createAuditItems(const AuditRuleList& rules, ZrAuditContext* context, const QString& language);
// For the headless run: rule object and input path set.
AuditItemList createHeadlessAuditItems(const AuditRuleList& rules, ZrAuditContext* context,
                                       const QString& filePath);

// True for the rule keys no item is built for: every key without a row in
// the item table, such as the five BOM switches and "SquareHole".
bool isNonItemRuleKey(const QString& key);
