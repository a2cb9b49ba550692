/*
 * Builds the rule form on a bare dialog, with none of the settings dialog's own behaviour, and
 * checks what setupUi leaves behind: names, nesting, sizes, styles, texts and row shapes. Each
 * test makes a fresh form, so nothing carries over between them. Some tests compare the widget
 * tree with literal values, others walk the field, switch and unit tables and compare them with
 * the form and with the built-in rules. A box's column is not stored anywhere: it is its index in
 * the row layout that holds it, found by searching the layout tree.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include "deskshell/auditrules/ZrSystemConfigSettingForm.h"
#include "rule_form_support.h"

namespace {

// The form built on a bare dialog, as the generated form of a designer
// file would build it.
struct BareForm {
    // The pointers in form mean something only after setupUi has run. The widgets they point to
    // hang below dialog and are deleted with it, so form must not be used beyond the life of this
    // struct.
    BareForm() { form.setupUi(&dialog); }
    QDialog dialog;
    Ui_ZrSystemConfigSettingDialog form;
};

// Every object of class T below the dialog carries a name of its own; their
// number.
template <class T>
int NamedCount(QDialog& dialog)
{
    // The set folds equal names into one, so two labels sharing a name make it one smaller than
    // the list. The checks do not stop the function, and the caller still gets the real count.
    // Nested layouts are found as well, because a layout added to another becomes its QObject
    // child.
    QSet<QString> names;
    const QList<T*> objects = dialog.findChildren<T*>();
    for (T* object : objects) {
        EXPECT_FALSE(object->objectName().isEmpty()) << object->metaObject()->className();
        names.insert(object->objectName());
    }
    EXPECT_EQ(names.size(), objects.size()) << "a name is used twice";
    return objects.size();
}

// The style sheet expected on a coloured limit box. It is compared character by character, so line
// breaks and spaces count. The font name needs fromUtf8, as fromLatin1 would turn each of its
// bytes into a character of its own.
QString BandSheet(const char* background)
{
    return QString::fromLatin1(background) + QStringLiteral("\nfont: 9pt \"") + QString::fromUtf8("微软雅黑") +
           QStringLiteral("\";\ncolor: rgb(255, 255, 255);");
}

TEST(RuleForm, CensusOfWidgetsLayoutsAndSpacers)
{
    BareForm f;
    EXPECT_EQ(f.dialog.objectName(), QStringLiteral("ZrSystemConfigSettingDialog"));
    EXPECT_EQ(f.dialog.size(), QSize(693, 898));
    EXPECT_EQ(f.dialog.windowTitle(), QStringLiteral("Dialog"));
    EXPECT_EQ(NamedCount<QGroupBox>(f.dialog), 25);
    EXPECT_EQ(NamedCount<QLabel>(f.dialog), 120);
    // 58 buttons are 29 pairs, one for each of the 30 built-in rules except "PCBSize". With 25
    // group boxes for 29 pairs, some groups hold more than one switch.
    EXPECT_EQ(NamedCount<QRadioButton>(f.dialog), 58);
    EXPECT_EQ(NamedCount<QLineEdit>(f.dialog), 100);
    EXPECT_EQ(NamedCount<QPushButton>(f.dialog), 3);
    EXPECT_EQ(NamedCount<QScrollArea>(f.dialog), 1);
    EXPECT_EQ(NamedCount<QVBoxLayout>(f.dialog), 29);
    EXPECT_EQ(NamedCount<QHBoxLayout>(f.dialog), 75);
    // A spacer item is no QObject, so findChildren cannot see it. The count walks the layouts
    // instead, once from the rule list and once from the button row, going down into the group
    // boxes on the way.
    EXPECT_EQ(ruleform::SpacerCount(f.form.verticalLayout_10) + ruleform::SpacerCount(f.form.horizontalLayout), 96);

    // The frame: dialog > widget > ConfigWidget > tip and scroll area.
    EXPECT_EQ(f.form.widget->objectName(), QStringLiteral("widget"));
    EXPECT_EQ(f.form.widget->parentWidget(), &f.dialog);
    EXPECT_EQ(f.form.ConfigWidget->parentWidget(), f.form.widget);
    EXPECT_EQ(f.form.scrollArea->widget(), f.form.scrollAreaWidgetContents);
    EXPECT_EQ(f.form.scrollAreaWidgetContents->objectName(), QStringLiteral("scrollAreaWidgetContents"));
    EXPECT_TRUE(f.form.scrollArea->widgetResizable());
    EXPECT_TRUE(f.form.label_21->wordWrap());
    EXPECT_EQ(f.form.label_21->text(),
              QStringLiteral("Tips:Every increase of 1oz in copper thickness will increase 2 mil in each parameter "
                             ",and so on"));
    EXPECT_EQ(f.form.verticalLayout_9->objectName(), QStringLiteral("verticalLayout_9"));
    EXPECT_EQ(f.form.verticalLayout_10->spacing(), 15);
    EXPECT_EQ(f.form.verticalLayout_10->parent(), f.form.verticalLayout_2);

    // The rule list: 22 spanning groups and three narrow ones in their own
    // rows, then the closing spacer.
    QVBoxLayout* list = f.form.verticalLayout_10;
    // Asserted because the loop below dereferences items 0 to 24, and itemAt returns null past the
    // end.
    ASSERT_EQ(list->count(), 26);
    const char* order[] = {"groupBox_13", "groupBox_18", "groupBox_17", "groupBox_7",  "groupBox_19",
                           "groupBox_8",  "groupBox_9",  "groupBox_16", "groupBox_15", "groupBox_14",
                           "groupBox_11", "Slot_",       "groupBox_10", "groupBox_12", "groupBox_6",
                           "groupBox_3",  "groupBox_20", "groupBox_21", "groupBox_22", "groupBox_4",
                           "groupBox_5",  "groupBox_23", "groupBox_24", "groupBox_25", "IPCComparisonGroupBox"};
    for (int i = 0; i < 25; ++i) {
        QLayoutItem* item = list->itemAt(i);
        QWidget* group = item->widget();
        // A spanning group is the list item itself. A narrow one sits at place 0 of a row layout,
        // for which widget() is null, with a spacer at place 1 that takes up the rest of the
        // width.
        if (!group) {
            ASSERT_TRUE(item->layout()) << i;
            EXPECT_TRUE(item->layout()->itemAt(1)->spacerItem()) << i;
            group = item->layout()->itemAt(0)->widget();
        }
        ASSERT_TRUE(group) << i;
        EXPECT_EQ(group->objectName(), QLatin1String(order[i]));
        EXPECT_EQ(group->minimumSize(), QSize(200, 0));
        // Two truth values are compared, so the check fails when one of the six named groups loses
        // its ten point font and also when one of the others gains it.
        const bool tenPoint = QStringList{"groupBox_10", "groupBox_12", "groupBox_6", "groupBox_3", "groupBox_4",
                                          "groupBox_5"}
                                  .contains(QLatin1String(order[i]));
        EXPECT_EQ(group->font().pointSize() == 10, tenPoint) << order[i];
    }
    // Places 2, 3 and 4 are the narrow groups groupBox_17, groupBox_7 and groupBox_19, so the list
    // items there are their row layouts.
    EXPECT_EQ(list->itemAt(2)->layout()->objectName(), QStringLiteral("horizontalLayout_16"));
    EXPECT_EQ(list->itemAt(3)->layout()->objectName(), QStringLiteral("horizontalLayout_14"));
    EXPECT_EQ(list->itemAt(4)->layout()->objectName(), QStringLiteral("horizontalLayout_33"));
    ASSERT_TRUE(list->itemAt(25)->spacerItem());
    EXPECT_EQ(list->itemAt(25)->spacerItem()->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(f.form.groupBox_17->layout(), f.form.horizontalLayout_2);
}

TEST(RuleForm, ButtonRowSizesTextsAndStyles)
{
    BareForm f;
    QHBoxLayout* row = f.form.horizontalLayout;
    ASSERT_EQ(row->count(), 4);
    EXPECT_TRUE(row->itemAt(0)->spacerItem());
    const QString blue = QStringLiteral(
        "color:#FFFFFF;\nmargin:1px 1px 2px 1px;\nbackground-color:rgba(51,127,209,230);\nborder-radius:4px;");
    const QString red = QStringLiteral(
        "QPushButton{\nbackground-color: rgb(214, 71, 59);\ncolor: rgb(255, 255, 255);\nborder-radius:4px;\n}\n\n"
        "QPushButton:hover:hover{\nbackground-color: rgb(235, 78, 55);\nborder-radius:4px;\n}\n");
    // 16777215 is Qt's default maximum, meaning no limit. Cancel has 28 as both its minimum and
    // maximum height and so cannot change height, while Save may grow to 30.
    const struct {
        QPushButton* button;
        const char* name;
        const char* text;
        QSize maximum;
        QString sheet;
    } buttons[] = {{f.form.pushButton_reset, "pushButton_reset", "reset", QSize(16777215, 16777215), blue},
                   {f.form.pushButton, "pushButton", "Cancel", QSize(16777215, 28), blue},
                   {f.form.pushButton_2, "pushButton_2", "Save", QSize(16777215, 30), red}};
    for (int i = 0; i < 3; ++i) {
        // The spacer at place 0 pushes the buttons to the right, so button i stands at place i +
        // 1.
        EXPECT_EQ(row->itemAt(i + 1)->widget(), buttons[i].button);
        EXPECT_EQ(buttons[i].button->objectName(), QLatin1String(buttons[i].name));
        EXPECT_EQ(buttons[i].button->text(), QLatin1String(buttons[i].text));
        EXPECT_EQ(buttons[i].button->minimumSize(), QSize(120, 28));
        EXPECT_EQ(buttons[i].button->maximumSize(), buttons[i].maximum);
        EXPECT_EQ(buttons[i].button->styleSheet(), buttons[i].sheet);
    }
}

// The field table agrees with the built form and with the built-in rules:
// every box in the group of its rule, coloured by its column, and every
// field of the defaults shown by exactly one box.
TEST(RuleForm, FieldTableMatchesFormAndDefaults)
{
    BareForm f;
    const QStringList unitless = ruleform::UnitlessFieldNames();
    // The order is that of the columns, red, orange and green, so a box at row index 1 to 3 takes
    // sheet index - 1. The spacing after the colon differs between the three and must match the
    // form exactly.
    const QString sheets[] = {BandSheet("background-color: red;"), BandSheet("background-color: rgb(255, 165, 0);"),
                              BandSheet("background-color:green;")};
    // Sets, so that a box or a field listed twice leaves them short of 100 at the end.
    QSet<QLineEdit*> boxes;
    QSet<QString> fields;
    for (const ZrRuleField& entry : zrRuleFields()) {
        // The rule is part of the name because field names repeat between rules: "gen" occurs
        // under both MinLineWidth and HoleToHole.
        const QString where = QLatin1String(entry.item) + QLatin1Char('/') + QLatin1String(entry.field);
        QLineEdit* box = f.form.*entry.box;
        ASSERT_TRUE(box) << entry.boxName;
        // The table holds each box twice, as a member pointer and as a name. Looking the name up
        // in the dialog shows that both lead to the same widget.
        EXPECT_EQ(box, f.dialog.findChild<QLineEdit*>(QLatin1String(entry.boxName))) << entry.boxName;
        boxes.insert(box);
        fields.insert(where);
        // The boxes take any text. A text that is no number is turned down when saving, not while
        // typing.
        EXPECT_EQ(box->validator(), nullptr) << entry.boxName;
        EXPECT_TRUE(box->inputMask().isEmpty()) << entry.boxName;
        EXPECT_TRUE(box->placeholderText().isEmpty()) << entry.boxName;
        QGroupBox* group = ruleform::GroupOf(f.form, QLatin1String(entry.item));
        ASSERT_TRUE(group) << entry.item;
        EXPECT_TRUE(group->isAncestorOf(box)) << entry.boxName << " outside " << entry.item;
        // Holds in both directions: a unitless field must be a Ratio, and a Ratio must be one of
        // the unitless fields. A length marked as Ratio would be shown and saved without
        // conversion.
        EXPECT_EQ(entry.kind == ZrRuleFieldKind::Ratio, unitless.contains(QLatin1String(entry.field))) << entry.field;

        // These two rules have plain boxes without a colour column, so the checks of the limit
        // rows below do not apply to them.
        const bool plain = QStringList{"RoutCheck", "MarkerPoints"}.contains(QLatin1String(entry.item));
        if (plain) {
            EXPECT_TRUE(box->styleSheet().isEmpty()) << entry.boxName;
            EXPECT_EQ(box->minimumSize(), QSize(0, 0)) << entry.boxName;
            EXPECT_EQ(box->maximumSize(), QSize(16777215, 16777215)) << entry.boxName;
            continue;
        }
        // Limit rows: name label, then the red, orange and green positions.
        int index = -1;
        QBoxLayout* row = ruleform::RowOf(group->layout(), box, &index);
        // Index 0 is the name label, so a box found there or beyond 3 has left its columns. This
        // also guards the lookup in sheets.
        ASSERT_TRUE(row && index >= 1 && index <= 3) << entry.boxName;
        EXPECT_EQ(box->styleSheet(), sheets[index - 1]) << entry.boxName;
        EXPECT_EQ(box->minimumSize(), QSize(0, 25)) << entry.boxName;
        EXPECT_EQ(box->maximumSize(), QSize(120, 16777215)) << entry.boxName;
        auto* name = qobject_cast<QLabel*>(row->itemAt(0)->widget());
        ASSERT_TRUE(name) << entry.boxName;
        EXPECT_EQ(name->minimumSize(), QSize(120, 0));
        EXPECT_EQ(name->alignment(), Qt::AlignCenter);
    }
    EXPECT_EQ(boxes.size(), 100);
    EXPECT_EQ(fields.size(), 100);

    // "action" is left out because it is the rule's switch, which the radio buttons show.
    // Comparing whole sets then catches a field without a box as well as a box without a field.
    QSet<QString> defaults;
    for (const auto& entry : ruleform::BuiltinEntries())
        for (const QString& field : entry.second.keys())
            if (field != QLatin1String("action")) defaults.insert(entry.first + QLatin1Char('/') + field);
    EXPECT_EQ(fields, defaults);

    // The rows whose box names do not follow their column.
    EXPECT_EQ(f.form.Aperture_thicknessratio_low->styleSheet(), sheets[0]);
    EXPECT_EQ(f.form.Aperture_thicknessratio_gen->styleSheet(), sheets[2]);
    EXPECT_EQ(f.form.sameNetVia_up->styleSheet(), sheets[2]);
    // In Aperture the upper ratio stands in the red first column, in a box named low, and the
    // lower ratio in the green third column, in a box named gen. The green box named sameNetVia_up
    // holds the "gen" of HoleToHole. Code that picks a box by its name instead of the table would
    // swap these values.
    for (const ZrRuleField& entry : zrRuleFields()) {
        const QString box = QLatin1String(entry.boxName);
        if (box == QLatin1String("Aperture_thicknessratio_low")) EXPECT_STREQ(entry.field, "thicknessRatio_up");
        if (box == QLatin1String("Aperture_thicknessratio_gen")) EXPECT_STREQ(entry.field, "thicknessRatio_low");
        if (box == QLatin1String("sameNetVia_up")) EXPECT_STREQ(entry.field, "gen");
    }
}

// The switch table holds every rule of the defaults but "PCBSize", each
// pair in its own group box, and the unit table names exactly the 34 unit
// labels, each ending a row of lengths.
TEST(RuleForm, SwitchAndUnitTablesMatchForm)
{
    BareForm f;
    QStringList items;
    for (const ZrRuleSwitch& s : zrRuleSwitches()) {
        items.append(QLatin1String(s.item));
        QGroupBox* group = f.form.*s.group;
        // The direct parent is compared, so a button moved into a container inside the group fails
        // here although the group would still be its ancestor.
        EXPECT_EQ((f.form.*s.yes)->parentWidget(), group) << s.item;
        EXPECT_EQ((f.form.*s.no)->parentWidget(), group) << s.item;
        EXPECT_EQ((f.form.*s.yes)->text(), QStringLiteral("Yes"));
        EXPECT_EQ((f.form.*s.no)->text(), QStringLiteral("No"));
    }
    QStringList defaults;
    for (const auto& entry : ruleform::BuiltinEntries())
        if (entry.first != QLatin1String("PCBSize")) defaults.append(entry.first);
    // The order of the table is free, so both lists are sorted. They stay lists rather than sets
    // so that a rule entered twice still shows as a difference.
    items.sort();
    defaults.sort();
    EXPECT_EQ(items, defaults);

    QStringList units;
    for (QLabel* Ui_ZrSystemConfigSettingDialog::*label : zrRuleUnitLabels()) units.append((f.form.*label)->objectName());
    QStringList expected = ruleform::UnitLabelNames();
    units.sort();
    expected.sort();
    EXPECT_EQ(units, expected);
    // No length row but the two ring rows lacks its unit label.
    for (const ZrRuleField& entry : zrRuleFields()) {
        // Ratios and counts have no unit and are left out. For a length the whole row is searched,
        // whatever place the label has in it.
        if (entry.kind != ZrRuleFieldKind::Length) continue;
        QLineEdit* box = f.form.*entry.box;
        int index = -1;
        QBoxLayout* row = ruleform::RowOf(box->parentWidget()->layout(), box, &index);
        ASSERT_TRUE(row);
        bool hasUnit = false;
        for (int i = 0; i < row->count(); ++i)
            if (QWidget* w = row->itemAt(i)->widget()) hasUnit |= expected.contains(w->objectName());
        if (row == f.form.horizontalLayout_11) hasUnit = true;  // the marker's unit stands beside its row
        // The equality below works both ways: a row whose field name contains "ringhole" must have
        // no unit label, and the other length rows must have one.
        const bool ring = QString::fromLatin1(entry.field).contains(QLatin1String("ringhole"));
        EXPECT_EQ(hasUnit, !ring) << entry.boxName;
    }
}

TEST(RuleForm, FreshFormShowsMillimetresEmptyBoxesAndNoChoice)
{
    BareForm f;
    // The form starts in millimetres before any load. A load sets these labels to the workspace's
    // unit.
    for (const QString& name : ruleform::UnitLabelNames())
        EXPECT_EQ(f.dialog.findChild<QLabel*>(name)->text(), QStringLiteral("mm")) << qPrintable(name);
    for (const char* empty : {"label", "label_45", "label_66", "label_73", "label_78", "label_81", "label_84", "label_89"})
        EXPECT_TRUE(f.dialog.findChild<QLabel*>(QLatin1String(empty))->text().isEmpty()) << empty;
    for (QLineEdit* box : f.dialog.findChildren<QLineEdit*>()) EXPECT_TRUE(box->text().isEmpty());
    // With neither Yes nor No chosen, a fresh form can be told from one that has loaded a rule,
    // which selects one of the two.
    for (QRadioButton* radio : f.dialog.findChildren<QRadioButton*>())
        EXPECT_FALSE(radio->isChecked()) << qPrintable(radio->objectName());
    EXPECT_EQ(f.form.groupBox_8->title(), QStringLiteral("MinLineWidth"));
    EXPECT_EQ(f.form.groupBox_10->title(), QStringLiteral("Special Hole"));
    EXPECT_EQ(f.form.label_11->text(), QStringLiteral("Preferred tool selection,the first knife"));
    EXPECT_EQ(f.form.label_29->text(), QStringLiteral("Specification value check"));
    EXPECT_EQ(f.form.label_88->text(), QStringLiteral("hole eage distance"));
}

// Rows of their own shape: the Bom switches, Rout's stretch factors, the
// marker's one-line group and the gaps of the partial limit rows.
TEST(RuleForm, SpecialRowsKeepTheirShape)
{
    BareForm f;
    QLayout* bom = f.form.Specification_yes_2->parentWidget()->layout();
    int index = -1;
    QBoxLayout* row = ruleform::RowOf(bom, f.form.Specification_yes_2, &index);
    ASSERT_TRUE(row);
    // Asserted before the places are read, since itemAt returns null past the end.
    ASSERT_EQ(row->count(), 6);
    EXPECT_EQ(row->itemAt(3)->spacerItem()->sizeHint(), QSize(40, 20));
    EXPECT_EQ(row->itemAt(4)->widget(), f.form.label_29);

    row = ruleform::RowOf(f.form.groupBox_18->layout(), f.form.knife_yes_2, &index);
    ASSERT_TRUE(row);
    // The factors 1, 1, 1 and 3 add up to 6, so the fourth item is given half of the width that is
    // shared out.
    EXPECT_EQ(row->stretch(0), 1);
    EXPECT_EQ(row->stretch(1), 1);
    EXPECT_EQ(row->stretch(2), 1);
    EXPECT_EQ(row->stretch(3), 3);
    row = ruleform::RowOf(f.form.groupBox_18->layout(), f.form.lineEdit_first_knife, &index);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->count(), 7);
    EXPECT_EQ(row->stretch(0), 2);
    EXPECT_EQ(row->itemAt(6)->widget(), f.form.unit_label_knife);

    QHBoxLayout* marker = f.form.horizontalLayout_2;
    ASSERT_EQ(marker->count(), 3);
    EXPECT_EQ(marker->stretch(0), 1);
    EXPECT_EQ(marker->stretch(1), 1);
    EXPECT_EQ(marker->itemAt(2)->widget(), f.form.unit_label_marker);

    // A row has three columns after its name label. {120, 0, 120} describes a box in the orange
    // column with a gap on each side, and {0, 0, 120} boxes in red and orange with a gap under
    // green.
    const struct {
        QLineEdit* box;
        int gaps[3];  // width of the gap at each column, 0 for a box
    } partial[] = {{f.form.Aperture_max_up, {120, 0, 120}},  {f.form.Aperture_thicknessratio_low, {0, 120, 0}},
                   {f.form.blindhole_gen_2, {0, 118, 118}},  {f.form.halfhole_low_2, {0, 0, 120}},
                   {f.form.hole_to_eage_low_lineedit, {120, 0, 120}}, {f.form.DrlDensity_gen, {120, 0, 120}}};
    for (const auto& p : partial) {
        row = ruleform::RowOf(p.box->parentWidget()->layout(), p.box, &index);
        ASSERT_TRUE(row);
        // The name label is at place 0, so column 0 is item 1. An item that is no spacer counts as
        // width 0, which is how a box is told from a gap.
        for (int column = 0; column < 3; ++column) {
            QSpacerItem* gap = row->itemAt(column + 1)->spacerItem();
            EXPECT_EQ(gap ? gap->sizeHint().width() : 0, p.gaps[column]) << qPrintable(p.box->objectName());
            // A fixed gap neither grows nor shrinks, so it holds its column open where there is no
            // box.
            if (gap) EXPECT_EQ(gap->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        }
    }
    // The count rows end in their spacer and an empty label.
    row = ruleform::RowOf(f.form.groupBox_23->layout(), f.form.DrlDensity_gen, &index);
    // Six items: name label, gap, box, gap, spacer and the empty label.
    ASSERT_EQ(row->count(), 6);
    EXPECT_TRUE(row->itemAt(4)->spacerItem());
    EXPECT_EQ(row->itemAt(5)->widget(), f.form.label_78);
}

}  // namespace
