/*
 * Checks the two about dialogs through their public labels, buttons and window properties. The
 * cases cover the texts under each translation set, the parts and contact lines of the first form,
 * and the size and OK button of both. Translations and DPI factors are set by scope objects
 * created before the dialogs, so that a dialog is built under the settings being tested.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "deskshell/shell/AboutCorvaneDlg.h"
#include "deskshell/shell/ZrAbout.h"
#include "deskshell/shell/tests/translation_scope.h"
#include "deskshell/shell/tests/widget_test_support.h"
#include "deskshell/testsupport/HangDeadline.h"

TEST(AboutDialogs, TitleAndLinesOfEachLanguage)
{
    // The two dialogs carry separate version texts: under "en" the first expects v1.1 and the
    // second v2.0. The first row, with an empty language, expects the second dialog's other name
    // and the title "ZrAbout".
    const struct {
        QString language;
        QString corvaneVersion, corvaneName;
        QString version, name, title;
    } cases[] = {
        {QString(), QStringLiteral("Version v1.1"), QStringLiteral("  Corvane"), QStringLiteral("Version v1.0"),
         QStringLiteral("Tollard"), QStringLiteral("ZrAbout")},
        {QStringLiteral("en"), QStringLiteral("Version v1.1"), QStringLiteral("  Corvane"),
         QStringLiteral("Version v2.0"), QStringLiteral("Pellora"), QStringLiteral("About")},
        {QStringLiteral("zh"), QStringLiteral("Version v2.1 {1.1?}"), QStringLiteral("  Corvane"),
         QStringLiteral("Version v2.1"), QStringLiteral("Pellora"), QStringLiteral("\u5173\u4e8e")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        TranslationScope texts(TranslationScope::FilesOf(c.language));
        if (!c.language.isEmpty()) {
            // Ends the whole test when no translation file was loaded, since the comparisons below
            // would then fail for a misleading reason. The empty language is exempt.
            ASSERT_GE(texts.Loaded(), 1);
        }
        AboutCorvaneDlg corvane;
        // The same title is expected in all three cases, unlike that of the second dialog.
        EXPECT_EQ(corvane.windowTitle(), QStringLiteral("About Us"));
        EXPECT_EQ(corvane.label_version->text(), c.corvaneVersion);
        EXPECT_EQ(corvane.label_name->text(), c.corvaneName);
        ZrAbout about;
        EXPECT_EQ(about.label_version->text(), c.version);
        EXPECT_EQ(about.label_name->text(), c.name);
        EXPECT_EQ(about.windowTitle(), c.title);
    }
}

TEST(AboutDialogs, CorvaneFormPartsAndLogo)
{
    AboutCorvaneDlg dialog;
    EXPECT_EQ(dialog.size(), QSize(548, 264));
    EXPECT_EQ(dialog.label_icon->size(), QSize(50, 50));
    EXPECT_FALSE(dialog.label_icon->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_FALSE(dialog.windowIcon().isNull());
    EXPECT_EQ(dialog.btn_ok->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog.label_name->font().pointSize(), 20);
    EXPECT_EQ(dialog.label_version->font().pointSize(), 15);
    // The contact lines keep their prefixes.
    const struct {
        const char* name;
        const char* prefix;
    } contacts[] = {{"label_10", "Skype: "}, {"label_11", "Whatsapp: "}, {"label_9", "Phone: "}, {"label_12", "E-mail: "}};
    for (const auto& c : contacts) {
        // Finds the contact labels by object name, so renaming one in the form fails here. The
        // assertion on null guards the calls that follow.
        auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(c.name));
        ASSERT_NE(label, nullptr) << c.name;
        EXPECT_TRUE(label->text().startsWith(QString::fromLatin1(c.prefix))) << c.name;
        EXPECT_TRUE(label->openExternalLinks()) << c.name;
    }
}

TEST(AboutDialogs, OkHidesAndTheDialogReopensAtTheSameSize)
{
    for (double factor : {1.0, 1.25}) {
        // Has to stand before the dialog, so that the factor is already in force when the dialog
        // is built.
        DpiFactorScope dpi(factor);
        AboutCorvaneDlg dialog;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, eventwaits::kHangMs));
        // The designed size, scaled, unless the texts need more room: the
        // layout's minimum follows the fonts' metrics.
        const QSize first = dialog.size();
        // At 1.25 this is 685 x 330. expandedTo then takes the larger value of each dimension, so
        // a wide font can raise the width without touching the height.
        const QSize designed(static_cast<int>(548 * factor), static_cast<int>(264 * factor));
        EXPECT_EQ(first, designed.expandedTo(dialog.minimumSizeHint()));
        QTest::mouseClick(dialog.btn_ok, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        dialog.show();
        EXPECT_TRUE(dialog.isVisible());
        // Showing the dialog again must not scale it again: at 1.25 a second scaling would turn a
        // width of 685 into 856.
        EXPECT_EQ(dialog.size(), first);
    }
}

TEST(AboutDialogs, SecondDialogOkCloses)
{
    ZrAbout dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, eventwaits::kHangMs));
    // The designed size, unless the texts need more room.
    EXPECT_EQ(dialog.size(), QSize(494, 238).expandedTo(dialog.minimumSizeHint()));
    QTest::mouseClick(dialog.btn_ok, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
}
