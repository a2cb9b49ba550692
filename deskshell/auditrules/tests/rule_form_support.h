#pragma once

// Helpers shared by the tests of the audit rule form and dialog.
#include <QBoxLayout>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringList>

#include "deskshell/auditrules/ZrRuleFormFields.h"

namespace ruleform {

// The 34 length unit labels, as the form description lists them.
inline QStringList UnitLabelNames()
{
    QStringList names = {QStringLiteral("unit_label")};
    for (int n : {2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 29, 30, 31, 32, 33,
                  34, 35, 36})
        names.append(QStringLiteral("unit_label_%1").arg(n));
    names << QStringLiteral("unit_label_marker") << QStringLiteral("unit_label_knife");
    return names;
}

// The fields that are no lengths.
inline QStringList UnitlessFieldNames()
{
    return {"thicknessRatio_up", "thicknessRatio_low", "slotRatio_low", "slotRatio_up",
            "slotRatio_gen",     "density",            "goldAreaRate",  "testPointCount"};
}

// The entries of the built-in rules, in their order.
inline QVector<QPair<QString, QJsonObject>> BuiltinEntries()
{
    QFile file(QStringLiteral(":/data/sys_reset.json"));
    QVector<QPair<QString, QJsonObject>> entries;
    if (!file.open(QIODevice::ReadOnly)) return entries;
    const QJsonArray array = QJsonDocument::fromJson(file.readAll())
                                 .object()
                                 .value(QStringLiteral("ZiviDuzor"))
                                 .toObject()
                                 .value(QStringLiteral("1oz"))
                                 .toArray();
    for (const QJsonValue& value : array) {
        const QJsonObject entry = value.toObject();
        entries.append({entry.begin().key(), entry.begin().value().toObject()});
    }
    return entries;
}

// The group box of a rule, from the switch table.
inline QGroupBox* GroupOf(Ui_ZrSystemConfigSettingDialog& form, const QString& item)
{
    for (const ZrRuleSwitch& s : zrRuleSwitches())
        if (item == QLatin1String(s.item)) return form.*s.group;
    return nullptr;
}

// The row layout of the group's layout tree that holds `widget`, and its
// index there; null when no row holds it.
inline QBoxLayout* RowOf(QLayout* layout, QWidget* widget, int* index)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget) {
            *index = i;
            return qobject_cast<QBoxLayout*>(layout);
        }
        if (item->layout())
            if (QBoxLayout* found = RowOf(item->layout(), widget, index)) return found;
    }
    return nullptr;
}

// How many spacers the layout tree holds.
inline int SpacerCount(QLayout* layout)
{
    int count = 0;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->spacerItem()) ++count;
        if (item->layout()) count += SpacerCount(item->layout());
        if (item->widget() && item->widget()->layout()) count += SpacerCount(item->widget()->layout());
    }
    return count;
}

}  // namespace ruleform
