/*
 * Logs in, moves files to and from the service and hands conversion results to a waiting loading
 * thread, all through one shared service client. The constructor sets up that client, connects its
 * signals and reads the machine's addresses and the settings. A login then fills the account
 * fields that later operations send. An upload notes an MD5 and raises a pending flag; a result
 * that arrives with that MD5 goes to the registered loading thread, and stopping or replacing the
 * thread ends its wait with -1. The MD5 is guarded by a mutex and the flag is atomic, because
 * uploads run on the loading thread.
 */
#include "deskshell/net/ZrNetConnect.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>

#include "deskshell/boardview/ZrLoadJobThread.h"
#include "deskshell/net/HttpTransport.h"
#include "deskshell/net/NetFacadeSettings.h"
#include "deskshell/net/zrDataTransManagement.h"
#include "deskshell/shell/ZrApp.h"
#include "deskshell/shell/ZrDataFolder.h"
#include "deskshell/shell/ZrLog.h"
#include "deskshell/shell/zrWebSiteMangement.h"

namespace {

// Set by GetInstance and cleared by the destructor, so it never points to a facade that is already
// gone.
ZrNetConnect* g_net = nullptr;
// Null means the machine's own interfaces. It lives outside the class object so that a source can
// be installed before the constructor first reads the addresses.
std::atomic<ZrNetConnect::InterfaceSource> g_interfaceSource{nullptr};

constexpr int kDispatchPort = 9090;
constexpr int kConnectTimeoutMs = 2000;
// 2,000,000 ms is a little over 33 minutes.
constexpr int kReceiveTimeoutMs = 2000000;
constexpr int kMachineLogin = 0;
// The result LoginIn starts from; it survives only when a machine login has no MAC address and
// therefore sends nothing.
constexpr int kNoMacAddress = -10000;

QVector<ZrNetInterfaceInfo> MachineInterfaces() {
    QVector<ZrNetInterfaceInfo> list;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        ZrNetInterfaceInfo info;
        info.up = i.flags().testFlag(QNetworkInterface::IsUp);
        info.running = i.flags().testFlag(QNetworkInterface::IsRunning);
        info.loopback = i.flags().testFlag(QNetworkInterface::IsLoopBack);
        info.hardwareAddress = i.hardwareAddress();
        list.append(info);
    }
    return list;
}

// Looks up the machine's own host name and blocks until the lookup ends. A failed lookup, or one
// with IPv6 addresses only, gives an empty string.
QString FirstIpv4() {
    for (const QHostAddress& a : QHostInfo::fromName(QHostInfo::localHostName()).addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol) return a.toString();
    return QString();
}

// A built-in JSON object as a map of its string members.
QMap<QString, QString> ResourceMap(const QString& resource) {
    QMap<QString, QString> map;
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) return map;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    // A value that is not a string keeps its key but maps to an empty text, since toString()
    // converts nothing.
    for (auto it = object.begin(); it != object.end(); ++it) map.insert(it.key(), it.value().toString());
    return map;
}

// Ends the wait of a loading thread that has no result yet with -1.
void CancelWait(ZrLoadJobThread* thread) {
    // A result that was already delivered stays; -1 must not replace it.
    if (!thread || thread->HasConvertResult()) return;
    ZrConvertResult cancelled;
    cancelled.result = -1;
    thread->SetConvertResult(cancelled);
}

}  // namespace

ZrNetConnect::ZrNetConnect(QObject* parent) : QObject(parent) {
    m_programPath = QCoreApplication::applicationDirPath();
    m_dataPath = ZrApp::GetInstance()->GetDataPath();
    // Before the application has set up its data folder (a tool or a test
    // that uses the facade alone), the same per-user folder all the same:
    // never an empty path, which would put the working folders at the root.
    if (m_dataPath.isEmpty()) m_dataPath = zrdata::DefaultDataFolder();
    m_redirect = zrWebSiteMangement::GetInstance()->GetUrl(4);
    zrDataTransManagement* client = zrDataTransManagement::GetInstance();
    client->setParameter(net_facade_settings::DispatchHost(), kDispatchPort, kConnectTimeoutMs, kReceiveTimeoutMs,
                         net_facade_settings::UploadUrl(), QString());
    // The direct connection runs the handler on whichever thread emits, before the emit returns.
    // StopProcessResult relies on this: its own emission is fully handled when it goes on to
    // CancelWait.
    connect(client, &zrDataTransManagement::processResult, client,
            [this](ResultData result) { OnProcessResult(result); }, Qt::DirectConnection);
    ReadMachineAddresses();
    connect(client, &zrDataTransManagement::fileDownFinish, this, &ZrNetConnect::FileDownFinish);
    LoadTables();
    LoadSettings();
}

ZrNetConnect::~ZrNetConnect() {
    CleanUpAtExit();
    if (g_net == this) g_net = nullptr;
}

// Created at the first call, which needs the application object to exist, and owned by it as a
// child. Creation takes no lock, so the first call has to come before other threads use the
// facade.
ZrNetConnect* ZrNetConnect::GetInstance() {
    if (!g_net) g_net = new ZrNetConnect(QCoreApplication::instance());
    return g_net;
}

