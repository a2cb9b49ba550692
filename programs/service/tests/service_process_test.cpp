// PelloraService as a process: the desktop's start of it (on the ports the
// service picks or on the configured ones), its parent, a port taken, a
// stop right after its listening line, and what survives a kill.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <signal.h>

#include "deskshell/net/NetFacadeSettings.h"
#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/net/ServiceState.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/net/zrDataTransManagement.h"
#include "deskshell/shell/ZrLocalService.h"
#include "fetchagent/ClientLoadFile.h"
#include "programs/service/tests/desktop_fixture.h"
#include "programs/service/tests/service_process.h"

namespace {

using Outcome = ZrLocalService::Outcome;

// Signal 0 delivers nothing; kill then only reports whether the pid can be signalled. A process
// that has ended but has not been waited for still has its pid and counts as alive, so ask about
// processes that somebody reaps.
bool Alive(qint64 pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == 0;
}

// Polls every 50 ms. The last line asks once more instead of returning the loop's reason, so a
// process that ends during the final sleep still counts as gone.
bool WaitGone(qint64 pid, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (Alive(pid) && clock.elapsed() < timeoutMs) QThread::msleep(50);
    return !Alive(pid);
}

bool Answers(int port) { return ZrLocalService::Answers("127.0.0.1", port, clientlimits::kConnectMs); }

// Gives the client's own result, 0 for a login that worked. The tests log in with addresses that
// their fresh data folder has not seen, and the login itself makes the account.
int LogIn(const QString& email) {
    ZrLoginAttempts attempts;
    return ZrNetConnect::GetInstance()->LoginIn(QStringLiteral("0"), QString(), email, QStringLiteral("pw"), attempts,
                                                1);
}

// The desktop's settings and the client as they were before a test set
// them for a service.
class DesktopSettingsTest : public ::testing::Test {
protected:
    // Keeps a copy of the dispatch settings before the test points them at its own service;
    // TearDown needs it to put them back.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_dispatch = ServiceClientSettings::Instance().Dispatch();
    }
    // The client, the settings and the program folder are shared by the whole process, so whatever
    // a test leaves in them would reach the next one. This also runs after a failed ASSERT in the
    // test body, which is why the resetting is done here and not at the end of each test.
    void TearDown() override {
        ZrNetConnect::GetInstance()->SetLoginState(0);
        net_facade_settings::UseLocalServicePorts(0, 0, 0);
        fetchagent::SetProgramFolderForTests(std::string());
        ServiceClientSettings& settings = ServiceClientSettings::Instance();
        settings.SetService(m_dispatch.host, m_dispatch.port, m_dispatch.connectTimeoutMs, m_dispatch.receiveTimeoutMs);
        settings.SetAppDir(std::string());
    }
    QString AppDir() const { return m_dir.path() + "/app"; }
    QString ProgramDir() const { return m_dir.path() + "/program"; }
    // The service as the desktop starts it, with a data folder of the
    // test's: the accounts a login makes stay there.
    QString ServiceWithOwnData() const {
        // The script puts --data in front of the arguments the starter gives and hands those on
        // unchanged through "$@". exec replaces the shell with the service, so the process the
        // starter knows is the service itself and a stop reaches it, not a shell around it.
        const QString program = m_dir.path() + "/PelloraService";
        desktopfix::WriteText(program, QStringLiteral("#!/bin/sh\nexec \"%1\" --data \"%2\" \"$@\"\n")
                                           .arg(ServiceProcess::Program(), m_dir.path() + "/data"));
        // Without the execute permission the script could not be started as a program.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return program;
    }

    // Removed with the fixture, after the test body's local starter or service has been destroyed,
    // so the data folder outlives the service that writes to it.
    QTemporaryDir m_dir;
    DispatchSettings m_dispatch;
};

