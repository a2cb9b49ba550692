// PelloraService as a process: the desktop's start of it, its parent, a
// port taken, and what survives a kill.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>

#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/net/ServiceState.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/net/zrDataTransManagement.h"
#include "deskshell/shell/ZrLocalService.h"
#include "programs/service/tests/desktop_fixture.h"
#include "programs/service/tests/service_process.h"

namespace {

using desktopfix::FreePort;

bool Alive(qint64 pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == 0;
}

bool WaitGone(qint64 pid, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (Alive(pid) && clock.elapsed() < timeoutMs) QThread::msleep(50);
    return !Alive(pid);
}

TEST(LocalServiceStart, StartsWhenNothingListensAndLeavesARunningOneAlone) {
    ZrLocalService starter;
    starter.SetProgram(ServiceProcess::Program());
    ZrLocalService::Endpoints endpoints{"127.0.0.1", FreePort(), "127.0.0.1", FreePort(), FreePort()};
    ASSERT_EQ(starter.EnsureRunning(endpoints, nullptr), ZrLocalService::Outcome::Started);
    EXPECT_TRUE(starter.OwnsRunningService());
    EXPECT_TRUE(ZrLocalService::Answers("127.0.0.1", endpoints.dispatchPort, 1000));
    EXPECT_TRUE(ZrLocalService::Answers("127.0.0.1", endpoints.apiPort, 1000));
    EXPECT_TRUE(ZrLocalService::Answers("127.0.0.1", endpoints.shopPort, 1000));
    // A second start finds it listening and starts nothing.
    ZrLocalService second;
    second.SetProgram(ServiceProcess::Program());
    EXPECT_EQ(second.EnsureRunning(endpoints, nullptr), ZrLocalService::Outcome::AlreadyRunning);
    EXPECT_FALSE(second.OwnsRunningService());
    starter.Stop();
    EXPECT_FALSE(starter.OwnsRunningService());
    EXPECT_FALSE(ZrLocalService::Answers("127.0.0.1", endpoints.apiPort, 300));
}

TEST(LocalServiceStart, RemoteAddressesStartNothing) {
    const struct {
        const char* dispatchHost;
        const char* apiHost;
        ZrLocalService::Outcome outcome;
    } cases[] = {
        {"192.0.2.10", "127.0.0.1", ZrLocalService::Outcome::Remote},
        {"127.0.0.1", "service.example.com", ZrLocalService::Outcome::Remote},
        {"::1", "localhost", ZrLocalService::Outcome::NotStarted},  // loopback, but no program
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dispatchHost);
        ZrLocalService starter;
        starter.SetProgram(QStringLiteral("/nonexistent/PelloraService"));
        ZrLocalService::Endpoints endpoints{c.dispatchHost, FreePort(), c.apiHost, FreePort(), 0};
        EXPECT_EQ(starter.EnsureRunning(endpoints, nullptr), c.outcome);
        EXPECT_FALSE(starter.OwnsRunningService());
    }
}

TEST(LocalServiceProcess, EndsWhenItsParentHasEnded) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A shell starts the service as its child, says its pid and ends.
    QProcess shell;
    shell.start("/bin/sh", {"-c", "\"$0\" --parent $$ --data \"$1\" --port-dispatch 0 --port-http 0 --port-shop 0 "
                                  ">/dev/null & echo $!; sleep 1",
                            ServiceProcess::Program(), dir.path()});
    ASSERT_TRUE(shell.waitForFinished(10000));
    const qint64 pid = shell.readAllStandardOutput().trimmed().toLongLong();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(WaitGone(pid, 5000));
}

TEST(LocalServiceProcess, ATakenPortIsOneLineAndStatusOne) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ServiceProcess first(dir.path() + "/a");
    ASSERT_TRUE(first.Start());
    const struct {
        const char* option;
        int port;
    } cases[] = {{"--port-dispatch", first.dispatchPort}, {"--port-http", first.httpPort}, {"--port-shop", first.shopPort}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        QProcess second;
        QStringList arguments{"--data", dir.path() + "/b"};
        for (const char* option : {"--port-dispatch", "--port-http", "--port-shop"})
            arguments << option << (option == std::string(c.option) ? QString::number(c.port) : QStringLiteral("0"));
        second.start(ServiceProcess::Program(), arguments);
        ASSERT_TRUE(second.waitForFinished(10000));
        EXPECT_EQ(second.exitCode(), 1);
        const QString error = QString::fromUtf8(second.readAllStandardError());
        EXPECT_EQ(error.count('\n'), 1) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::number(c.port))) << error.toStdString();
        EXPECT_TRUE(error.contains(c.option)) << error.toStdString();
    }
    EXPECT_EQ(first.Stop(), 0);
}