void ZrNetConnect::LoadTables() {
    m_operationNames = ResourceMap(QStringLiteral(":/data/datamap.json"));
    // Loaded as the order form's option texts would be translated; no
    // operation consults it, the forms send their texts as they are.
    m_valuationMap = ResourceMap(QStringLiteral(":/data/valuationmap.json"));
}

// Changes nothing in m_mac by itself; an existing facade takes up the new source at the next
// ReadMachineAddresses.
void ZrNetConnect::SetInterfaceSource(InterfaceSource source) {
    g_interfaceSource.store(source);
}

// The first matching interface decides, even if its address is empty. For example,
// "00:1A:2B:3C:4D:5E" becomes "001A2B3C4D5E".
QString ZrNetConnect::MacAddressOf(const QVector<ZrNetInterfaceInfo>& interfaces) {
    for (const ZrNetInterfaceInfo& i : interfaces)
        if (i.up && i.running && !i.loopback) return QString(i.hardwareAddress).remove(QLatin1Char(':'));
    return QString();
}

void ZrNetConnect::ReadMachineAddresses() {
    const InterfaceSource source = g_interfaceSource.load();
    m_mac = MacAddressOf(source ? source() : MachineInterfaces());
    m_ip = FirstIpv4();
}

int ZrNetConnect::LoginIn(const QString& loginMode, const QString& areaCode, const QString& user,
                          const QString& password, ZrLoginAttempts& attempts, int loginType) {
    // Cleared before the attempt, so a refused login leaves no token, URL or update notice of the
    // previous one behind.
    m_tipAppVersion.clear();
    m_tipStatus = 0;
    m_tipContents.clear();
    m_accessToken.clear();
    m_orderUrl.clear();
    m_syncUrl.clear();
    // Kept even if the login fails; a text that is no number gives 0. The order operations treat
    // mode 1 specially.
    m_loginMode = loginMode.toInt();
    const QString packageMd5 = GetFileMd5(InstalledPackagePath());

    int result = kNoMacAddress;
    bool answered = false;
    ResultData reply;
    // Only a machine login depends on the MAC address; a user login goes ahead with an empty one.
    if (loginType != kMachineLogin || !m_mac.isEmpty()) {
        answered = zrDataTransManagement::GetInstance()->loginIn(loginMode, areaCode, user, password, m_mac,
                                                                  ZrApp::GetInstance()->GetVersion(), loginType,
                                                                  m_salesChannel, m_redirect, packageMd5, reply);
        result = reply.code;
        if (answered) {
            // A machine login has no account of its own, so the MAC address serves as user name
            // and the password stays empty.
            m_userName = loginType == kMachineLogin ? m_mac : user.trimmed();
            m_password = loginType == kMachineLogin ? QString() : password;
            CopyLoginReply(reply, loginType != kMachineLogin);
        } else {
            // Written only on an unsuccessful answer; after a success the caller's values are
            // unchanged.
            attempts.remainingAttempts = reply.remainlogingcnt;
            attempts.remainingLockTime = reply.remainlocktime;
        }
    }
    // The client answers true only with an access token; a code 0 without
    // one is a login that cannot make a single request.
    if (!answered && result == 0) result = -1;
    if (result != 0) {
        ZrLogInfo(QStringLiteral("Login Fail:%1").arg(result));
        SetLoginState(0);
        return result;
    }
    ZrLogInfo(QStringLiteral("Login Success"));
    m_loginType = loginType;
    SetLoginState(1);
    ZrOperationInfo record(2);
    record.firstLogin = m_firstLogin;
    AddOperationRecord(record);
    return result;
}

void ZrNetConnect::CopyLoginReply(const ResultData& reply, bool fullSet) {
    m_customer = reply.customer;
    m_qq = reply.qq;
    m_technical = reply.technical;
    m_wx = reply.wx;
    m_userId = reply.usernum;
    m_firstLogin = reply.firstlogin;
    m_tipAppVersion = reply.tipAppver;
    m_tipStatus = reply.tipStatus;
    m_dbUrl = reply.dburl;
    // Appends, and so relies on LoginIn having emptied the list first.
    for (const QString& line : reply.tipContents) m_tipContents.append(line);
    // A machine login stops here, leaving the order URL, the sync URL and the access token empty
    // as LoginIn cleared them.
    if (!fullSet) return;
    {
        QMutexLocker lock(&m_recordsMutex);
        m_userDisplayName = reply.username;
    }
    m_syncUrl = reply.syncurl;
    m_orderUrl = reply.orderurl;
    const QString marker = QStringLiteral("token=");
    const int at = m_orderUrl.lastIndexOf(marker);
    // Takes everything after the last "token=", so the token has to end the URL. In
    // "a?id=5&token=abc" the marker is at 7 and has 6 characters, so the text from 13 on, "abc",
    // is the token.
    if (!m_orderUrl.isEmpty() && at >= 0) m_accessToken = m_orderUrl.mid(at + marker.size());
}