TEST(LocalServiceStart, StartsWhenNothingListensAndLeavesARunningOneAlone) {
    ZrLocalService starter;
    starter.SetProgram(ServiceProcess::Program());
    // Port 0: the service picks its ports and says which.
    ASSERT_EQ(starter.EnsureRunning({"127.0.0.1", 0, "127.0.0.1", 0, 0}, nullptr), Outcome::Started);
    EXPECT_TRUE(starter.OwnsRunningService());
    const ZrLocalService::Endpoints listening = starter.Listening();
    // Uses the ports that Listening gives, not the zeros asked for: all three must accept a
    // connection as soon as EnsureRunning has returned, as nothing here waits or tries again.
    for (int port : {listening.dispatchPort, listening.apiPort, listening.shopPort}) EXPECT_TRUE(Answers(port)) << port;
    // A second start on those ports finds it listening and starts nothing.
    ZrLocalService second;
    // The second starter has a working program too, so AlreadyRunning comes from finding the ports
    // in use and not from having nothing to start.
    second.SetProgram(ServiceProcess::Program());
    EXPECT_EQ(second.EnsureRunning(listening, nullptr), Outcome::AlreadyRunning);
    EXPECT_FALSE(second.OwnsRunningService());
    starter.Stop();
    EXPECT_FALSE(starter.OwnsRunningService());
    // Asked once, without a retry: the HTTP port must already be closed when Stop returns.
    EXPECT_FALSE(ZrLocalService::Answers("127.0.0.1", listening.apiPort, 300));
}

// A stand-in for the service that writes down its arguments, says what the
// test gave it as its first line (nothing: it ends at once) and waits.
TEST(LocalServiceStart, TheServiceGetsTheConfiguredPortsAndItsFirstLineSaysWhereItListens) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.path() + "/PelloraService";
    // The script writes its arguments beside itself, then reads the line to say from the ".says"
    // file. An empty line makes it exit with 1. Otherwise it prints the line and then "more",
    // which the starter must not take for part of the first line, and exec turns it into a sleep
    // under the same pid that Stop can end.
    desktopfix::WriteText(program,
                          QStringLiteral("#!/bin/sh\necho \"$@\" > \"$0.arguments\"\nline=$(cat \"$0.says\")\n"
                                         "[ -n \"$line\" ] || exit 1\necho \"$line\"\necho more\nexec sleep 600\n"));
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Configured ports on which nothing listens while the test holds them
    // (bound, not listening).
    QTcpSocket held[3];
    int ports[3];
    for (int i = 0; i < 3; ++i) {
        // Port 0 lets the system choose a free port. Binding keeps other programs off it, while a
        // connection is still refused because the socket never listens, so the starter finds
        // nobody there and starts the program.
        ASSERT_TRUE(held[i].bind(QHostAddress(QHostAddress::LocalHost), 0));
        ports[i] = held[i].localPort();
    }
    // Each arg() call fills the lowest marker left, so a chain of three gives dispatch, http and
    // shop in that order.
    const QString said = QStringLiteral("PelloraService: listening on 127.0.0.1: dispatch %1, http %2, shop %3");
    // Four first lines: ports the service picked, the configured ports, a line without ports, and
    // no line at all. The script opens no port, so Started in the first two shows that the starter
    // goes by the line; in the last two the endpoints must stay 0.
    const struct {
        QString line;
        ZrLocalService::Endpoints asked;
        Outcome outcome;
        int dispatch, http, shop;
    } cases[] = {
        {said.arg(40001).arg(40002).arg(40003), {"127.0.0.1", 0, "127.0.0.1", 0, 0}, Outcome::Started, 40001, 40002,
         40003},
        {said.arg(ports[0]).arg(ports[1]).arg(ports[2]), {"127.0.0.1", ports[0], "localhost", ports[1], ports[2]},
         Outcome::Started, ports[0], ports[1], ports[2]},
        {QStringLiteral("PelloraService: something else"), {"127.0.0.1", 0, "127.0.0.1", 0, 0}, Outcome::NotStarted,
         0, 0, 0},
        {QString(), {"127.0.0.1", 0, "127.0.0.1", 0, 0}, Outcome::NotStarted, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        // Must be written before EnsureRunning, as the script reads it once when it starts.
        desktopfix::WriteText(program + ".says", c.line);
        ZrLocalService starter;
        starter.SetProgram(program);
        ASSERT_EQ(starter.EnsureRunning(c.asked, nullptr), c.outcome);
        EXPECT_EQ(starter.OwnsRunningService(), c.outcome == Outcome::Started);
        const ZrLocalService::Endpoints listening = starter.Listening();
        EXPECT_EQ(listening.dispatchPort, c.dispatch);
        EXPECT_EQ(listening.apiPort, c.http);
        EXPECT_EQ(listening.shopPort, c.shop);
        // The script rewrites this file on every start and does so before it prints its line, so
        // it holds the arguments of this case and not of the one before.
        QFile arguments(program + ".arguments");
        ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
        const QString given = QString::fromUtf8(arguments.readAll());
        // The space after the number ends it: without it a wanted 4000 would also be found in
        // 40001. The shop port is matched with the newline that echo adds, so it has to be the
        // last argument.
        EXPECT_TRUE(given.contains(QStringLiteral("--port-dispatch %1 ").arg(c.asked.dispatchPort)))
            << given.toStdString();
        EXPECT_TRUE(given.contains(QStringLiteral("--port-http %1 ").arg(c.asked.apiPort))) << given.toStdString();
        EXPECT_TRUE(given.contains(QStringLiteral("--port-shop %1\n").arg(c.asked.shopPort))) << given.toStdString();
        // Ends the sleeping script before the next case; it would otherwise stay for 600 seconds.
        // After a start that failed there is nothing left to stop.
        starter.Stop();
        EXPECT_FALSE(starter.OwnsRunningService());
    }
}

