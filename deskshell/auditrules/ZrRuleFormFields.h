#pragma once

#include <vector>

#include "deskshell/auditrules/ZrSystemConfigSettingForm.h"

// Whether a field of a rule is a length (millimetres in "sys.json", shown in
// the dialog's unit) or a ratio or count (never converted).
enum class ZrRuleFieldKind { Length, Ratio };

// One limit box of the rule form and the field of "sys.json" it shows: the
// box member, its object name, the rule key ("1oz" entry) and the field of
// that rule object.
struct ZrRuleField {
    QLineEdit* Ui_ZrSystemConfigSettingDialog::*box;
    const char* boxName;
    const char* item;
    const char* field;
    ZrRuleFieldKind kind;
};

// The on/off switch of one rule: its Yes and No buttons and the group box
// that holds them.
struct ZrRuleSwitch {
    const char* item;
    QRadioButton* Ui_ZrSystemConfigSettingDialog::*yes;
    QRadioButton* Ui_ZrSystemConfigSettingDialog::*no;
    QGroupBox* Ui_ZrSystemConfigSettingDialog::*group;
};

// Every box of the form, in the order of the form: the one mapping of boxes
// to rule fields that loading and saving use.
const std::vector<ZrRuleField>& zrRuleFields();
// The 29 switches, in the order of the form.
const std::vector<ZrRuleSwitch>& zrRuleSwitches();
// The 34 labels that name the unit of a length row.
const std::vector<QLabel* Ui_ZrSystemConfigSettingDialog::*>& zrRuleUnitLabels();
