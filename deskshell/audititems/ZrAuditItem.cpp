/*
 * Supplies the shared part of a DFM check: texts from the item table, limits from the rule, and
 * results kept in plain members. Names, description, input kind and translation context come from
 * the entry that Descriptor() finds. A derived Run reads its limits through ReadLimit or
 * ReadGradeLimits and sets the state, result and messages, which the getters then hand out.
 * StartTiming has to come before the run, because the log measures elapsed time from startTick.
 */
#include "deskshell/audititems/ZrAuditItem.h"

#include <QCoreApplication>
#include <QJsonValue>
#include <QtGlobal>
#include <chrono>

#include "deskshell/audititems/AuditGrading.h"
#include "deskshell/audititems/AuditItemRegistry.h"
#include "deskshell/audititems/ZrAuditContext.h"
#include "deskshell/auditrules/AuditRuleFile.h"

namespace {

// A function-local static is built on first use, so the address is ready even for a call made
// during static initialisation.
QString& helpAddress() {
    static QString address = QStringLiteral("https://pellora.org/help/dfm");
    return address;
}

}  // namespace

std::uint32_t auditTickCount() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // The count wraps about every 49.7 days, so ticks serve only for differences taken in unsigned
    // 32-bit arithmetic.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms.count()) & 0xffffffffu);
}

QString auditHelpAddress() { return helpAddress(); }

void setAuditHelpAddress(const QString& address) { helpAddress() = address; }

ZrAuditItem::ZrAuditItem(ZrAuditContext* owner) : context(owner) {}

ZrAuditItem::~ZrAuditItem() = default;

void ZrAuditItem::Interrupt() {}

QString ZrAuditItem::GetCategory() {
    const AuditItemDescriptor* entry = Descriptor();
    if (!entry) return QString();
    return entry->categoryTranslated ? Translate(entry->category) : QString::fromUtf8(entry->category);
}

QString ZrAuditItem::GetName() {
    const AuditItemDescriptor* entry = Descriptor();
    return entry ? Translate(entry->name) : QString();
}

int ZrAuditItem::GetScore() { return 0; }

QString ZrAuditItem::GetKey() { return key; }

QStringList ZrAuditItem::GetHelpLinks() {
    QStringList links;
    if (context) {
        // The count is looked up under the translated name, so Run has to file its kind names
        // under GetName() as well; one kind name gives one link.
        int count = context->kinds[GetName()].size();
        for (int i = 0; i < count; ++i) links.append(auditHelpAddress());
    }
    helpLinks = links;
    return helpLinks;
}

QStringList ZrAuditItem::GetPictures() {
    QStringList pictures;
    if (!context) return pictures;
    int count = context->kinds[GetName()].size();
    for (int i = 0; i < count; ++i)
        pictures.append(QStringLiteral(":/icon/img/") + key + QLatin1Char('_') + language + QString::number(i) +
                        QStringLiteral(".png"));
    return pictures;
}

QStringList ZrAuditItem::GetMessages() { return messages; }

QStringList ZrAuditItem::GetExtraMessages() { return extraMessages; }

QVariant ZrAuditItem::GetResult(bool* length) {
    if (length) *length = isLength;
    return resultValue;
}

int ZrAuditItem::GetState() { return state; }

QString ZrAuditItem::GetStateIcon(int& forState) {
    static const char* const suffixes[] = {"0.gif", "1.png", "2.png", "3.png"};
    // Guards the index into the four suffixes; a further state needs both an entry there and a
    // wider range here.
    if (forState < 0 || forState > 3) return QString();
    return QStringLiteral(":/icon/img/") + GetKey() + QLatin1String(suffixes[forState]);
}

int ZrAuditItem::GetResultViewKind() {
    const AuditItemDescriptor* entry = Descriptor();
    return entry ? entry->viewKind : 0;
}

void ZrAuditItem::StartTiming() { startTick = auditTickCount(); }

QString ZrAuditItem::GetDescription() {
    const AuditItemDescriptor* entry = Descriptor();
    // Without a table entry the name stands in; an entry that has no description gives an empty
    // text instead.
    if (!entry) return GetName();
    if (!entry->description || !*entry->description) return QString();
    return Translate(entry->description);
}

void ZrAuditItem::GetInputValidator(bool* editable, QString* pattern, QString* hint) {
    const AuditItemDescriptor* entry = Descriptor();
    // Silent leaves the caller's values as they were, while None writes just editable = false. A
    // missing table entry counts as None, so entry is not null past the two returns.
    AuditInputKind input = entry ? entry->input : AuditInputKind::None;
    if (input == AuditInputKind::Silent) return;
    if (input == AuditInputKind::None) {
        if (editable) *editable = false;
        return;
    }
    if (editable) *editable = true;
    if (pattern) {
        *pattern = QString::fromLatin1(entry->pattern);
        if (entry->patternSuffix) *pattern += Translate(entry->patternSuffix);
    }
    if (hint) *hint = Translate(entry->hint);
}

int ZrAuditItem::GetWorstKind() { return worstKind; }

const AuditItemDescriptor* ZrAuditItem::Descriptor() const {
    // metaObject() is virtual and names the derived class, provided that class declares Q_OBJECT.
    // The key is tried only when the class has no entry.
    const AuditItemDescriptor* entry = findAuditItemByClass(metaObject()->className());
    return entry ? entry : findAuditItemByKey(key);
}

QString ZrAuditItem::Translate(const char* text) const {
    const AuditItemDescriptor* entry = Descriptor();
    return QCoreApplication::translate(entry ? entry->className : metaObject()->className(), text);
}

QString ZrAuditItem::RuleKey() const {
    if (!key.isEmpty()) return key;
    const AuditItemDescriptor* entry = Descriptor();
    return entry ? QString::fromLatin1(entry->key) : QString();
}

double ZrAuditItem::ReadLimit(const QString& field) const {
    QJsonValue value = rule.value(field);
    // A numeric string such as "0.1" is not a JSON number and takes the fallback too. A field that
    // the built-in rule also lacks reads 0.
    if (value.isDouble()) return value.toDouble();
    QString ruleKey = RuleKey();
    double fallback = builtinAuditRule(ruleKey).value(field).toDouble(0);
    qWarning("audit rule %s: field %s is %s; using the built-in %g", qPrintable(ruleKey), qPrintable(field),
             value.isUndefined() ? "missing" : "not a number", fallback);
    return fallback;
}

int ZrAuditItem::ReadIntLimit(const QString& field) const {
    QJsonValue value = rule.value(field);
    // A value of 2.5 passes this test, so it reads 0 without a warning instead of taking the
    // built-in limit.
    if (value.isDouble()) return value.toInt(0);
    QString ruleKey = RuleKey();
    int fallback = builtinAuditRule(ruleKey).value(field).toInt(0);
    qWarning("audit rule %s: field %s is %s; using the built-in %d", qPrintable(ruleKey), qPrintable(field),
             value.isUndefined() ? "missing" : "not a number", fallback);
    return fallback;
}

GradeLimits ZrAuditItem::ReadGradeLimits(const QString& prefix, bool adjust) const {
    // A factor of 0 stands for no copper adjustment, also when there is no context to ask.
    double factor = adjust && context ? context->copperFactor : 0.0;
    GradeLimits limits;
    limits.gen = copperAdjusted(ReadLimit(prefix + QStringLiteral("gen")), factor);
    limits.up = copperAdjusted(ReadLimit(prefix + QStringLiteral("up")), factor);
    limits.low = copperAdjusted(ReadLimit(prefix + QStringLiteral("low")), factor);
    return limits;
}