TEST(LocalServiceStart, RemoteAddressesStartNothing) {
    // One remote host of the two is enough for Remote, whichever it is. The last row has loopback
    // hosts in both places, written as an IPv6 address and as a name.
    const struct {
        const char* dispatchHost;
        const char* apiHost;
        Outcome outcome;
    } cases[] = {
        {"192.0.2.10", "127.0.0.1", Outcome::Remote},
        {"127.0.0.1", "service.example.com", Outcome::Remote},
        {"::1", "localhost", Outcome::NotStarted},  // loopback, but no program
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dispatchHost);
        ZrLocalService starter;
        // A program that does not exist tells the outcomes apart: a loopback address gets as far
        // as the failing start and gives NotStarted, while a remote one is turned away with
        // Remote.
        starter.SetProgram(QStringLiteral("/nonexistent/PelloraService"));
        EXPECT_EQ(starter.EnsureRunning({c.dispatchHost, 0, c.apiHost, 0, 0}, nullptr), c.outcome);
        EXPECT_FALSE(starter.OwnsRunningService());
    }
}

// The settings name port 0: the service started for them picks its ports,
// and the settings of this run name those from then on (the files keep 0).
TEST_F(DesktopSettingsTest, TheSettingsOfTheRunNameThePortsOfTheServiceStartedForThem) {
    desktopfix::ConfigurePortZero(AppDir(), ProgramDir());
    ZrLocalService starter;
    starter.SetProgram(ServiceWithOwnData());
    ASSERT_EQ(starter.StartConfigured(nullptr), Outcome::Started);
    const ZrLocalService::Endpoints listening = starter.Listening();
    // Read again after the start: the settings held port 0 before it and must now give the picked
    // ports.
    const ZrLocalService::Endpoints configured = ZrLocalService::ConfiguredEndpoints();
    EXPECT_EQ(configured.dispatchPort, listening.dispatchPort);
    EXPECT_EQ(configured.apiPort, listening.apiPort);
    EXPECT_EQ(configured.shopPort, listening.shopPort);
    // Three places build an address with the HTTP port: the desktop's settings, the client's
    // settings and the job loader. Each must follow the picked port, or its requests would go to
    // port 0.
    EXPECT_EQ(QUrl(net_facade_settings::UploadUrl()).port(), listening.apiPort);
    EXPECT_EQ(QUrl(QString::fromStdString(ServiceClientSettings::Instance().UploadUrl())).port(), listening.apiPort);
    EXPECT_EQ(QUrl(QString::fromStdString(ClientLoadFile::ServiceAddress())).port(), listening.apiPort);
    // The loader's address as its file has it. QUrl gives -1 for an address without a port, so 0
    // means that the file still names port 0.
    EXPECT_EQ(QUrl(QString::fromStdString(ClientLoadFile::ConfiguredServiceAddress())).port(), 0);
    EXPECT_EQ(LogIn(QStringLiteral("picked@example.com")), 0);
    starter.Stop();
}