void ZrNetConnect::FileDown(const QString& url) {
    ServiceFolder();  // made even for an empty URL
    if (url.isEmpty()) return;
    // The local file gets the suffix .png whatever the URL names.
    zrDataTransManagement::GetInstance()->FileDown(url, UniqueServiceFile(QStringLiteral(".png")));
}

QString ZrNetConnect::PendingMd5() const {
    QMutexLocker lock(&m_uploadMutex);
    return m_uploadMd5;
}

int ZrNetConnect::UpLoadFile(const QString& path, QString& md5, QString& designType) {
    zrDataTransManagement* client = zrDataTransManagement::GetInstance();
    client->setCacheDir(GetCachePath());
    // The MD5 is awaited before the upload starts, so that a result that
    // arrives while updateFile is still returning is matched.
    {
        QMutexLocker lock(&m_uploadMutex);
        m_uploadMd5 = GetFileMd5(path);
    }
    // Raised only after the new MD5 is in place; the other way round, a result could be compared
    // with the MD5 of the previous upload.
    m_uploadPending.store(true);
    const int code = client->updateFile(path, 7, md5, designType);
    if (code == 0) {
        QMutexLocker lock(&m_uploadMutex);
        // From here on the MD5 the client reported is the one that results are matched against.
        m_uploadMd5 = md5;
    } else {
        ZrLogInfo(QStringLiteral("UpLoadFile: %1Dir: %2Md5: %3").arg(path).arg(code).arg(md5));
    }
    return code;
}

int ZrNetConnect::UploadFileServer(const QString& path, QString& url, QString& second, const QString& type) {
    url.clear();
    second.clear();
    return zrDataTransManagement::GetInstance()->uploadFileServer(path, url, second, type);
}

// Runs for every result the client emits. The pending flag lets one match through: a repeated
// result with the same MD5 finds it lowered and is not delivered again.
void ZrNetConnect::OnProcessResult(const ResultData& result) {
    if (m_uploadPending.load() && result.md5 == PendingMd5()) {
        ZrConvertResult converted;
        converted.bomPath = result.bomurl;
        converted.coordinatePath = result.coordurl;
        converted.gerberPath = result.gerberurl;
        converted.result = result.gerberresult;
        converted.md5 = result.md5;
        // The pointer is null if no thread is registered or its object was deleted; the result
        // then counts as consumed all the same.
        if (m_loadThread) m_loadThread->SetConvertResult(converted);
        m_uploadPending.store(false);
    }
    // Independent of the match above, so failures of results that nobody waits for are logged too.
    if (result.code != 0) {
        ZrLogInfo(QStringLiteral("result.code: %1 result.m_md5: %2 result.gerberresult: %3")
                      .arg(result.code)
                      .arg(result.md5)
                      .arg(result.gerberresult));
    }
}

// Sends a made-up result with the awaited MD5 down the same path as a real one, which also lowers
// the pending flag.
void ZrNetConnect::StopProcessResult() {
    ResultData stop;
    stop.md5 = PendingMd5();
    Q_EMIT zrDataTransManagement::GetInstance()->processResult(stop);
    // A wait with no upload of ours pending (or one already matched) ends
    // all the same: the pause must never leave the loading thread waiting.
    CancelWait(m_loadThread);
}

void ZrNetConnect::SetLoadJobThread(ZrLoadJobThread* thread) {
    // Registering the same thread again must not end its wait. Passing null ends the earlier
    // thread's wait and leaves none registered.
    if (m_loadThread != thread) CancelWait(m_loadThread);
    m_loadThread = thread;
}

ZrLoadJobThread* ZrNetConnect::GetLoadJobThread() const {
    return m_loadThread.data();
}

void ZrNetConnect::AppExit() {
    // The order matters: closing is flagged first so that no new valuation starts, and the usage
    // time is recorded before the upload so that it is among the records sent.
    m_closing.store(true);
    RecordUsageTime();
    UploadOperationRecords();
}

int ZrNetConnect::HttpPost(const QString& body, const QString& url, QString& reply, int timeoutMs) {
    QNetworkRequest request = http_transport::MakeRequest(url, http_transport::kPostUserAgent);
    request.setRawHeader("Content-Type", "application/json");
    // A configured CA bundle replaces the system's roots; one that cannot be
    // read sends nothing rather than fall back to weaker trust.
    const QString caBundle = net_facade_settings::CaBundle();
    if (caBundle.isEmpty()) {
        http_transport::UseSystemTls(request);
    } else if (!http_transport::UseCaFileTls(request, caBundle) && http_transport::IsHttps(request.url())) {
        // Reached for https only. A plain http URL goes on without the bundle, as it has no
        // certificate to check.
        return http_transport::TlsUnavailableStatus();
    }
    QByteArray answer;
    const int status = http_transport::PostAndWait(request, body.toUtf8(), timeoutMs, &answer);
    if (status == 0) reply = QString::fromUtf8(answer);
    return status;
}
