/*
 * Moves audit rules between a rule file and the form, converting lengths between stored
 * millimetres and the shown unit. Loading and saving walk the same tables of switches and boxes,
 * so a rule has to be in them to take part. A load picks the unit first, then fills the widgets
 * and remembers for each box the stored number and its text; a save falls back on that memory for
 * boxes nobody edited. winMsg must be set before either, since both return at once without it.
 */
#include "deskshell/auditrules/ZrSystemConfigSettingDialog.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

#include "auditcore/workspace/ZrWorkspace.h"
#include "deskshell/auditrules/AuditRuleFile.h"
#include "deskshell/auditrules/ZrRuleFormFields.h"
#include "deskshell/shell/ZrMessageBox.h"

namespace {

// The width of the dialog's message boxes.
constexpr int kMessageWidth = 450;

// Null means that the form has no switch for the key; LoadEntry then skips the entry and
// BuildEntries takes the rule as on.
const ZrRuleSwitch* SwitchOf(const QString& item)
{
    for (const ZrRuleSwitch& rule : zrRuleSwitches())
        if (item == QLatin1String(rule.item)) return &rule;
    return nullptr;
}

// A number typed into a box, read the same in every desktop locale: digits
// with "." as decimal point and an optional exponent, blanks around it
// allowed; no group separators, and nothing infinite.
bool ParseNumber(const QString& text, double* value)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double number = c.toDouble(text.trimmed(), &ok);
    // The C locale also reads "inf" and "nan" as numbers, which JSON cannot hold. On failure
    // *value stays untouched.
    if (!ok || !std::isfinite(number)) return false;
    *value = number;
    return true;
}

}  // namespace

ZrSystemConfigSettingDialog::ZrSystemConfigSettingDialog(QWidget* parent) : ZrDialog(parent)
{
    unitFlag = 0;
    winMsg = nullptr;
    setupUi(this);
    // An explicit hide makes isHidden() true whatever the dialog's own state, and StoredValue
    // relies on that to keep the values of hidden groups without parsing their boxes.
    groupBox_19->hide();
    groupBox_13->hide();
    groupBox_12->hide();
    setWindowTitle(tr("Config Setting"));
    setModal(true);
    // Makes the unit labels agree with unitFlag until LoadConfig picks the unit from the
    // workspace.
    SetUnitMil();
    // Nothing to save before a load has filled the form.
    pushButton_2->setEnabled(false);
    connect(pushButton, &QPushButton::clicked, this, &QWidget::hide);
    connect(pushButton_2, &QPushButton::clicked, this, &ZrSystemConfigSettingDialog::onOkBtnClicked);
    connect(pushButton_reset, &QPushButton::clicked, this, &ZrSystemConfigSettingDialog::onResetBtnClicked);
    const std::pair<QRadioButton*, QRadioButton*> bomPairs[] = {{Specification_yes_2, Specification_no_2},
                                                                {tag_number_yes_3, tag_number_no_3},
                                                                {Package_yes_4, Package_no_4},
                                                                {Dosage_yes_5, Dosage_no_5},
                                                                {Material_yes_6, Material_no_6}};
    for (const auto& pair : bomPairs) {
        auto* group = new QButtonGroup();
        group->addButton(pair.first);
        group->addButton(pair.second);
        m_bomGroups.append(group);
    }
}

// The radio buttons are children of the dialog and still exist here, as QWidget deletes its
// children only after this body has run.
ZrSystemConfigSettingDialog::~ZrSystemConfigSettingDialog() { qDeleteAll(m_bomGroups); }

// Renames the labels only. Numbers already in the boxes are not converted, so a change of unit
// needs a new load to bring them into line.
void ZrSystemConfigSettingDialog::SetUnitText(const QString& unit)
{
    for (QLabel* Ui_ZrSystemConfigSettingDialog::*label : zrRuleUnitLabels()) (this->*label)->setText(unit);
}

void ZrSystemConfigSettingDialog::SetUnitMil()
{
    unitFlag = 0;
    SetUnitText(QStringLiteral("mil"));
}