// The settings name the ports of a running service: it is used, nothing is
// started, and the settings stay as they are.
TEST_F(DesktopSettingsTest, AServiceOnTheConfiguredPortsIsUsed) {
    ServiceProcess running(m_dir.path() + "/service");
    ASSERT_TRUE(running.Start());
    desktopfix::ConfigureServicePorts(AppDir(), ProgramDir(), running.dispatchPort, running.httpPort,
                                      running.shopPort);
    ZrLocalService starter;
    // A program that could really be started, so a starter that missed the running service would
    // answer Started and fail the test.
    starter.SetProgram(ServiceProcess::Program());
    EXPECT_EQ(starter.StartConfigured(nullptr), Outcome::AlreadyRunning);
    EXPECT_FALSE(starter.OwnsRunningService());
    const ZrLocalService::Endpoints configured = ZrLocalService::ConfiguredEndpoints();
    EXPECT_EQ(configured.dispatchPort, running.dispatchPort);
    EXPECT_EQ(configured.apiPort, running.httpPort);
    EXPECT_EQ(configured.shopPort, running.shopPort);
    EXPECT_EQ(QString::fromStdString(ClientLoadFile::ServiceAddress()), running.HttpBase());
    EXPECT_EQ(LogIn(QStringLiteral("configured@example.com")), 0);
    // Looks into the running service's own database, which shows that the login reached this
    // service and no other.
    EXPECT_EQ(running.Count("SELECT COUNT(*) FROM accounts WHERE email = 'configured@example.com'"), 1);
}

TEST(LocalServiceProcess, EndsWhenItsParentHasEnded) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A shell starts the service as its child, says its pid, waits for it to
    // say that it listens and ends.
    const QString output = dir.path() + "/output";
    QProcess shell;
    // sh -c takes the first argument after the script as $0, here the program; $1 is the data
    // folder and $2 the output file. $$ is the shell's own pid, given as the parent to watch. The
    // service's output goes to the file, so the shell's output is the pid alone. The loop also
    // ends when the service dies early, so the shell cannot wait for a line that never comes.
    shell.start("/bin/sh", {"-c", "\"$0\" --parent $$ --data \"$1\" --port-dispatch 0 --port-http 0 --port-shop 0 "
                                  "> \"$2\" & pid=$!; echo $pid; "
                                  "while kill -0 $pid 2>/dev/null && ! grep -q listening \"$2\"; do sleep 0.05; done",
                            ServiceProcess::Program(), dir.path() + "/data", output});
    ASSERT_TRUE(shell.waitForFinished(ServiceProcess::kWaitMs));
    const qint64 pid = shell.readAllStandardOutput().trimmed().toLongLong();
    // Text that is no number gives 0, and kill with pid 0 addresses the test's own process group,
    // so Alive would stay true until the timeout.
    ASSERT_GT(pid, 0);
    QFile said(output);
    ASSERT_TRUE(said.open(QIODevice::ReadOnly));
    // Shows that the shell ended because the service was listening. A service that died at its
    // start would end the loop as well and then pass the check below for the wrong reason.
    EXPECT_TRUE(said.readAll().contains("listening"));
    EXPECT_TRUE(WaitGone(pid, ServiceProcess::kWaitMs));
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
        // A data folder apart from the first service's, so that the port is the one thing the two
        // share.
        QStringList arguments{"--data", dir.path() + "/b"};
        // Gives the taken port to the option under test and 0 to the other two, so the error can
        // come from that option alone. The std::string makes this a comparison of the text and not
        // of two pointers.
        for (const char* option : {"--port-dispatch", "--port-http", "--port-shop"})
            arguments << option << (option == std::string(c.option) ? QString::number(c.port) : QStringLiteral("0"));
        second.start(ServiceProcess::Program(), arguments);
        ASSERT_TRUE(second.waitForFinished(ServiceProcess::kWaitMs));
        EXPECT_EQ(second.exitCode(), 1);
        const QString error = QString::fromUtf8(second.readAllStandardError());
        EXPECT_EQ(error.count('\n'), 1) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::number(c.port))) << error.toStdString();
        EXPECT_TRUE(error.contains(c.option)) << error.toStdString();
    }
    // Status 0 shows that the first service was still running normally after the three failed
    // starts beside it.
    EXPECT_EQ(first.Stop(), 0);
}

