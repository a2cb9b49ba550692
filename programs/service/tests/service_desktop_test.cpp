// The desktop's first start on a machine with no outside service: an empty
// per-user folder, the real main window, the interactive start that starts
// the local service, a login with any e-mail address and password, and the
// bundled sample board drawn.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "deskshell/auditwindow/ZrAuditWidget.h"
#include "deskshell/boardview/ZrBoardWindow.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/boardview/tests/load_fixtures.h"
#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/shell/BoardKitManage.h"
#include "deskshell/shell/ZrApp.h"
#include "deskshell/shell/ZrLocalService.h"
#include "deskshell/shell/ZrLogin.h"
#include "deskshell/shell/ZrMainTabWidget.h"
#include "deskshell/shell/ZrMainWindow.h"
#include "platform/Folders.h"
#include "programs/service/tests/desktop_fixture.h"

namespace {

using desktopfix::Colours;
using desktopfix::FreePort;
using desktopfix::LinkServiceBesideTest;
using desktopfix::Shown;

TEST(DesktopFirstStart, LogsInToTheLocalServiceAndDrawsTheSample) {
    LinkServiceBesideTest();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Nothing in the per-user folders yet.
    ASSERT_FALSE(QFileInfo::exists(QString::fromStdString(platform::LocalServiceDataDir())));
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/app"));
    const int http = FreePort();
    QFile ini(dir.path() + "/app/DataTransManagement.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[service]\napi_host=http://127.0.0.1:%1\nshop_api_host=https://127.0.0.1:%2\n")
                  .arg(http)
                  .arg(FreePort())
                  .toUtf8());
    ini.close();
    ServiceClientSettings& settings = ServiceClientSettings::Instance();
    settings.SetAppDir((dir.path() + "/app").toStdString());
    ZrApp::GetInstance()->InitDataFolder();
    ZrNetConnect::GetInstance();
    settings.SetService("127.0.0.1", FreePort(), 2000, 20000);
    settings.SetUploadUrl(QStringLiteral("http://127.0.0.1:%1/upload").arg(http).toStdString());

    BoardKitManage::GetInstance()->ShowNoLoginWidget();
    ZrMainWindow* window = Shown<ZrMainWindow>();
    ASSERT_NE(window, nullptr);
    const ZrLocalService::Endpoints endpoints = ZrLocalService::ConfiguredEndpoints();
    EXPECT_TRUE(ZrLocalService::Answers("127.0.0.1", endpoints.dispatchPort, 1000));
    EXPECT_TRUE(ZrLocalService::Answers("127.0.0.1", endpoints.apiPort, 1000));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(platform::LocalServiceDataDir()) + "/service.db"));

    ZrLogin* login = Shown<ZrLogin>();
    ASSERT_NE(login, nullptr);
    login->Form().lineEdit->setText(QStringLiteral("anyone@example.com"));
    login->Form().lineEdit_2->setText(QStringLiteral("any password"));
    login->Form().checkBox->setChecked(true);
    login->Form().checkBox_2->setChecked(true);
    login->Form().btn_ok->click();
    EXPECT_EQ(ZrNetConnect::GetInstance()->GetLoginState(), 1);
    EXPECT_TRUE(ZrNetConnect::GetInstance()->IsFirstLogin());
    QTest::qWait(50);
    EXPECT_EQ(Shown<ZrLogin>(), nullptr);
    // The sealed password of the automatic login logs in again.
    auto* next = new ZrLogin(nullptr, false);
    EXPECT_FALSE(next->NeedShow());
    EXPECT_FALSE(ZrNetConnect::GetInstance()->IsFirstLogin());
    delete next;

    auto* audit = qobject_cast<ZrAuditWidget*>(window->TabWidget()->AuditWindow());
    ASSERT_NE(audit, nullptr);
    ZrGLWidget* view = audit->GetCurrentGLWidget();
    ASSERT_NE(view, nullptr);
    const QString sample = QString::fromUtf8(PELLORA_SOURCE_DIR) + "/samples/arduino-uno";
    const QStringList names = QDir(sample).entryList(QStringList{QStringLiteral("arduino-uno.*")}, QDir::Files);
    ASSERT_FALSE(names.isEmpty());
    QSignalSpy done(view, &ZrGLWidget::CloseProgressDlg);
    view->OpenFileUrl(loadfix::FileUrls(sample, names));
    ASSERT_TRUE(done.wait(120000));
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->winMsg->ready && !view->IsLoading(); }, 60000));
    ZrJob* job = view->winMsg->workspace->GetCurJob();
    ASSERT_NE(job, nullptr);
    EXPECT_GE(job->GetLayers().size(), 5u);
    QTest::qWait(300);

    // The board view paints through its own window: its last frame is put
    // into the picture of the main window where the view stands.
    const QImage frame = view->BoardWindow()->Frame();
    EXPECT_GT(Colours(frame), 5);
    const QImage shot = desktopfix::Picture(window, view);
    const QString folder = QString::fromUtf8(PELLORA_PICTURE_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + "/desktop_local_service.png"));

    for (auto* service : QCoreApplication::instance()->findChildren<ZrLocalService*>()) service->Stop();
    EXPECT_FALSE(ZrLocalService::Answers("127.0.0.1", endpoints.apiPort, 300));
    delete window;
    settings.SetAppDir(std::string());
}

}  // namespace
