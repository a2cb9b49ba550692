#include "deskshell/shell/ZrLocalService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include "deskshell/net/NetFacadeSettings.h"
#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/shell/ZrLoadingDialog.h"
#include "deskshell/shell/ZrLog.h"

namespace {

constexpr int kProbeTimeoutMs = 300;
constexpr int kPollIntervalMs = 100;
constexpr int kStopWaitMs = 3000;

bool BothAnswer(const ZrLocalService::Endpoints& endpoints) {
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
    if (IsLoopbackHost(shop.host())) endpoints.shopPort = shop.port(443);
    return endpoints;
}

bool ZrLocalService::IsLoopbackHost(const QString& host)
{
    const QString trimmed = host.trimmed();
    if (trimmed.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(trimmed);
    return !address.isNull() && address.isLoopback();
}

bool ZrLocalService::Answers(const QString& host, int port, int timeoutMs)
{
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
    if (!IsLoopbackHost(endpoints.dispatchHost) || !IsLoopbackHost(endpoints.apiHost)) return Outcome::Remote;
    if (BothAnswer(endpoints)) return Outcome::AlreadyRunning;
    if (OwnsRunningService()) return Outcome::Started;
    QStringList arguments{QStringLiteral("--port-dispatch"), QString::number(endpoints.dispatchPort),
                          QStringLiteral("--port-http"), QString::number(endpoints.apiPort),
                          QStringLiteral("--parent"), QString::number(QCoreApplication::applicationPid()),
                          // A shop that is not on this machine: any free port.
                          QStringLiteral("--port-shop"), QString::number(endpoints.shopPort)};
    m_process = new QProcess(this);
    // Its output is its own: the service keeps service.log.
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    m_process->start(m_program, arguments);
    if (!m_process->waitForStarted(kStartWaitMs)) {
        ZrLogWarn(QStringLiteral("the local service %1 could not be started").arg(m_program));
        delete m_process;
        return Outcome::NotStarted;
    }
    if (!WaitUntilListening(endpoints, parent)) {
        ZrLogWarn(QStringLiteral("the local service did not listen within %1 ms").arg(kStartWaitMs));
        Stop();
        return Outcome::NotStarted;
    }
    ZrLogInfo(QStringLiteral("the local service was started"));
    return Outcome::Started;
}

bool ZrLocalService::WaitUntilListening(const Endpoints& endpoints, QWidget* parent)
{
    ZrLoadingDialog busy(parent);
    busy.SetState(0);
    busy.setModal(true);
    busy.show();
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    bool listening = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        listening = BothAnswer(endpoints);
        const bool ended = !OwnsRunningService();
        if (listening || ended || clock.elapsed() >= kStartWaitMs) loop.quit();
    });
    poll.start(kPollIntervalMs);
    loop.exec();
    busy.close();
    return listening;
}

void ZrLocalService::Stop()
{
    if (!m_process) return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(kStopWaitMs)) m_process->kill();
        m_process->waitForFinished(kStopWaitMs);
    }
    delete m_process;
}