// The listening line means that every listener serves: a stop that follows
// it at once ends the service as any other stop does.
TEST(LocalServiceProcess, AStopRightAfterTheListeningLineEndsIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ServiceProcess service(dir.path());
    // A stop that comes too early for a listener would fail only now and then, hence the many
    // rounds. They share one data folder, so every start after the first also opens the database
    // the previous round left.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(service.Start()) << service.Process().readAllStandardError().toStdString();
        // Stop gives -1 when the service did not end by itself and had to be killed.
        ASSERT_EQ(service.Stop(), 0);
    }
}

TEST(LocalServiceProcess, HelpNamesEveryOption) {
    QProcess help;
    help.start(ServiceProcess::Program(), {"--help"});
    ASSERT_TRUE(help.waitForFinished(ServiceProcess::kWaitMs));
    EXPECT_EQ(help.exitCode(), 0);
    const QString text = QString::fromUtf8(help.readAllStandardOutput());
    for (const char* option : {"--data DIR", "--port-dispatch", "--port-http", "--port-shop", "--add-user EMAIL"})
        EXPECT_TRUE(text.contains(option)) << option;
    // A wrong command line: what is wrong, status 2, nothing started.
    for (const QStringList& wrong : {QStringList{"--port-http", "http"}, QStringList{"--port-shop", "70000"},
                                     QStringList{"--data"}, QStringList{"--verbose", "1"}}) {
        // The four cases are a port that is no number, a port above 65535, an option without its
        // value and an unknown option. The message must name the option, which is the first word
        // in each.
        SCOPED_TRACE(wrong.join(' ').toStdString());
        QProcess bad;
        bad.start(ServiceProcess::Program(), wrong);
        ASSERT_TRUE(bad.waitForFinished(ServiceProcess::kWaitMs));
        // Status 2 keeps a wrong command line apart from status 1, which a taken port or a refused
        // account gives.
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
    // SIGKILL leaves the service no chance to write anything more, so the record survives only if
    // it was stored before the upload was answered.
    service.Kill();
    // A second service on the same folder: it must be able to start from the database as the kill
    // left it, and the record must still be there afterwards.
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
    // Starts from the test's own environment because setProcessEnvironment replaces the whole of
    // it, and a program may need the rest to run.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PELLORA_OPERATION_URL", service.HttpBase() + "/operation");
    beacon.setProcessEnvironment(environment);
    beacon.start(QString::fromUtf8(PELLORA_PROGRAM_DIR) + "/installbeacon", {"0"});
    ASSERT_TRUE(beacon.waitForFinished(ServiceProcess::kWaitMs));
    // Counted once, right after the reporter has ended, so the record must be in the database by
    // then.
    EXPECT_EQ(service.Count("SELECT COUNT(*) FROM usage_records WHERE operationtype = '41'"), 1);
}

TEST(LocalServiceProcess, AddUserMakesAnAccountFromStandardInput) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess add;
    // The blanks around the address must not reach the database: the count below looks for it
    // without them.
    add.start(ServiceProcess::Program(), {"--data", dir.path(), "--add-user", "  added@example.com "});
    ASSERT_TRUE(add.waitForStarted(ServiceProcess::kWaitMs));
    add.write("Added-pw-9\n");
    // Ends the input after the written line, so a program that reads to the end of its input does
    // not wait for more.
    add.closeWriteChannel();
    ASSERT_TRUE(add.waitForFinished(ServiceProcess::kWaitMs));
    EXPECT_EQ(add.exitCode(), 0) << add.readAllStandardError().toStdString();
    // Never started; it only lends its Count, which reads the database file that --add-user left
    // in the folder.
    ServiceProcess service(dir.path());
    EXPECT_EQ(service.Count("SELECT COUNT(*) FROM accounts WHERE email = 'added@example.com'"), 1);
    // The same address again is refused.
    QProcess again;
    // Without the blanks this time, so the refusal also shows that the address is compared in its
    // trimmed form.
    again.start(ServiceProcess::Program(), {"--data", dir.path(), "--add-user", "added@example.com"});
    again.write("x\n");
    again.closeWriteChannel();
    ASSERT_TRUE(again.waitForFinished(ServiceProcess::kWaitMs));
    EXPECT_EQ(again.exitCode(), 1);
}

}  // namespace
