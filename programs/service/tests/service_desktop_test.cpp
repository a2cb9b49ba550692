// The desktop's first start on a machine with no outside service: an empty
// per-user folder, the real main window, the interactive start that starts
// the local service on the ports it picks (the settings name port 0), a
// login with any e-mail address and password, and the bundled sample board
// drawn.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "auditcore/workspace/ZrWorkspace.h"
#include "boardkit/model/ZrJob.h"
#include "deskshell/auditwindow/ZrAuditWidget.h"
#include "deskshell/boardview/ZrBoardWindow.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/boardview/tests/load_fixtures.h"
#include "deskshell/net/NetFacadeSettings.h"
#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/shell/BoardKitManage.h"
#include "deskshell/shell/ZrApp.h"
#include "deskshell/shell/ZrLocalService.h"
#include "deskshell/shell/ZrLogin.h"
#include "deskshell/shell/ZrMainTabWidget.h"
#include "deskshell/shell/ZrMainWindow.h"
#include "fetchagent/ClientLoadFile.h"
#include "platform/Folders.h"
#include "programs/service/tests/desktop_fixture.h"

namespace {

using desktopfix::Colours;
using desktopfix::LinkServiceBesideTest;
using desktopfix::Shown;

// The ports of the last listening line of the service's log.
QList<int> LoggedPorts() {
    QFile log(QString::fromStdString(platform::LocalServiceDataDir()) + "/service.log");
    if (!log.open(QIODevice::ReadOnly)) return {};
    const QRegularExpression line(QStringLiteral("listening on 127.0.0.1: dispatch (\\d+), http (\\d+), shop (\\d+)"));
    QList<int> ports;
    for (const QString& text : QString::fromUtf8(log.readAll()).split('\n')) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch()) ports = {match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()};
    }
    return ports;
}

int PortOf(const QString& address) { return QUrl(address).port(); }

TEST(DesktopFirstStart, LogsInToTheLocalServiceAndDrawsTheSample) {
    LinkServiceBesideTest();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Nothing in the per-user folders yet.
    ASSERT_FALSE(QFileInfo::exists(QString::fromStdString(platform::LocalServiceDataDir())));
    // Every service address names port 0: the service picks its ports.
    desktopfix::ConfigurePortZero(dir.path() + "/app", dir.path() + "/program");

    BoardKitManage::GetInstance()->ShowNoLoginWidget();
    ZrMainWindow* window = Shown<ZrMainWindow>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(platform::LocalServiceDataDir()) + "/service.db"));
    // The settings of this run name the ports the service said it listens
    // on; the files keep port 0.
    const QList<int> ports = LoggedPorts();
    ASSERT_EQ(ports.size(), 3);
    const ZrLocalService::Endpoints endpoints = ZrLocalService::ConfiguredEndpoints();
    EXPECT_EQ(endpoints.dispatchPort, ports[0]);
    EXPECT_EQ(endpoints.apiPort, ports[1]);
    EXPECT_EQ(endpoints.shopPort, ports[2]);
    EXPECT_EQ(PortOf(net_facade_settings::UploadUrl()), ports[1]);
    EXPECT_EQ(PortOf(QString::fromStdString(ServiceClientSettings::Instance().UploadUrl())), ports[1]);
    EXPECT_EQ(PortOf(QString::fromStdString(ClientLoadFile::ServiceAddress())), ports[1]);
    for (int port : ports) EXPECT_TRUE(ZrLocalService::Answers("127.0.0.1", port, clientlimits::kConnectMs)) << port;
    EXPECT_EQ(PortOf(QString::fromStdString(ClientLoadFile::ConfiguredServiceAddress())), 0);
    QFile ini(dir.path() + "/app/DataTransManagement.ini");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("api_host=http://127.0.0.1:0\n"));

    ZrLogin* login = Shown<ZrLogin>();
    ASSERT_NE(login, nullptr);
    login->Form().lineEdit->setText(QStringLiteral("anyone@example.com"));
    login->Form().lineEdit_2->setText(QStringLiteral("any password"));
    login->Form().checkBox->setChecked(true);
    login->Form().checkBox_2->setChecked(true);
    login->Form().btn_ok->click();
    EXPECT_EQ(ZrNetConnect::GetInstance()->GetLoginState(), 1);
    EXPECT_TRUE(ZrNetConnect::GetInstance()->IsFirstLogin());
    EXPECT_TRUE(QTest::qWaitFor([] { return Shown<ZrLogin>() == nullptr; }, desktopfix::kWaitMs));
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

    // The board view paints through its own window: its last frame, once
    // it shows the board's layers, is put into the picture of the main
    // window where the view stands.
    EXPECT_TRUE(QTest::qWaitFor([view] { return Colours(view->BoardWindow()->Frame()) > 5; }, desktopfix::kWaitMs));
    desktopfix::Settle(view);
    const QImage shot = desktopfix::Picture(window, view);
    const QString folder = QString::fromUtf8(PELLORA_PICTURE_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + "/desktop_local_service.png"));

    for (auto* service : QCoreApplication::instance()->findChildren<ZrLocalService*>()) service->Stop();
    EXPECT_FALSE(ZrLocalService::Answers("127.0.0.1", endpoints.apiPort, 300));
    delete window;
    fetchagent::SetProgramFolderForTests(std::string());
    ServiceClientSettings::Instance().SetAppDir(std::string());
}

}  // namespace
