#include "deskshell/net/zrDataTransManagement.h"

#include <atomic>
#include <charconv>

#include <QDir>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkProxy>

#include "deskshell/net/HttpTransport.h"
#include "deskshell/net/ServiceCipher.h"
#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/net/ServiceState.h"
#include "deskshell/net/ThriftDispatch.h"
#include "platform/IniFile.h"
#include "platform/Logger.h"

namespace {

std::atomic<ServiceWorkerFactory> g_workerFactory{nullptr};
std::atomic<zrDataTransManagement::HostResolver> g_resolver{nullptr};

constexpr const char* kSettingsFile = "DataTransManagement.ini";
constexpr const char* kLogFile = "DataTransManagement.txt";
constexpr const char* kLogDestination = "DataTransManagement";
constexpr std::uint64_t kLogBytes = 10485760;
constexpr int kLogOldFiles = 20;

QString SystemResolve(const QString& host) {
    const QHostInfo info = QHostInfo::fromName(host);
    return info.addresses().isEmpty() ? QString() : info.addresses().first().toString();
}

// A profile integer: its leading digits, 0 without any.
unsigned LeadingNumber(const std::string& text) {
    unsigned value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// "transfer_total_factor": every transfer's total limit in idle limits (the
// dispatch calls', the posts', uploads' and downloads'); "download_max_mib":
// the largest download. A missing key or one that is not a positive number
// keeps the value.
void ReadTransferLimits(const std::string& path) {
    const unsigned factor =
        LeadingNumber(platform::GetProfileString(path, service_settings::kGroup, "transfer_total_factor", "0", 64));
    if (factor > 0 && factor <= 1000) {
        SetDispatchTotalFactor(static_cast<int>(factor));
        http_transport::SetTransferTotalFactor(static_cast<int>(factor));
    }
    const unsigned mib =
        LeadingNumber(platform::GetProfileString(path, service_settings::kGroup, "download_max_mib", "0", 64));
    if (mib > 0) http_transport::SetMaxDownloadBytes(static_cast<qint64>(mib) << 20);
}

std::string SettingsPath() {
    return ServiceClientSettings::Instance().AppDir() + "/" + kSettingsFile;
}

// A [service] value of the settings file replaces the current one when the
// file has it.
void ReadServiceValue(const std::string& path, const char* key, void (ServiceState::*set)(const std::string&)) {
    const std::string missing(1, '\n');  // a value can never hold a line end
    const std::string value = platform::GetProfileString(path, service_settings::kGroup, key, missing, 4096);
    if (value != missing) (ServiceState::Instance().*set)(value);
}

}  // namespace

void SetServiceWorkerFactory(ServiceWorkerFactory factory) {
    g_workerFactory.store(factory);
}

ServiceWorkerFactory GetServiceWorkerFactory() {
    return g_workerFactory.load();
}

void zrDataTransManagement::SetHostResolver(HostResolver resolver) {
    g_resolver.store(resolver);
}

zrDataTransManagement* zrDataTransManagement::GetInstance() {
    static zrDataTransManagement* instance = new zrDataTransManagement();
    return instance;
}

zrDataTransManagement::zrDataTransManagement() : QObject(nullptr) {
    RegisterServiceMetaTypes();
    const ServiceWorkerFactory factory = g_workerFactory.load();
    const ServiceWorkers workers = factory ? factory(*this) : CreateResultThreads(*this);
    m_download = workers.download;
    m_poll = workers.poll;
}

void zrDataTransManagement::setParameter(QString host, int port, int connectTimeoutMs, int receiveTimeoutMs,
                                         QString uploadUrl, QString key) {
    QString stored = host;
    if (QHostAddress(host.trimmed()).isNull()) {
        const HostResolver resolver = g_resolver.load() ? g_resolver.load() : &SystemResolve;
        const QString address = resolver(host);
        if (!address.isEmpty()) stored = address;
    }
    ServiceClientSettings& settings = ServiceClientSettings::Instance();
    settings.SetService(stored.toStdString(), port, connectTimeoutMs, receiveTimeoutMs);
    settings.SetUploadUrl(uploadUrl.toStdString());
    // The settings file first, so that a key given here wins over its value.
    ReadSettingsFile();
    if (!key.isEmpty()) ServiceState::Instance().SetServiceKey(key.toStdString());
    if (m_download) m_download->SetKey(QString::fromStdString(ServiceState::Instance().ServiceKey()));

    if (settings.LogSwitch() != 0) {
        // Keyed by name: a second call replaces the destination, so lines are
        // never written twice. A folder that cannot be written leaves the log
        // off without a word.
        platform::log::SetLevel(platform::log::Level::Trace);
        platform::log::AddDestination(
            kLogDestination,
            platform::log::MakeFileDestination(settings.AppDir() + "/" + kLogFile, kLogBytes, kLogOldFiles));
        platform::log::Write(platform::log::Level::Info, "----------load DataTransManagement lib---------------- ");
    }
}

// [service]: the protocol values and the transfer limits; [configer] log:
// the log switch (a missing file or key reads as 0).
void zrDataTransManagement::ReadSettingsFile() {
    const std::string path = SettingsPath();
    ReadServiceValue(path, service_settings::kServiceKey, &ServiceState::SetServiceKey);
    ReadServiceValue(path, service_settings::kAccessToken, &ServiceState::SetAccessToken);
    ReadServiceValue(path, service_settings::kImpedanceSign, &ServiceState::SetImpedanceSignKey);
    ServiceClientSettings::Instance().SetLogSwitch(
        LeadingNumber(platform::GetProfileString(path, "configer", "log", "0", 64)));
    ReadTransferLimits(path);
}

void zrDataTransManagement::setProxyParameters(QString host, int port, QString user, QString password) {
    ServiceClientSettings::Instance().SetProxy(host.toStdString(), port, user.toStdString(), password.toStdString());
    if (!host.isEmpty()) {
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::Socks5Proxy, host, static_cast<quint16>(port), user, password));
    } else {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy, QString(), 0, QString(), QString()));
    }
}

void zrDataTransManagement::setCacheDir(QString folder) {
    const QString native = QDir::toNativeSeparators(folder);
    ServiceClientSettings::Instance().SetCacheDir(native.toStdString());
    // A folder that cannot be made stays the cache folder all the same; the
    // uploads then fail when they write their archive.
    if (!native.isEmpty() && !QDir(native).exists()) QDir().mkpath(native);
}

void zrDataTransManagement::clearToken() {
    ServiceState::Instance().ClearToken();
}

void zrDataTransManagement::ClearResource() {
    for (ServiceWorker* worker : {static_cast<ServiceWorker*>(m_download), static_cast<ServiceWorker*>(m_poll)}) {
        if (!worker) continue;
        worker->SetStop();
        // A poll blocked in a dispatch call ends now, not after the call's
        // receive time-out.
        if (worker == m_poll) m_poll->AbortDispatch();
        worker->WaitFinished();
        worker->ScheduleDeletion();
    }
    m_download = nullptr;
    m_poll = nullptr;
}

void zrDataTransManagement::ClearGetResultCmd(QString key) {
    if (m_poll) m_poll->RemoveCmd(key);
}

bool zrDataTransManagement::startWebServer(QString, QObject*) {
    return true;
}

void zrDataTransManagement::closeWebServer() {}

QString zrDataTransManagement::EncodeSrcData(const QString& text) {
    return ::EncodeSrcData(text);
}

QString zrDataTransManagement::DecodeSrcData(const QString& text) {
    return ::DecodeSrcData(text);
}

