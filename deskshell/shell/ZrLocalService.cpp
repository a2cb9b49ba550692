/*
 * Starts the local service as a child process when both configured hosts are loopback and their
 * ports do not both answer. EnsureRunning resets the recorded ports, starts the process and blocks
 * in WaitUntilListening, whose event loop lets ReadOutput take the ports from the first output
 * line into m_listening. StartConfigured then hands those ports to the network settings. Stop
 * clears the ports and ends the process; a failed wait and the destructor both go through it.
 */
#include "deskshell/shell/ZrLocalService.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <cstdio>

#include "deskshell/net/NetFacadeSettings.h"
#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/shell/ZrLoadingDialog.h"
#include "deskshell/shell/ZrLog.h"

namespace {

constexpr int kProbeTimeoutMs = 300;
constexpr int kStopWaitMs = 3000;

bool BothAnswer(const ZrLocalService::Endpoints& endpoints) {
    // The second probe runs only if the first succeeds, so this blocks for about 600 ms at worst.
    return ZrLocalService::Answers(endpoints.dispatchHost, endpoints.dispatchPort, kProbeTimeoutMs) &&
           ZrLocalService::Answers(endpoints.apiHost, endpoints.apiPort, kProbeTimeoutMs);
}

}  // namespace

ZrLocalService::ZrLocalService(QObject* parent)
    : QObject(parent), m_program(QCoreApplication::applicationDirPath() + QStringLiteral("/PelloraService"))
{
}

ZrLocalService::~ZrLocalService()
{
    // Runs before QObject deletes the child QProcess, whose own destructor would kill a running
    // service without asking it to finish.
    Stop();
}

ZrLocalService::Endpoints ZrLocalService::ConfiguredEndpoints()
{
    Endpoints endpoints;
    const DispatchSettings dispatch = ServiceClientSettings::Instance().Dispatch();
    endpoints.dispatchHost = QString::fromStdString(dispatch.host);
    endpoints.dispatchPort = dispatch.port;
    const QUrl api(net_facade_settings::ApiHost());
    endpoints.apiHost = api.host();
    endpoints.apiPort = api.port(api.scheme() == QLatin1String("https") ? 443 : 80);
    const QUrl shop(net_facade_settings::ShopApiHost());
    // The shop port stays 0 unless the shop host is loopback; a loopback address without a port
    // gives 443.
    if (net_facade_settings::IsLoopbackHost(shop.host())) endpoints.shopPort = shop.port(443);
    return endpoints;
}

bool ZrLocalService::Answers(const QString& host, int port, int timeoutMs)
{
    // The range check also protects the cast below: 65616 would otherwise wrap to port 80.
    if (host.isEmpty() || port <= 0 || port > 65535) return false;
    QTcpSocket socket;
    socket.connectToHost(host, static_cast<quint16>(port));
    const bool connected = socket.waitForConnected(timeoutMs);
    socket.abort();
    return connected;
}

bool ZrLocalService::OwnsRunningService() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

ZrLocalService::Outcome ZrLocalService::EnsureRunning(const Endpoints& endpoints, QWidget* parent)
{
    using net_facade_settings::IsLoopbackHost;
    // One remote address is enough to leave everything alone.
    if (!IsLoopbackHost(endpoints.dispatchHost) || !IsLoopbackHost(endpoints.apiHost)) return Outcome::Remote;
    // Port 0 answers never: a service of the service's own choice of ports
    // is always started.
    if (BothAnswer(endpoints)) return Outcome::AlreadyRunning;
    // Prevents a second process when this object's service runs but the given ports do not answer,
    // as with port 0. m_listening keeps what that service said.
    if (OwnsRunningService()) return Outcome::Started;
    QStringList arguments{QStringLiteral("--port-dispatch"), QString::number(endpoints.dispatchPort),
                          QStringLiteral("--port-http"), QString::number(endpoints.apiPort),
                          QStringLiteral("--parent"), QString::number(QCoreApplication::applicationPid()),
                          // A shop that is not on this machine: any free port.
                          QStringLiteral("--port-shop"), QString::number(endpoints.shopPort)};
    // Cleared before the start, so that ports of an earlier run cannot pass for an answer of this
    // one.
    m_listening = Endpoints{endpoints.dispatchHost, 0, endpoints.apiHost, 0, 0};
    m_firstLine.clear();
    m_saidPorts = false;
    m_process = new QProcess(this);
    // Its messages are its own (the service keeps service.log): standard
    // error goes to the desktop's, standard output too once read here.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Connected before the start so that no output is missed.
    connect(m_process, &QProcess::readyReadStandardOutput, this, &ZrLocalService::ReadOutput);
    m_process->start(m_program, arguments);
    if (!m_process->waitForStarted(kStartWaitMs)) {
        ZrLogWarn(QStringLiteral("the local service %1 could not be started").arg(m_program));
        // Deleting the process also nulls the QPointer, which Stop, ReadOutput and
        // OwnsRunningService test.
        delete m_process;
        return Outcome::NotStarted;
    }
    if (!WaitUntilListening(parent)) {
        ZrLogWarn(QStringLiteral("the local service did not listen within %1 ms").arg(kStartWaitMs));
        Stop();
        return Outcome::NotStarted;
    }
    ZrLogInfo(QStringLiteral("the local service was started: dispatch port %1, HTTP port %2, shop port %3")
                  .arg(m_listening.dispatchPort)
                  .arg(m_listening.apiPort)
                  .arg(m_listening.shopPort));
    return Outcome::Started;
}

