#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVector>

#include "deskshell/auditrules/ZrSystemConfigSettingForm.h"
#include "deskshell/boardview/ZrWinMsg.h"
#include "deskshell/shell/ZrDialog.h"

class QButtonGroup;
class QLineEdit;
struct AuditRuleEntry;
struct ZrRuleField;
struct ZrRuleSwitch;

// Tells the user, once per file in this process, that a rule file was
// damaged and what became of it.
void tellDamagedRulesOnce(QWidget* parent, const QString& path);

// The audit rule dialog "Config Setting": switches every rule of "sys.json"
// on or off and edits its limits, lengths shown in mil or millimetres. The
// opener creates it once, sets the event bridge before each opening and
// reloads it; Cancel and Save only hide it. Save stays disabled until a
// rule file or the built-in rules have been loaded, so an empty form is
// never written.
class ZrSystemConfigSettingDialog : public ZrDialog, public Ui::ZrSystemConfigSettingDialog, public ZrAttachMsg {
    Q_OBJECT
public:
    explicit ZrSystemConfigSettingDialog(QWidget* parent = nullptr);
    ~ZrSystemConfigSettingDialog() override;

    // Store the shown length unit (0 mil, 1 mm) and name it on the 34 unit
    // labels of the length rows.
    void SetUnitMil();
    void SetUnitMm();

    // Sets the unit from the bridge's workspace (0 inch: mil, else mm), then
    // fills the form from the rule file (the user's own "sys.json" in the
    // bridge's data folder, else the program folder's; a damaged one as far
    // as it is sound, the rest from the defaults, told once), or from the
    // built-in rules when `reset` is true. False, with the boxes left as
    // they were, when there is no bridge or the file cannot be read.
    bool LoadConfig(bool reset);

    // The loader of the rule "tag_number": Yes when "action" read as an
    // integer (default 0) is 1, No otherwise.
    void LoadTagNumber(QJsonObject rule);

    // 0: lengths are shown in mil; 1: in millimetres.
    int unitFlag = 0;

public Q_SLOTS:
    // Writes the form to "sys.json" (where it was read, or the per-user data
    // folder when that cannot be written) and hides the dialog; a box that does
    // not hold a number or a file that cannot be written is reported and
    // the dialog stays open with the old file intact.
    void onOkBtnClicked();
    // Asks, then loads the built-in rules into the form; nothing is written
    // until Save.
    void onResetBtnClicked();

private:
    // What a load put into a box: the stored value (millimetres for a
    // length) and the text shown for it. A box still showing that text is
    // saved with the stored value, so that saving in mil does not round
    // every limit to six digits.
    struct LoadedValue {
        double stored = 0.0;
        QString shown;
    };

    void SetUnitText(const QString& unit);
    void LoadEntry(const AuditRuleEntry& entry);
    void LoadRule(const ZrRuleSwitch& rule, const QJsonObject& object);
    // The value to store for a box; false when the box of a shown group
    // holds no number.
    bool StoredValue(const ZrRuleField& field, double* value) const;
    // The entries to save, in the order of the built-in rules; false (after
    // telling the user) when a box holds no number.
    bool BuildEntries(QVector<AuditRuleEntry>* entries, QHash<const QLineEdit*, double>* values);
    void ShowMessage(const QString& text);

    // The Bom switches share one group box, so each pair needs a group of its
    // own to exclude only its partner. The groups have no Qt parent: the
    // dialog deletes them.
    QList<QButtonGroup*> m_bomGroups;
    QHash<const QLineEdit*, LoadedValue> m_loaded;
};
