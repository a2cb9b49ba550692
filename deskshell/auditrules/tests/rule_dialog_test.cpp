/*
 * Exercises ZrSystemConfigSettingDialog through its public widgets and methods, from construction
 * to unit switching, rule loading, layout and translation. Each test builds its own dialog, so
 * widget state does not carry over, while the language set through the ZrTranslate singleton does.
 * Rule radio buttons are reached through the member pointers in zrRuleSwitches(), and unit labels
 * by object name. The last test saves pictures to PELLORA_SCREENSHOT_DIR.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QFont>
#include <QFontInfo>
#include <QGroupBox>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "deskshell/auditrules/ZrSystemConfigSettingDialog.h"
#include "deskshell/shell/ZrApp.h"
#include "deskshell/shell/ZrTranslate.h"
#include "deskshell/testsupport/HangDeadline.h"
#include "rule_form_support.h"

namespace {

// The name must be that of a QLabel inside the dialog, since the findChild result is dereferenced
// directly.
QString UnitTextOf(ZrSystemConfigSettingDialog& d, const QString& name) { return d.findChild<QLabel*>(name)->text(); }

void ExpectUnits(ZrSystemConfigSettingDialog& d, const char* unit)
{
    for (const QString& name : ruleform::UnitLabelNames())
        EXPECT_EQ(UnitTextOf(d, name), QLatin1String(unit)) << qPrintable(name);
}

TEST(RuleDialog, ConstructionHidesGroupsShowsMilAndWiresButtons)
{
    QWidget owner;
    QPointer<ZrSystemConfigSettingDialog> d = new ZrSystemConfigSettingDialog(&owner);
    EXPECT_EQ(d->parent(), &owner);
    EXPECT_EQ(d->unitFlag, 0);
    EXPECT_EQ(d->winMsg, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Config Setting"));
    EXPECT_TRUE(d->isModal());
    ExpectUnits(*d, "mil");
    for (QRadioButton* radio : d->findChildren<QRadioButton*>()) EXPECT_FALSE(radio->isChecked());

    // isVisible() is false for children of a window that is not shown, so the dialog has to be up
    // before the group checks mean anything. groupBox_8 is the counterpart that must be visible.
    d->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(d->groupBox_19->isVisible());
    EXPECT_FALSE(d->groupBox_13->isVisible());
    EXPECT_FALSE(d->groupBox_12->isVisible());
    EXPECT_TRUE(d->groupBox_8->isVisible());
    // Cancel only hides the dialog.
    QTest::mouseClick(d->pushButton, Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());
    // The QPointer turns null when its object is destroyed, so this stops the test before a
    // deleted dialog is used below.
    ASSERT_TRUE(d);
    // The five Bom groups belong to the dialog and go with it.
    QPointer<QButtonGroup> bomGroup = d->tag_number_yes_3->group();
    ASSERT_TRUE(bomGroup);
    // Without a QObject parent the group is not covered by Qt's child deletion, so the check after
    // the delete shows the dialog's own cleanup at work.
    EXPECT_EQ(bomGroup->parent(), nullptr);
    EXPECT_EQ(bomGroup->buttons().size(), 2);
    // Deleting the dialog also takes it off the owner's child list, so the owner does not delete
    // it again at the end of the scope.
    delete d;
    EXPECT_FALSE(bomGroup);
}

// Checking Yes of one rule unchecks its No and leaves every other choice.
TEST(RuleDialog, YesExcludesOnlyTheNoOfItsRule)
{
    ZrSystemConfigSettingDialog d;
    const std::vector<ZrRuleSwitch>& switches = zrRuleSwitches();
    ASSERT_EQ(switches.size(), 29u);
    for (std::size_t i = 0; i < switches.size(); ++i) {
        // Each round starts with all rules on No, so one click is the only change. For i = 3 the
        // expected state is Yes at j = 3 and No at the other 28; two rules sharing an exclusive
        // group would show up as a wrong pair.
        for (const ZrRuleSwitch& s : switches) (d.*s.no)->setChecked(true);
        (d.*switches[i].yes)->click();
        for (std::size_t j = 0; j < switches.size(); ++j) {
            EXPECT_EQ((d.*switches[j].yes)->isChecked(), i == j) << switches[i].item << " / " << switches[j].item;
            EXPECT_EQ((d.*switches[j].no)->isChecked(), i != j) << switches[i].item << " / " << switches[j].item;
        }
    }
}

TEST(RuleDialog, UnitSwitchTouchesTheUnitLabelsOnly)
{
    ZrSystemConfigSettingDialog d;
    const QStringList others = {"label", "label_45", "label_66", "label_73", "label_4", "label_78", "label_89"};
    QStringList before;
    for (const QString& name : others) before.append(UnitTextOf(d, name));
    // The second pass switches a dialog that is already in mm, so a repeated call must change
    // nothing.
    for (int twice = 0; twice < 2; ++twice) {
        d.SetUnitMm();
        EXPECT_EQ(d.unitFlag, 1);
        ExpectUnits(d, "mm");
    }
    EXPECT_EQ(UnitTextOf(d, QStringLiteral("unit_label_34")), QStringLiteral("mm"));
    EXPECT_EQ(UnitTextOf(d, QStringLiteral("unit_label_36")), QStringLiteral("mm"));
    for (int twice = 0; twice < 2; ++twice) {
        d.SetUnitMil();
        EXPECT_EQ(d.unitFlag, 0);
        ExpectUnits(d, "mil");
    }
    for (int i = 0; i < others.size(); ++i) EXPECT_EQ(UnitTextOf(d, others[i]), before[i]) << qPrintable(others[i]);
    EXPECT_TRUE(UnitTextOf(d, QStringLiteral("label_66")).isEmpty());
}

TEST(RuleDialog, TagNumberIsOnOnlyForActionOne)
{
    ZrSystemConfigSettingDialog d;
    QRadioButton* bomYes[] = {d.Specification_yes_2, d.Package_yes_4, d.Dosage_yes_5, d.Material_yes_6};
    QRadioButton* bomNo[] = {d.Specification_no_2, d.Package_no_4, d.Dosage_no_5, d.Material_no_6};
    // The last three values would pass as 1 under a truncating or loosely typed conversion.
    const struct {
        const char* what;
        QJsonObject rule;
        bool on;
    } cases[] = {
        {"missing", QJsonObject(), false},
        {"0", QJsonObject{{"action", 0}}, false},
        {"1", QJsonObject{{"action", 1}}, true},
        {"2", QJsonObject{{"action", 2}}, false},
        {"-1", QJsonObject{{"action", -1}}, false},
        {"1.5", QJsonObject{{"action", 1.5}}, false},
        {"string 1", QJsonObject{{"action", "1"}}, false},
        {"true", QJsonObject{{"action", true}}, false},
    };
    // Both starting states are needed: from No, a load that does nothing would pass the off cases,
    // and from Yes it would pass the on case.
    for (bool startOn : {false, true}) {
        for (const auto& c : cases) {
            (startOn ? d.tag_number_yes_3 : d.tag_number_no_3)->setChecked(true);
            // Yes for i = 0 and 2, No for 1 and 3, so a load that forced the four pairs to one
            // answer would be noticed.
            for (int i = 0; i < 4; ++i) (i % 2 ? bomNo[i] : bomYes[i])->setChecked(true);
            d.LoadTagNumber(c.rule);
            EXPECT_EQ(d.tag_number_yes_3->isChecked(), c.on) << c.what;
            EXPECT_EQ(d.tag_number_no_3->isChecked(), !c.on) << c.what;
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(bomYes[i]->isChecked(), i % 2 == 0) << c.what;
                EXPECT_EQ(bomNo[i]->isChecked(), i % 2 == 1) << c.what;
            }
        }
    }
}

TEST(RuleDialog, RuleListScrollsAndNarrowGroupsKeepTheirWidth)
{
    ZrSystemConfigSettingDialog d;
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d, eventwaits::kHangMs));
    EXPECT_EQ(d.size(), QSize(693, 898));
    EXPECT_GT(d.scrollAreaWidgetContents->height(), d.scrollArea->viewport()->height());
    EXPECT_TRUE(d.scrollArea->verticalScrollBar()->isVisible());
    EXPECT_GT(d.scrollArea->verticalScrollBar()->maximum(), 0);

    const int spanning = d.groupBox_8->width();
    // The window grows by 1400 - 693 = 707 pixels. The spanning group has to take more than 500 of
    // them, while the narrow groups stay at their size hint.
    d.resize(1400, 898);
    QCoreApplication::processEvents();
    EXPECT_GT(d.groupBox_8->width(), spanning + 500);
    for (QGroupBox* narrow : {d.groupBox_17, d.groupBox_7}) {
        EXPECT_EQ(narrow->width(), narrow->sizeHint().width())
            << qPrintable(narrow->objectName());
        EXPECT_LT(narrow->width(), 700) << qPrintable(narrow->objectName());
    }
}

// The shipped Chinese translation carries the dialog's context, and the
// font the style sheets name is replaced by one that Linux has.
TEST(RuleDialog, ChineseTextsAndTheirFont)
{
    ZrApp::GetInstance();
    for (const QString& family : {QString::fromUtf8("微软雅黑"), QStringLiteral("Microsoft Yahei")})
        EXPECT_TRUE(QFont::substitutes(family).contains(QStringLiteral("WenQuanYi Micro Hei"), Qt::CaseInsensitive))
            << qPrintable(QFont::substitutes(family).join(QLatin1Char(',')));
    // The style sheets' font resolves to it.
    QFont sheetFont(QString::fromUtf8("微软雅黑"), 9);
    // QFont keeps the family it was asked for, while QFontInfo reports the one actually matched,
    // so this needs the font to be installed.
    EXPECT_EQ(QFontInfo(sheetFont).family(), QStringLiteral("WenQuanYi Micro Hei"));

    // The language is switched while no dialog exists, and the dialog built next must come up with
    // the Chinese texts.
    ZrTranslate::GetInstance()->SetLanguage(QStringLiteral("zh"));
    {
        ZrSystemConfigSettingDialog d;
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8("配置设置"));
        EXPECT_EQ(d.groupBox_8->title(), QString::fromUtf8("最小线宽"));
        EXPECT_EQ(d.pushButton_2->text(), QString::fromUtf8("保存"));
        ExpectUnits(d, "mil");
    }
    // The translator is shared by the whole process, so switching back also keeps later tests in
    // the same run on English.
    ZrTranslate::GetInstance()->SetLanguage(QStringLiteral("en"));
    ZrSystemConfigSettingDialog d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Config Setting"));
    EXPECT_EQ(d.groupBox_8->title(), QStringLiteral("MinLineWidth"));
}

// Pictures of the dialog as it opens and of the whole rule list, for a look
// at the form as the user sees it.
TEST(RuleDialog, Screenshot)
{
    ZrApp::GetInstance()->InitFont();
    ZrApp::GetInstance()->InitStyleSheet();
    ZrSystemConfigSettingDialog d;
    for (const ZrRuleSwitch& s : zrRuleSwitches()) (d.*s.yes)->setChecked(true);
    d.MinLineWidth_low->setText(QStringLiteral("3.89764"));
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d, eventwaits::kHangMs));
    const QString folder = QString::fromUtf8(PELLORA_SCREENSHOT_DIR);
    EXPECT_TRUE(d.grab().save(folder + QStringLiteral("/ZrSystemConfigSettingDialog.png")));
    // Grabbing the contents widget renders all of it, even what is scrolled out of view. save()
    // returns false if the folder does not exist, which fails the test.
    EXPECT_TRUE(d.scrollAreaWidgetContents->grab().save(folder + QStringLiteral("/ZrSystemConfigSettingRules.png")));
}

}  // namespace
