#include "deskshell/net/NetFacadeSettings.h"

#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/net/ServiceState.h"
#include <QFileInfo>
#include <QHostAddress>
#include <QUrl>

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

QString Value(const char* key, const char* fallback) {
    const std::string path = ServiceClientSettings::Instance().AppDir() + "/DataTransManagement.ini";
    return QString::fromStdString(platform::GetProfileString(path, service_settings::kGroup, key, fallback, 4096));
}

}  // namespace

QString DispatchHost() { return Value("dispatch_host", PELLORA_DISPATCH_HOST); }
QString UploadUrl() { return Value("upload_url", PELLORA_UPLOAD_URL); }
QString ApiHost() { return Value("api_host", PELLORA_API_HOST); }
QString OperationUrl() { return ApiHost() + QStringLiteral("/operation"); }
QString ImpedanceUrl() { return ApiHost() + QStringLiteral("/impedance"); }
QString PackageDbPassword() { return Value("package_db_password", PELLORA_PACKAGE_DB_PASSWORD); }
int LoginTimeoutMs()
{
    bool ok = false;
    const int value = Value("login_timeout_ms", "25000").toInt(&ok);
    return ok && value > 0 ? value : 25000;
}
QString UpdateUrl()
{
    QString url = Value("update_url", "").trimmed();
    if (!url.isEmpty() && !url.endsWith(QLatin1Char('/'))) url += QLatin1Char('/');
    return url;
}
QString UpdateChannel() { return Value("update_channel", "").trimmed(); }
QString ShopChannel() { return Value("shop_channel", "component_shop"); }
QString DeliveryRegion() { return Value("delivery_region", "Mainland China"); }
QString OrderSiteCode() { return Value("order_tid", "354"); }
QString InternalChannel() { return Value("internal_channel", "pellora"); }
QString ShopApiHost() { return Value("shop_api_host", PELLORA_SHOP_API_HOST).trimmed(); }
QString ShopSignKey() { return Value("shop_sign_key", ""); }
QString CaBundle()
{
    const QString configured = Value("ca_bundle", "").trimmed();
    if (!configured.isEmpty()) return configured;
    // The local service's own authority, for a web shop on this machine.
    const QString host = QUrl(ShopApiHost()).host();
    const bool loopback = host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
    const QString local = QString::fromStdString(platform::LocalServiceDataDir()) + QStringLiteral("/ca.pem");
    return loopback && QFileInfo::exists(local) ? local : QString();
}

}  // namespace net_facade_settings
