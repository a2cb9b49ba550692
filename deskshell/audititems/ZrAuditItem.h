#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <cstdio>

class ZrAuditContext;
struct AuditItemDescriptor;
struct GradeLimits;

// The base of the DFM checks. Each check knows its rule key and texts, runs
// its analysers on the context's step, grades the findings against the
// limits of its rule, files result records into the context and says how
// many points it takes off the file score.
//
// Checks are created by key through the item registry, deleted by whoever
// holds the item list, and always before their context.
class ZrAuditItem : public QObject {
    Q_OBJECT

public:
    explicit ZrAuditItem(ZrAuditContext* context);
    ~ZrAuditItem() override;
    ZrAuditItem(const ZrAuditItem&) = delete;
    ZrAuditItem& operator=(const ZrAuditItem&) = delete;

    void SetState(int value) { state = value; }
    void SetKey(const QString& value) { key = value; }
    void SetLanguage(const QString& value) { language = value; }
    void SetJsonObject(const QJsonObject& value) { rule = value; }
    void SetFilePath(const QString& value) { filePath = value; }
    // `compareText` and `resultNumber` together.
    QPair<QString, float> GetResultValue() const { return qMakePair(compareText, resultNumber); }
    QString GetResultText() const { return resultText; }
    // Appends the item's line to the per-day audit log of headless runs.
    void writeAuditLog();
    // The rule key the item's limits belong to: `key`, else the key of its
    // class in the item table (a headless run sets no key).
    QString RuleKey() const;

    // Asks the running analysis to stop; the base does nothing.
    virtual void Interrupt();
    virtual void Run() = 0;
    // The group of the progress dialog.
    virtual QString GetCategory();
    // The translated display name (translation context: the class name).
    virtual QString GetName();
    virtual int GetScore();
    virtual QString GetKey();
    // One help-site address per kind name of the item; a fresh list each call.
    virtual QStringList GetHelpLinks();
    // ":/icon/img/<key>_<language><i>.png" for every kind index i.
    virtual QStringList GetPictures();
    virtual QStringList GetMessages();
    virtual QStringList GetExtraMessages();
    // `resultValue`, with `isLength` written through the pointer.
    virtual QVariant GetResult(bool* length);
    virtual int GetState();
    // ":/icon/img/<key>" + "0.gif", "1.png", "2.png" or "3.png" for states 0
    // to 3; empty for any other state.
    virtual QString GetStateIcon(int& forState);
    // 0 the result navigator, 1 the simple dialog, 2 a dialog of its own.
    virtual int GetResultViewKind();
    // The item's columns of the audit log; the base writes nothing.
    virtual void WriteLogValues(FILE* file);
    virtual void StartTiming();
    virtual QString GetDescription();
    // Whether the user may type a new limit, its pattern and an example.
    virtual void GetInputValidator(bool* editable, QString* pattern, QString* hint);
    virtual int GetWorstKind();

    // The names other callers know these operations by.
    QString GetDisplayName() { return GetName(); }
    QStringList GetKindAdvice() { return GetMessages(); }
    QStringList GetKindPictures() { return GetPictures(); }
    int GetResultKind() { return GetResultViewKind(); }

    int state = 0;
    ZrAuditContext* context = nullptr;
    QJsonObject rule;
    QVariant resultValue;
    QString compareText;
    float resultNumber = -1.0f;
    bool isLength = false;
    QString resultText;
    QString filePath;
    QString key;
    std::uint32_t startTick = 0;
    std::uint32_t endTick = 0;
    QString language;
    QStringList helpLinks;
    QStringList messages;
    QStringList extraMessages;
    int worstKind = 0;

protected:
    // The entry of the item table for this class (else for `key`), or null.
    const AuditItemDescriptor* Descriptor() const;
    // `text` through the translation of this item's class (the table's
    // class name, so that the translation follows the table entry).
    QString Translate(const char* text) const;
    // A limit field of `rule` as a double. An absent or non-numeric field
    // takes the built-in default of the rule and logs a warning.
    double ReadLimit(const QString& field) const;
    // An integral limit field; a number with a fraction reads 0.
    int ReadIntLimit(const QString& field) const;
    // prefix + "gen", "up" and "low" by ReadLimit, each raised by the
    // context's copper factor when `adjust` is set.
    GradeLimits ReadGradeLimits(const QString& prefix, bool adjust) const;
};

// Low 32 bits of a monotonic millisecond count.
std::uint32_t auditTickCount();

// The help-site address repeated per kind by GetHelpLinks.
QString auditHelpAddress();
void setAuditHelpAddress(const QString& address);
