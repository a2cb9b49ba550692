/*
 * Answers calls for the network facade's addresses, keys and time-outs from the settings file,
 * with the build's default behind each key. The state kept here is the two picked ports, which
 * UseLocalServicePorts stores and the address getters put in where a setting names port 0 of this
 * machine. The same call also carries the ports to the service client and the job loader, which do
 * not read through these getters. It belongs after the client's setup, because it corrects the
 * copies made there.
 */
#include "deskshell/net/NetFacadeSettings.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QUrl>

#include <atomic>

#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/net/ServiceState.h"
#include "fetchagent/ClientLoadFile.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"

// The build gives the endpoint defaults (CMake cache variables); a build
// without them talks to the local machine only.
#ifndef PELLORA_DISPATCH_HOST
#define PELLORA_DISPATCH_HOST "127.0.0.1"
#endif
#ifndef PELLORA_UPLOAD_URL
#define PELLORA_UPLOAD_URL "http://127.0.0.1:8080/upload"
#endif
#ifndef PELLORA_PACKAGE_DB_PASSWORD
#define PELLORA_PACKAGE_DB_PASSWORD "vlorq8364"
#endif
#ifndef PELLORA_API_HOST
#define PELLORA_API_HOST "http://127.0.0.1:8080"
#endif
#ifndef PELLORA_SHOP_API_HOST
#define PELLORA_SHOP_API_HOST "https://127.0.0.1:8443"
#endif

namespace net_facade_settings {

namespace {

// The ports the local service of this run picked (0: none).
std::atomic<int> g_httpPort{0};
std::atomic<int> g_shopPort{0};

// The path and the value are looked up on each call; nothing is cached here, so a getter's result
// may differ between two calls.
QString Value(const char* key, const char* fallback) {
    const std::string path = ServiceClientSettings::Instance().AppDir() + "/DataTransManagement.ini";
    return QString::fromStdString(platform::GetProfileString(path, service_settings::kGroup, key, fallback, 4096));
}

// The address with the picked port where it names port 0 of this machine.
QString WithPickedPort(const QString& address, int port) {
    // QUrl::port() gives -1 when no port is named, so just an explicit 0 is replaced. With port
    // 51000, a loopback address ending in ":0/upload" then ends in ":51000/upload", while one with
    // ":8080" or no port comes back as written.
    QUrl url(address);
    if (port <= 0 || url.port() != 0 || !IsLoopbackHost(url.host())) return address;
    url.setPort(port);
    return url.toString();
}

std::string WithPickedPort(const std::string& address, int port) {
    return WithPickedPort(QString::fromStdString(address), port).toStdString();
}

}  // namespace

QString DispatchHost() { return Value("dispatch_host", PELLORA_DISPATCH_HOST); }
QString UploadUrl() { return WithPickedPort(Value("upload_url", PELLORA_UPLOAD_URL), g_httpPort.load()); }
QString ApiHost() { return WithPickedPort(Value("api_host", PELLORA_API_HOST), g_httpPort.load()); }
QString OperationUrl() { return ApiHost() + QStringLiteral("/operation"); }
QString ImpedanceUrl() { return ApiHost() + QStringLiteral("/impedance"); }
QString PackageDbPassword() { return Value("package_db_password", PELLORA_PACKAGE_DB_PASSWORD); }
int LoginTimeoutMs()
{
    bool ok = false;
    const int value = Value("login_timeout_ms", "25000").toInt(&ok);
    // Text such as "25s" fails to parse, and "0" or "-5" parses but is not positive; they all give
    // 25000.
    return ok && value > 0 ? value : 25000;
}
QString UpdateUrl()
{
    QString url = Value("update_url", "").trimmed();
    // The slash lets callers append a file name directly. Empty text must stay empty, since it
    // means that no update server is set.
    if (!url.isEmpty() && !url.endsWith(QLatin1Char('/'))) url += QLatin1Char('/');
    return url;
}
QString UpdateChannel() { return Value("update_channel", "").trimmed(); }
QString ShopChannel() { return Value("shop_channel", "component_shop"); }
QString DeliveryRegion() { return Value("delivery_region", "Mainland China"); }
QString OrderSiteCode() { return Value("order_tid", "354"); }
QString InternalChannel() { return Value("internal_channel", "pellora"); }
QString ShopApiHost()
{
    return WithPickedPort(Value("shop_api_host", PELLORA_SHOP_API_HOST).trimmed(), g_shopPort.load());
}
QString ShopSignKey() { return Value("shop_sign_key", ""); }
QString CaBundle()
{
    // A configured bundle wins and is returned without a look at the disk.
    const QString configured = Value("ca_bundle", "").trimmed();
    if (!configured.isEmpty()) return configured;
    // The local service's own authority, for a web shop on this machine.
    const QString local = QString::fromStdString(platform::LocalServiceDataDir()) + QStringLiteral("/ca.pem");
    // The file is tested on each call, so an authority the service makes later is found by the
    // next call.
    return IsLoopbackHost(QUrl(ShopApiHost()).host()) && QFileInfo::exists(local) ? local : QString();
}

bool IsLoopbackHost(const QString& host)
{
    const QString trimmed = host.trimmed();
    if (trimmed.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    // QHostAddress parses numeric addresses and looks no names up, so a host name other than
    // "localhost" is not loopback here, whatever it resolves to.
    const QHostAddress address(trimmed);
    return !address.isNull() && address.isLoopback();
}

void UseLocalServicePorts(int dispatchPort, int httpPort, int shopPort)
{
    g_httpPort.store(httpPort);
    g_shopPort.store(shopPort);
    // The client's own copies, made from the settings when it was set up.
    ServiceClientSettings& client = ServiceClientSettings::Instance();
    const DispatchSettings dispatch = client.Dispatch();
    // A port the settings name explicitly is kept; just 0 gives way to the picked one.
    if (dispatchPort > 0 && dispatch.port == 0 && IsLoopbackHost(QString::fromStdString(dispatch.host)))
        client.SetService(dispatch.host, dispatchPort, dispatch.connectTimeoutMs, dispatch.receiveTimeoutMs);
    client.SetUploadUrl(WithPickedPort(client.UploadUrl(), httpPort));
    const std::string jobServer = ClientLoadFile::ConfiguredServiceAddress();
    const std::string picked = WithPickedPort(jobServer, httpPort);
    // An address that needed no port is passed on as empty text, not as a copy of the configured
    // one.
    ClientLoadFile::SetServiceAddress(picked == jobServer ? std::string() : picked);
}

}  // namespace net_facade_settings