void ZrSystemConfigSettingDialog::SetUnitMm()
{
    unitFlag = 1;
    SetUnitText(QStringLiteral("mm"));
}

void ZrSystemConfigSettingDialog::LoadTagNumber(QJsonObject rule)
{
    // Yes first: a checked button of an exclusive group ignores being
    // unchecked, and checking No then clears Yes.
    tag_number_yes_3->setChecked(auditRuleEnabled(rule));
    tag_number_no_3->setChecked(!auditRuleEnabled(rule));
}

bool ZrSystemConfigSettingDialog::LoadConfig(bool reset)
{
    if (!winMsg) return false;
    // The unit comes before the entries because LoadRule converts each length by unitFlag.
    if (winMsg->workspace && winMsg->workspace->GetCurUnitMode() != 0)
        SetUnitMm();
    else
        SetUnitMil();
    const QString path = reset ? QString::fromLatin1(auditRuleResourcePath())
                               : auditRuleReadPath(winMsg->appDir, winMsg->dataDir);
    bool damaged = false;
    const AuditRuleList rules = readAuditRulesOrDefaults(path, &damaged);
    if (rules.status == AuditRuleStatus::Missing) return false;
    if (damaged) tellDamagedRulesOnce(this, path);
    // A rule that is not among the entries keeps its widgets and remembered values.
    for (const AuditRuleEntry& entry : rules.entries) LoadEntry(entry);
    // A text that is not a rule file loads nothing and leaves Save as it was.
    if (rules.status == AuditRuleStatus::Read) pushButton_2->setEnabled(true);
    return true;
}

void ZrSystemConfigSettingDialog::LoadEntry(const AuditRuleEntry& entry)
{
    if (entry.key == QLatin1String("tag_number")) {
        LoadTagNumber(entry.rule);
        return;
    }
    // "PCBSize", "HalfHole", "BlindHole" and unknown keys have no widgets.
    if (const ZrRuleSwitch* rule = SwitchOf(entry.key)) LoadRule(*rule, entry.rule);
}

void ZrSystemConfigSettingDialog::LoadRule(const ZrRuleSwitch& rule, const QJsonObject& object)
{
    const bool on = auditRuleEnabled(object);
    (this->*rule.yes)->setChecked(on);
    (this->*rule.no)->setChecked(!on);
    for (const ZrRuleField& field : zrRuleFields()) {
        if (qstrcmp(field.item, rule.item) != 0) continue;
        // A field that is absent or not a number counts as 0.
        const double stored = object.value(QLatin1String(field.field)).toDouble(0.0);
        const bool mil = field.kind == ZrRuleFieldKind::Length && unitFlag == 0;
        // Six significant digits: a stored 0.1 mm gives 0.1 * 1000 / 25.4 = 3.937007..., shown as
        // "3.93701". Converted back, that text would give 0.100000054, which is why the exact
        // number is remembered next to it.
        const QString shown = QString::number(mil ? stored * 1000.0 / 25.4 : stored, 'g', 6);
        QLineEdit* box = this->*field.box;
        box->setText(shown);
        m_loaded.insert(box, {stored, shown});
    }
}

void ZrSystemConfigSettingDialog::onResetBtnClicked()
{
    ZrMessageBox box;
    box.setText(tr("Reset the default configuration?"));
    box.addButton(QMessageBox::Yes);
    box.addButton(QMessageBox::No);
    box.setBoxWidth(kMessageWidth);
    if (box.exec() == QMessageBox::Yes) LoadConfig(true);
}

