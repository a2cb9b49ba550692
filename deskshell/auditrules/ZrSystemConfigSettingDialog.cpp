#include "deskshell/auditrules/ZrSystemConfigSettingDialog.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "deskshell/auditrules/AuditRuleFile.h"
#include "deskshell/auditrules/ZrRuleFormFields.h"

ZrSystemConfigSettingDialog::ZrSystemConfigSettingDialog(QWidget* parent) : ZrDialog(parent)
{
    unitFlag = 0;
    winMsg = nullptr;
    setupUi(this);
    groupBox_19->hide();
    groupBox_13->hide();
    groupBox_12->hide();
    setWindowTitle(tr("Config Setting"));
    setModal(true);
    SetUnitMil();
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

ZrSystemConfigSettingDialog::~ZrSystemConfigSettingDialog() { qDeleteAll(m_bomGroups); }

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

// Saving and resetting are not built yet: the buttons do nothing.
void ZrSystemConfigSettingDialog::onOkBtnClicked() {}

void ZrSystemConfigSettingDialog::onResetBtnClicked() {}
