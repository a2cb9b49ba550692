/*
 * Tests the translation, application and facade singletons, which live for the whole process.
 * State therefore passes from one test to the next, and tests that change the language set it back
 * to English before they end.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "deskshell/shell/BoardKitManage.h"
#include "deskshell/shell/ZrApp.h"
#include "deskshell/shell/ZrTranslate.h"

namespace {

QString Translated()
{
    // The lookup goes through the installed translators and returns the source text "Language"
    // when none has an entry, so it shows which set is in force.
    return QCoreApplication::translate("ZrTranslate", "Language");
}

}  // namespace

TEST(Translate, EachSetIsBuiltOnceAndOtherCodesKeepTheInstalledTexts)
{
    ZrTranslate* t = ZrTranslate::GetInstance();
    EXPECT_EQ(t, ZrTranslate::GetInstance());
    // "fr" has no set of its own: GetLanguage reports it, but the texts stay Chinese after "zh"
    // and English after "en".
    const struct {
        const char* code;
        const char* text;  // the translation then in force
    } steps[] = {
        {"en", "Language"}, {"en", "Language"}, {"zh", "\u8bed\u8a00"}, {"fr", "\u8bed\u8a00"},
        {"en", "Language"}, {"fr", "Language"}, {"zh", "\u8bed\u8a00"},
    };
    for (const auto& s : steps) {
        t->SetLanguage(QString::fromLatin1(s.code));
        EXPECT_EQ(t->GetLanguage(), QString::fromLatin1(s.code));
        EXPECT_EQ(Translated(), QString::fromUtf8(s.text)) << s.code;
        // Selecting English again must not add to its set, so the size stays 1 at every step.
        EXPECT_EQ(t->EnglishSetSize(), 1);
    }
    EXPECT_EQ(t->ChineseSetSize(), 2);
    t->SetLanguage(QStringLiteral("en"));
}

TEST(Facade, OneInstanceWhichStartsInEnglish)
{
    BoardKitManage* first = BoardKitManage::GetInstance();
    BoardKitManage* second = BoardKitManage::GetInstance();
    EXPECT_EQ(first, second);
    // Being a child of the application object ties the facade's lifetime to it.
    EXPECT_EQ(first->parent(), QCoreApplication::instance());
    EXPECT_EQ(ZrTranslate::GetInstance()->GetLanguage(), QStringLiteral("en"));
    EXPECT_EQ(ZrTranslate::GetInstance()->EnglishSetSize(), 1);
    EXPECT_FALSE(ZrApp::GetInstance()->GetDataPath().isEmpty());

    // The calls go in through the facade and are checked on the singletons behind it, which proves
    // they are passed on.
    first->SetAppStatus(false);
    EXPECT_FALSE(ZrApp::GetInstance()->GetAppStatus());
    first->SetTranslate(QStringLiteral("zh"));
    EXPECT_EQ(ZrTranslate::GetInstance()->GetLanguage(), QStringLiteral("zh"));
    first->SetTranslate(QStringLiteral("en"));

    // Nothing is a document window yet; the widget getters give null.
    first->SetCurrentWidget(nullptr);
    EXPECT_EQ(first->GetAuditWidget(), nullptr);
    EXPECT_EQ(first->GetMainWidget(QStringLiteral("any")), nullptr);
}

TEST(Facade, WithoutAGuiApplicationTheDpiFactorIsOneAndNoFontIsSet)
{
    ZrApp* app = ZrApp::GetInstance();
    app->InitScreenAndVersion();
    EXPECT_DOUBLE_EQ(app->GetDpiScale(), 1.0);
    EXPECT_FALSE(app->GetVersion().isEmpty());
    // These two calls have no result to check; they must simply return without a GUI application.
    app->InitFont();
    app->InitStyleSheet();
}