// The listening line means that every listener serves: a stop that follows
// it at once ends the service as any other stop does.
TEST(LocalServiceProcess, AStopRightAfterTheListeningLineEndsIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ServiceProcess service(dir.path());
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(service.Start()) << service.Process().readAllStandardError().toStdString();
        ASSERT_EQ(service.Stop(), 0);
    }
}

TEST(LocalServiceProcess, HelpNamesEveryOption) {
    QProcess help;
    help.start(ServiceProcess::Program(), {"--help"});
    ASSERT_TRUE(help.waitForFinished(10000));
    EXPECT_EQ(help.exitCode(), 0);
    const QString text = QString::fromUtf8(help.readAllStandardOutput());
    for (const char* option : {"--data DIR", "--port-dispatch", "--port-http", "--port-shop", "--add-user EMAIL"})
        EXPECT_TRUE(text.contains(option)) << option;
    // A wrong command line: what is wrong, status 2, nothing started.
    for (const QStringList& wrong : {QStringList{"--port-http", "http"}, QStringList{"--port-shop", "70000"},
                                     QStringList{"--data"}, QStringList{"--verbose", "1"}}) {
        SCOPED_TRACE(wrong.join(' ').toStdString());
        QProcess bad;
        bad.start(ServiceProcess::Program(), wrong);
        ASSERT_TRUE(bad.waitForFinished(10000));
        EXPECT_EQ(bad.exitCode(), 2);
        EXPECT_TRUE(QString::fromUtf8(bad.readAllStandardError()).contains(wrong.first()));
    }
}

TEST(LocalServiceProcess, AnAnsweredUsageUploadSurvivesAKill) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ServiceProcess service(dir.path() + "/service");
    ASSERT_TRUE(service.Start());
    OperationRecorde record;
    record.operationtype = QStringLiteral("31");
    record.desc = QStringLiteral("durable");
    QVector<OperationRecorde> records{record};
    int encrypt = 1;
    ASSERT_EQ(zrDataTransManagement::GetInstance()->UploadOperationdata(records, service.HttpBase() + "/operation",
                                                                         encrypt),
              0);
    service.Kill();
    ServiceProcess again(dir.path() + "/service");
    ASSERT_TRUE(again.Start());
    EXPECT_EQ(again.Count("SELECT COUNT(*) FROM usage_records WHERE description = 'durable'"), 1);
}

TEST(LocalServiceProcess, TheInstallReportersRecordIsStored) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ServiceProcess service(dir.path() + "/service");
    ASSERT_TRUE(service.Start());
    QProcess beacon;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PELLORA_OPERATION_URL", service.HttpBase() + "/operation");
    beacon.setProcessEnvironment(environment);
    beacon.start(QString::fromUtf8(PELLORA_PROGRAM_DIR) + "/installbeacon", {"0"});
    ASSERT_TRUE(beacon.waitForFinished(20000));
    EXPECT_EQ(service.Count("SELECT COUNT(*) FROM usage_records WHERE operationtype = '41'"), 1);
}

TEST(LocalServiceProcess, AddUserMakesAnAccountFromStandardInput) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess add;
    add.start(ServiceProcess::Program(), {"--data", dir.path(), "--add-user", "  added@example.com "});
    ASSERT_TRUE(add.waitForStarted(5000));
    add.write("Added-pw-9\n");
    add.closeWriteChannel();
    ASSERT_TRUE(add.waitForFinished(10000));
    EXPECT_EQ(add.exitCode(), 0) << add.readAllStandardError().toStdString();
    ServiceProcess service(dir.path());
    EXPECT_EQ(service.Count("SELECT COUNT(*) FROM accounts WHERE email = 'added@example.com'"), 1);
    // The same address again is refused.
    QProcess again;
    again.start(ServiceProcess::Program(), {"--data", dir.path(), "--add-user", "added@example.com"});
    again.write("x\n");
    again.closeWriteChannel();
    ASSERT_TRUE(again.waitForFinished(10000));
    EXPECT_EQ(again.exitCode(), 1);
}

}  // namespace