// Tries the sources in order: the remembered number if the box is unedited or its group hidden, 0
// for a hidden box that was never loaded, and last the typed text. A hidden box therefore never
// fails a save over text the user cannot see.
bool ZrSystemConfigSettingDialog::StoredValue(const ZrRuleField& field, double* value) const
{
    const QLineEdit* box = this->*field.box;
    const auto loaded = m_loaded.constFind(box);
    const ZrRuleSwitch* rule = SwitchOf(QLatin1String(field.item));
    const bool hidden = rule && (this->*rule->group)->isHidden();
    if (loaded != m_loaded.constEnd() && (hidden || box->text() == loaded->shown)) {
        *value = loaded->stored;
        return true;
    }
    if (hidden) {
        *value = 0.0;
        return true;
    }
    double typed = 0.0;
    if (!ParseNumber(box->text(), &typed)) return false;
    // The inverse of the conversion in LoadRule: 4 typed as mil is stored as 4 * 25.4 / 1000 =
    // 0.1016 mm.
    const bool mil = field.kind == ZrRuleFieldKind::Length && unitFlag == 0;
    *value = mil ? typed * 25.4 / 1000.0 : typed;
    return true;
}

bool ZrSystemConfigSettingDialog::BuildEntries(QVector<AuditRuleEntry>* entries,
                                               QHash<const QLineEdit*, double>* values)
{
    // All boxes are checked before the first entry is made, so a bad number leaves the entries
    // empty.
    for (const ZrRuleField& field : zrRuleFields()) {
        double value = 0.0;
        if (!StoredValue(field, &value)) {
            QLineEdit* box = this->*field.box;
            ShowMessage(tr("The rules were not saved: the value \"%1\" of %2 in the rule %3 is not a number.")
                            .arg(box->text(), QLatin1String(field.field), QLatin1String(field.item)));
            // Done after the message has closed, so that the box gets the focus and the next key
            // replaces the bad text.
            box->setFocus();
            box->selectAll();
            return false;
        }
        values->insert(this->*field.box, value);
    }
    // The 30 rules in the order of the built-in file; the one rule without a
    // switch, "PCBSize", is always on.
    static const AuditRuleList order = readAuditRules(QString::fromLatin1(auditRuleResourcePath()));
    // Each object is built anew from the action and the fields in the table; a rule without boxes
    // gets its action alone.
    for (const AuditRuleEntry& builtin : order.entries) {
        const ZrRuleSwitch* rule = SwitchOf(builtin.key);
        QJsonObject object{{QStringLiteral("action"), !rule || (this->*rule->yes)->isChecked() ? 1 : 0}};
        for (const ZrRuleField& field : zrRuleFields())
            if (builtin.key == QLatin1String(field.item))
                object.insert(QLatin1String(field.field), values->value(this->*field.box));
        entries->append({builtin.key, object});
    }
    return true;
}

void ZrSystemConfigSettingDialog::onOkBtnClicked()
{
    if (!winMsg) return;
    QVector<AuditRuleEntry> entries;
    QHash<const QLineEdit*, double> values;
    // BuildEntries has already told the user what is wrong.
    if (!BuildEntries(&entries, &values)) return;
    const QString path = auditRuleSavePath(winMsg->appDir, winMsg->dataDir);
    QString error;
    if (!writeAuditRules(path, entries, &error)) {
        ShowMessage(tr("The rules could not be saved to %1: %2").arg(path, error));
        return;
    }
    // The boxes now show what the file holds.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        m_loaded.insert(it.key(), {it.value(), it.key()->text()});
    // Reached only after a successful write; on failure the dialog stays open with the edits.
    hide();
}

void tellDamagedRulesOnce(QWidget* parent, const QString& path)
{
    if (!firstWordOnDamagedRules(path)) return;
    ZrMessageBox box(parent);
    // A free function has no tr() of its own, so the dialog's class name is given as the context
    // to find its translations.
    box.setText(QCoreApplication::translate(
                    "ZrSystemConfigSettingDialog",
                    "The rule file %1 is damaged: the rules it still holds were read, the others are the "
                    "defaults. Saving the rules writes the file again whole.")
                    .arg(QDir::toNativeSeparators(path)));
    box.addButton(QMessageBox::Ok);
    box.setBoxWidth(kMessageWidth);
    box.exec();
}

void ZrSystemConfigSettingDialog::ShowMessage(const QString& text)
{
    ZrMessageBox box;
    box.setText(text);
    box.addButton(QMessageBox::Ok);
    box.setBoxWidth(kMessageWidth);
    box.exec();
}
