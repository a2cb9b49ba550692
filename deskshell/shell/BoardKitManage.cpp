#include "deskshell/shell/BoardKitManage.h"

#include <QCoreApplication>

#include "deskshell/auditrules/AuditRuleFile.h"
#include "deskshell/shell/ZrApp.h"
#include "deskshell/shell/ZrBasicSettings.h"
#include "deskshell/shell/ZrHeadlessRun.h"
#include "deskshell/shell/ZrTranslate.h"

namespace {

BoardKitManage* g_manage = nullptr;

}  // namespace

BoardKitManage::BoardKitManage(QObject*) : QObject(QCoreApplication::instance())
{
    ZrApp::GetInstance()->InitDataFolder();
    // The stored "Language" does not select the start language: the
    // interface always starts in English.
    ZrTranslate::GetInstance()->SetLanguage(QStringLiteral("en"));
}

BoardKitManage* BoardKitManage::GetInstance()
{
    if (!g_manage) g_manage = new BoardKitManage();
    return g_manage;
}

void BoardKitManage::ShowNoLoginWidget()
{
    ZrApp* app = ZrApp::GetInstance();
    app->InitDataFolder();
    app->InitLog();
    app->InitScreenAndVersion();
    app->InitFont();
    app->InitStyleSheet();
}

bool BoardKitManage::GetLoginWidget()
{
    ShowNoLoginWidget();
    return true;
}

void BoardKitManage::SetAppStatus(bool standAlone)
{
    ZrApp::GetInstance()->SetAppStatus(standAlone);
}

void BoardKitManage::SetTranslate(const QString& code)
{
    ZrTranslate::GetInstance()->SetLanguage(code);
}

void BoardKitManage::SetCurrentWidget(QWidget*)
{
    // No document window exists yet, so there is nothing to make current.
}

QWidget* BoardKitManage::GetAuditWidget()
{
    ZrApp* app = ZrApp::GetInstance();
    app->InitFont();
    app->InitStyleSheet();
    return nullptr;
}

QWidget* BoardKitManage::GetMainWidget(const QString&)
{
    return nullptr;
}

int BoardKitManage::RunNoUI(QString jobName, QString inputPath)
{
    const QString extractRoot = ZrBasicSettings(ZrApp::GetInstance()->GetDataPath()).GetTgzWorkDir();
    ZrHeadlessRun run(jobName, inputPath, auditRuleFilePath(), extractRoot);
    return run.Run();
}
