#include "deskshell/shell/BoardKitManage.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonObject>

#include "deskshell/auditrules/AuditRuleFile.h"
#include "deskshell/auditwindow/ZrAuditWidget.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/shell/DeskShell.h"
#include "deskshell/shell/ZRCheckUpdateState.h"
#include "deskshell/shell/ZrApp.h"
#include "deskshell/shell/ZrBasicSettings.h"
#include "deskshell/shell/ZrHeadlessRun.h"
#include "deskshell/shell/ZrLocalService.h"
#include "deskshell/shell/ZrLogin.h"
#include "deskshell/shell/ZrMainTabWidget.h"
#include "deskshell/shell/ZrMainWindow.h"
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

namespace {

void PrepareInterface()
{
    ZrApp* app = ZrApp::GetInstance();
    app->InitLog();
    app->InitScreenAndVersion();
    app->InitFont();
    app->InitStyleSheet();
    // The main window's first tab is the audit window.
    ZrMainTabWidget::SetAuditWindowFactory([](QWidget* parent) -> DeskShell* { return new ZrAuditWidget(parent, false); });
}

// The local service when the desktop's service is this machine's and not
// running yet (on the ports it picks where the settings name port 0); it
// lives until the application quits.
void StartLocalService(QWidget* window)
{
    ZrNetConnect::GetInstance();  // parametrises the service client
    auto* service = new ZrLocalService(QCoreApplication::instance());
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, service, &ZrLocalService::Stop);
    service->StartConfigured(window);
}

}  // namespace

void BoardKitManage::ShowNoLoginWidget()
{
    ZrApp::GetInstance()->InitDataFolder();
    PrepareInterface();
    // The window shows at once, before anybody is logged in; it lives until
    // the application quits.
    auto* window = new ZrMainWindow();
    window->onShowMaximized();
    StartLocalService(window);
    auto* login = new ZrLogin(nullptr, false);
    connect(login, &ZrLogin::LoginOK, window, &ZrMainWindow::onShowMaximized);
    connect(login, &ZrLogin::refreshLoginText, window, &ZrMainWindow::refreshLoginText);
    if (!login->NeedShow()) {
        // The automatic login succeeded.
        Q_EMIT login->LoginOK();
        Q_EMIT login->refreshLoginText();
        login->deleteLater();
        return;
    }
    login->setModal(true);
    login->show();
}

bool BoardKitManage::GetLoginWidget()
{
    ZrApp* app = ZrApp::GetInstance();
    app->InitDataFolder();
    const ZrBasicSettings settings(app->GetDataPath());
    QJsonObject basic;
    if (settings.Read(basic)) {
        const int state = settings.GetUpdateState();
        settings.SetUpdateState(0);
        // A failed start was told in a message box: the program goes on.
        if (state == 1 && StartUpdater(QCoreApplication::applicationDirPath(), nullptr)) return false;
    }
    PrepareInterface();
    auto* login = new ZrLogin(nullptr, false);
    auto* window = new ZrMainWindow();
    connect(login, &ZrLogin::LoginOK, window, &ZrMainWindow::onShowMaximized);
    connect(login, &ZrLogin::closeApp, window, &ZrMainWindow::closeApp);
    if (login->NeedShow()) {
        login->show();
    } else {
        Q_EMIT login->LoginOK();
        login->deleteLater();
    }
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

void BoardKitManage::SetCurrentWidget(QWidget* w)
{
    if (auto* window = qobject_cast<DeskShell*>(w)) window->ActivateCurrentDesign();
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
    // The user's own rules first, as the window reads them.
    const QString rules = auditRuleReadPath(QCoreApplication::applicationDirPath(), ZrApp::GetInstance()->GetDataPath());
    ZrHeadlessRun run(jobName, inputPath, rules, extractRoot);
    const int result = run.Run();
    m_lastRunSummary = run.SummaryLines();
    m_lastRunWarnings = run.Warnings();
    m_lastRunRules = QDir::toNativeSeparators(rules);
    return result;
}