ZrLocalService::Outcome ZrLocalService::StartConfigured(QWidget* parent)
{
    const Outcome outcome = EnsureRunning(ConfiguredEndpoints(), parent);
    // For AlreadyRunning there are no announced ports to hand over, so the configured ones stay in
    // use.
    if (outcome == Outcome::Started)
        net_facade_settings::UseLocalServicePorts(m_listening.dispatchPort, m_listening.apiPort, m_listening.shopPort);
    return outcome;
}

void ZrLocalService::ReadOutput()
{
    if (!m_process) return;
    const QByteArray output = m_process->readAllStandardOutput();
    std::fwrite(output.constData(), 1, static_cast<size_t>(output.size()), stdout);
    std::fflush(stdout);
    if (m_saidPorts) return;
    // Output can arrive in pieces: "dispatch 41" and then "05, http ..." are joined here until the
    // newline completes the line.
    m_firstLine += output;
    const int end = m_firstLine.indexOf('\n');
    if (end < 0) return;
    // "PelloraService: listening on 127.0.0.1: dispatch N, http N, shop N"
    static const QRegularExpression kPorts(
        QStringLiteral("listening on .*dispatch (\\d+), http (\\d+), shop (\\d+)"));
    const QRegularExpressionMatch ports = kPorts.match(QString::fromUtf8(m_firstLine.left(end)));
    // Set even if the line does not match. The wait then ends at once with the ports still 0, and
    // WaitUntilListening reports failure instead of running into the time limit.
    m_saidPorts = true;
    m_firstLine.clear();
    if (!ports.hasMatch()) return;
    m_listening.dispatchPort = ports.captured(1).toInt();
    m_listening.apiPort = ports.captured(2).toInt();
    m_listening.shopPort = ports.captured(3).toInt();
}

bool ZrLocalService::WaitUntilListening(QWidget* parent)
{
    ZrLoadingDialog busy(parent);
    busy.SetState(0);
    busy.setModal(true);
    busy.show();
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    // After ReadOutput, which was connected first.
    connect(m_process, &QProcess::readyReadStandardOutput, &loop, [this, &loop] {
        if (m_saidPorts) loop.quit();
    });
    // A service that exits early ends the wait without using up the limit.
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop, &QEventLoop::quit);
    limit.start(kStartWaitMs);
    // The loop is skipped if the line was already read or the process has ended, since the signal
    // that should end the loop may have passed.
    if (!m_saidPorts && OwnsRunningService()) loop.exec();
    busy.close();
    // Judged by the ports alone, whichever signal ended the loop.
    return m_listening.dispatchPort > 0 && m_listening.apiPort > 0 && m_listening.shopPort > 0;
}

void ZrLocalService::Stop()
{
    m_listening.dispatchPort = m_listening.apiPort = m_listening.shopPort = 0;
    if (!m_process) return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        // A service that ignores the request to terminate for 3 s is killed; the second wait lets
        // the kill take effect before the delete.
        if (!m_process->waitForFinished(kStopWaitMs)) m_process->kill();
        m_process->waitForFinished(kStopWaitMs);
    }
    delete m_process;
}
