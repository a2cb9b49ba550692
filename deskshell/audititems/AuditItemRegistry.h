#pragma once

#include <QMap>
#include <QString>
#include <new>

class ZrAuditContext;
class ZrAuditItem;

// Makes a new item of one class with the context; null only when the
// allocation fails.
using AuditItemCreator = ZrAuditItem* (*)(ZrAuditContext* context);

// The creator of every registered rule key (case-sensitive keys).
extern QMap<QString, AuditItemCreator> auditItemRegistry;

// Enters the 24 keys of the item table, in table order. Entering a key
// again replaces its creator, so a second call is harmless.
void registerAuditItems();

// The creator of class T.
template <class T>
ZrAuditItem* createAuditItem(ZrAuditContext* context) {
    return new (std::nothrow) T(context);
}

// What the result panel offers for typing a new limit.
enum class AuditInputKind {
    None,    // editing off (the flag is written false)
    Silent,  // editing off, nothing written
    Pattern, // editing on with the pattern and hint
};

// One row of the item table: the fixed texts and settings of one check.
// Names, descriptions, hints and the translated categories are English
// source texts translated with the class name as context.
struct AuditItemDescriptor {
    const char* key;
    const char* className;
    const char* category;
    bool categoryTranslated;
    const char* name;
    const char* description;  // empty: no description
    int viewKind;             // GetResultViewKind
    bool holeItem;            // shares the hole analyser of the context
    AuditInputKind input;
    const char* pattern;
    const char* patternSuffix;  // translated and appended to the pattern, or null
    const char* hint;
    AuditItemCreator create;
};

// The table in registry order.
const AuditItemDescriptor* auditItemTable(int* count);
const AuditItemDescriptor* findAuditItemByKey(const QString& key);
const AuditItemDescriptor* findAuditItemByClass(const char* className);
