/*
 * Drives the one client object of the process through its settings side: service parameters, the
 * settings file, the log, the proxy, the cache folder, the token and the final clean-up. Fake
 * workers stand in for the download and poll threads and write what they are told into one shared
 * list, so a test can compare the order of calls across both. The factory for them has to be set
 * before the client is first created, since the workers are made only once. Client and settings
 * outlive each test, so the fixture saves and restores what it changes, and the test that destroys
 * the workers has to run last.
 */
#include <gtest/gtest.h>

#include "deskshell/net/HttpTransport.h"

#include <memory>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>
#include <QNetworkProxy>
#include <QTemporaryDir>

#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/net/ServiceRequests.h"
#include "deskshell/net/ServiceState.h"
#include "deskshell/net/ThriftDispatch.h"
#include "deskshell/net/ZrProxySocket.h"
#include "deskshell/net/tests/dispatch_test_support.h"
#include "deskshell/net/tests/net_test_support.h"
#include "deskshell/net/zrDataTransManagement.h"
#include "deskshell/testsupport/netkit/DispatchTestServer.h"
#include "platform/Logger.h"

namespace {

// What the client asked of its workers, in order.
std::vector<std::string> g_workerCalls;
// Counts over the whole program and is not reset between tests, so the expected value of 1 holds
// no matter how many tests ran before.
int g_factoryCalls = 0;

// Runs no thread and fetches nothing. Each entry starts with "download", which keeps it apart from
// the poll worker's entries in the shared list.
class FakeDownload : public ResultDownloadWorker {
public:
    void SetKey(const QString& key) override { g_workerCalls.push_back("download key " + key.toStdString()); }
    // Only the key is recorded; the result itself is dropped, so nothing is downloaded and no
    // result comes back from this worker.
    void AddResult(const QString& key, const ResultData&) override {
        g_workerCalls.push_back("download add " + key.toStdString());
    }
    void SetStop() override { g_workerCalls.push_back("download stop"); }
    void WaitFinished() override { g_workerCalls.push_back("download wait"); }
    // The object ends itself here, so it must come from new and must not be used after this call.
    // The entry is written before the delete.
    void ScheduleDeletion() override {
        g_workerCalls.push_back("download delete");
        delete this;
    }
};

// The counterpart for polling, with entries that start with "poll". Commands pushed to it are
// never sent to a dispatch server.
class FakePoll : public ResultPollWorker {
public:
    void RemoveCmd(const QString& key) override { g_workerCalls.push_back("poll remove " + key.toStdString()); }
    void PushData(const QString& key, const ZrGetResultCmd&) override {
        g_workerCalls.push_back("poll push " + key.toStdString());
    }
    // The text is left out of the entry; only the fact of the call is kept.
    void EmitHttpData(const QString&) override { g_workerCalls.push_back("poll emit"); }
    void AbortDispatch() override { g_workerCalls.push_back("poll abort"); }
    void SetStop() override { g_workerCalls.push_back("poll stop"); }
    void WaitFinished() override { g_workerCalls.push_back("poll wait"); }
    void ScheduleDeletion() override {
        g_workerCalls.push_back("poll delete");
        delete this;
    }
};

// Both workers are handed over as bare pointers. Nothing here deletes them: they live until
// ScheduleDeletion is called on each.
ServiceWorkers FakeFactory(zrDataTransManagement&) {
    ++g_factoryCalls;
    return {new FakeDownload, new FakePoll};
}

// The fake workers are in place before the first GetInstance of the program.
class FakeWorkersEnvironment : public ::testing::Environment {
public:
    // The test framework calls this once, after main has started the run and before the first
    // test, which is early enough because the client is created inside the tests.
    void SetUp() override { SetServiceWorkerFactory(&FakeFactory); }
};
// The registration happens while static objects are set up. The framework takes ownership of the
// environment and deletes it, so this pointer is never freed here.
const ::testing::Environment* const g_fakeWorkers = ::testing::AddGlobalTestEnvironment(new FakeWorkersEnvironment);

// A resolver that finds nothing. It also keeps tests that don't care about names away from the
// system's look-up.
QString NoAddress(const QString&) {
    return QString();
}
// Gives the same address for any name, so a test can tell from the stored host whether the
// resolver's answer was used.
QString DocumentationAddress(const QString&) {
    return "192.0.2.7";
}

// Every test leaves the process-wide settings, the logger and Qt's
// application proxy as it found them; the application folder is a fresh
// temporary folder of the build tree.
class ServiceClientTest : public ::testing::Test {
protected:
    // The upload address, cache folder and log switch are read before the test body changes them;
    // TearDown writes these same values back.
    void SetUp() override {
        // If the temporary folder could not be made, the fatal failure ends SetUp and the test
        // body is not run.
        ASSERT_TRUE(m_appDir.isValid());
        Settings().SetAppDir(m_appDir.path().toStdString());
        m_proxy = QNetworkProxy::applicationProxy();
        m_upload = Settings().UploadUrl();
        m_cache = Settings().CacheDir();
        m_logSwitch = Settings().LogSwitch();
        // Drops what earlier tests made the workers record, so that a test can compare the whole
        // list and not just its end.
        g_workerCalls.clear();
    }
    void TearDown() override {
        // The log destination goes first, while the folder holding its file still exists; the
        // temporary folder is removed only when the fixture is destroyed, after TearDown.
        platform::log::RemoveDestination("DataTransManagement");
        // A null resolver brings back the system's look-up.
        zrDataTransManagement::SetHostResolver(nullptr);
        QNetworkProxy::setApplicationProxy(m_proxy);
        Settings().SetUploadUrl(m_upload);
        Settings().SetCacheDir(m_cache);
        Settings().SetLogSwitch(m_logSwitch);
        Settings().SetAppDir(std::string());
    }

    static ServiceClientSettings& Settings() { return ServiceClientSettings::Instance(); }
    // The first call creates the client together with its workers; later calls return the same
    // object.
    static zrDataTransManagement* Client() { return zrDataTransManagement::GetInstance(); }

    // Opening for writing empties an existing file, so a second call replaces the settings instead
    // of adding to them. The file is closed on return, before the client reads it in setParameter.
    void WriteSettingsFile(const QByteArray& text) {
        QFile file(m_appDir.filePath("DataTransManagement.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // A missing log and an empty one both give an empty text; LogExists tells the two apart.
    QByteArray LogText() const {
        QFile file(m_appDir.filePath("DataTransManagement.txt"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool LogExists() const { return QFile::exists(m_appDir.filePath("DataTransManagement.txt")); }

    // Port, timeouts and upload address are fixed, and the parameter test expects exactly these
    // numbers. Without a key argument the call passes an empty key, which leaves the service key
    // as it is.
    void SetParameter(const QString& host, const QString& key = QString()) {
        Client()->setParameter(host, 9090, 2000, 2000000, "http://127.0.0.1:1/upload", key);
    }

    // Declared first, so it is destroyed last: the folder is still there while the two guards
    // below are destroyed.
    QTemporaryDir m_appDir;
    ServiceStateGuard m_state;
    DispatchSettingsGuard m_dispatch;
    QNetworkProxy m_proxy;
    std::string m_upload;
    std::string m_cache;
    unsigned m_logSwitch = 0;
};

}  // namespace

// The instance has no parent, so no other Qt object deletes it. Creating it also registers the
// data types by name, which Qt needs to carry them in queued signals between threads.
TEST_F(ServiceClientTest, OneInstanceWithOneSetOfWorkers) {
    zrDataTransManagement* first = Client();
    EXPECT_EQ(Client(), first);
    EXPECT_EQ(g_factoryCalls, 1);
    EXPECT_EQ(first->parent(), nullptr);
    for (const char* name : {"ResultData", "OrderInfoData", "OrderValuationResult", "OperationRecorde"}) {
        EXPECT_NE(QMetaType::type(name), QMetaType::UnknownType) << name;
    }
}

// Pins the position of each signal and slot in the meta object, because code that calls by index
// would reach another method if one were added in between or moved.
TEST_F(ServiceClientTest, MetaObjectOrder) {
    const QMetaObject* meta = Client()->metaObject();
    // methodOffset skips the methods inherited from QObject, so 3 counts the client's own. The
    // check is fatal because the loop below indexes by that count.
    ASSERT_EQ(meta->methodCount() - meta->methodOffset(), 3);
    const struct {
        QMetaMethod::MethodType type;
        QMetaMethod::Access access;
        const char* signature;
    } expected[] = {
        {QMetaMethod::Signal, QMetaMethod::Public, "processResult(ResultData)"},
        {QMetaMethod::Signal, QMetaMethod::Public, "fileDownFinish(QString)"},
        {QMetaMethod::Slot, QMetaMethod::Private, "processHttpData(QString,QString*)"},
    };
    for (int i = 0; i < 3; ++i) {
        const QMetaMethod method = meta->method(meta->methodOffset() + i);
        EXPECT_EQ(method.methodType(), expected[i].type) << i;
        EXPECT_EQ(method.access(), expected[i].access) << i;
        // Qt stores signatures in normalised form, without spaces and without const references, so
        // the expected texts are written that way.
        EXPECT_EQ(method.methodSignature(), QByteArray(expected[i].signature)) << i;
    }
    EXPECT_EQ(QString(meta->className()), "zrDataTransManagement");
}

// The resolver is meant for names only. The literal with blanks is paired with a resolver that
// would answer, so finding the host unchanged, blanks included, proves that it was not used. A
// name without an answer is stored as given, and only the last case stores the resolver's address.
TEST_F(ServiceClientTest, SetParameterStoresTheServiceAndResolvesNamesOnce) {
    const struct {
        const char* name;
        QString host;
        zrDataTransManagement::HostResolver resolver;
        std::string stored;
    } cases[] = {
        {"IPv4 literal", "127.0.0.1", &NoAddress, "127.0.0.1"},
        {"IPv6 literal", "::1", &NoAddress, "::1"},
        {"literal with blanks", " 10.1.2.3 ", &DocumentationAddress, " 10.1.2.3 "},
        {"unresolvable name", "dispatch.unresolvable", &NoAddress, "dispatch.unresolvable"},
        {"resolved name", "dispatch.resolvable", &DocumentationAddress, "192.0.2.7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zrDataTransManagement::SetHostResolver(c.resolver);
        SetParameter(c.host);
        const DispatchSettings settings = Settings().Dispatch();
        EXPECT_EQ(settings.host, c.stored);
        EXPECT_EQ(settings.port, 9090);
        EXPECT_EQ(settings.connectTimeoutMs, 2000);
        EXPECT_EQ(settings.receiveTimeoutMs, 2000000);
        EXPECT_EQ(Settings().UploadUrl(), "http://127.0.0.1:1/upload");
    }
    // The system's look-up of "localhost" (the hosts file) gives an address.
    zrDataTransManagement::SetHostResolver(nullptr);
    // Either address family is accepted, as the answer depends on how the machine is set up.
    SetParameter("localhost");
    const std::string localhost = Settings().Dispatch().host;
    EXPECT_TRUE(localhost == "127.0.0.1" || localhost == "::1") << localhost;
}

// An empty key means "keep the present one", but the key in force is passed to the download worker
// on each setParameter call, even when it has not changed.
TEST_F(ServiceClientTest, KeyIsReplacedOnlyWhenGivenAndReachesTheDownloadThread) {
    zrDataTransManagement::SetHostResolver(&NoAddress);
    const std::string before = ServiceState::Instance().ServiceKey();
    SetParameter("127.0.0.1");
    EXPECT_EQ(ServiceState::Instance().ServiceKey(), before);
    SetParameter("127.0.0.1", "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(ServiceState::Instance().ServiceKey(), "ABCDEFGHIJKLMNOP");
    // Two calls give two entries: the first carries the old key again, the second the new one.
    EXPECT_EQ(g_workerCalls, (std::vector<std::string>{"download key " + before, "download key ABCDEFGHIJKLMNOP"}));
    // Later ciphers use the new key.
    ServiceStateGuard::State().SetServiceKey("ABCDEFGHIJKLMNOP");
    // Encoding and decoding under one key must give the text back.
    const QString encoded = zrDataTransManagement::EncodeSrcData("board data");
    EXPECT_EQ(zrDataTransManagement::DecodeSrcData(encoded), "board data");
    ServiceStateGuard::State().SetServiceKey(before);
    // With the former key in place again the same text encodes differently, so the key is taken at
    // the time of the call and not remembered from an earlier one.
    EXPECT_NE(zrDataTransManagement::EncodeSrcData("board data"), encoded);
}

// Shows which values turn the log on. Section and key are found in any letter case and with blanks
// around the equals sign. A value that starts with a number other than 0 counts as on, so "2x"
// logs while "abc" and a missing key do not.
TEST_F(ServiceClientTest, LogSwitchOfTheSettingsFile) {
    zrDataTransManagement::SetHostResolver(&NoAddress);
    const struct {
        const char* name;
        QByteArray file;  // empty: no settings file
        bool logged;
    } cases[] = {
        {"no file", "", false},
        {"no key", "[configer]\nother=1\n", false},
        {"log=0", "[configer]\nlog=0\n", false},
        {"log=abc", "[configer]\nlog=abc\n", false},
        {"log=1", "[Configer]\nLOG = 1\n", true},
        {"log=2x", "[configer]\nlog=2x\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without settings file, log file and log destination; otherwise a case
        // that expects no log could still be served by the one before it.
        QFile::remove(m_appDir.filePath("DataTransManagement.ini"));
        QFile::remove(m_appDir.filePath("DataTransManagement.txt"));
        platform::log::RemoveDestination("DataTransManagement");
        if (!c.file.isEmpty()) WriteSettingsFile(c.file);
        SetParameter("127.0.0.1");
        EXPECT_EQ(LogExists(), c.logged);
        EXPECT_EQ(Settings().LogSwitch() != 0, c.logged);
        if (c.logged) {
            EXPECT_TRUE(LogText().contains("INFO "));
            // Only the end of the text is compared, because the line begins with parts that are
            // not fixed here.
            EXPECT_TRUE(LogText().endsWith(" ----------load DataTransManagement lib---------------- \n"))
                << LogText().constData();
        }
    }
    // A second call adds no second destination: each line once.
    SetParameter("127.0.0.1");
    // The last case of the table left one line and this call adds one, which makes 2. With a
    // second destination the new line would be written twice and the count would be 3.
    EXPECT_EQ(LogText().count("load DataTransManagement lib"), 2);
}

// The switch keeps the value from the file even though no destination could be opened, so code
// that logs must cope with a switch that is on and a log that leads nowhere.
TEST_F(ServiceClientTest, LogThatCannotBeWrittenStaysOffSilently) {
    // A folder where the log file would be: no file can be opened there.
    ASSERT_TRUE(QDir(m_appDir.path()).mkdir("DataTransManagement.txt"));
    WriteSettingsFile("[configer]\nlog=1\n");
    zrDataTransManagement::SetHostResolver(&NoAddress);
    SetParameter("127.0.0.1");
    EXPECT_EQ(Settings().LogSwitch(), 1u);
    ServiceLog("a line with nowhere to go");
    EXPECT_TRUE(QFileInfo(m_appDir.filePath("DataTransManagement.txt")).isDir());
}

// No key is passed in the first call, so the one from the file takes effect. The user name is not
// among the keys in the file and has to survive the load.
TEST_F(ServiceClientTest, ServiceValuesOfTheSettingsFile) {
    zrDataTransManagement::SetHostResolver(&NoAddress);
    ServiceStateGuard::State().SetUserName("kept");
    WriteSettingsFile("[service]\nservice_key=QRSTUVWXYZ012345\naccess_token=TOKEN-FROM-FILE\nimpedance_sign=SIGN\n");
    SetParameter("127.0.0.1");
    EXPECT_EQ(ServiceState::Instance().ServiceKey(), "QRSTUVWXYZ012345");
    EXPECT_EQ(ServiceState::Instance().AccessToken(), "TOKEN-FROM-FILE");
    EXPECT_EQ(ServiceState::Instance().ImpedanceSignKey(), "SIGN");
    EXPECT_EQ(ServiceState::Instance().UserName(), "kept");
    // A key passed to setParameter wins over the file's.
    SetParameter("127.0.0.1", "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(ServiceState::Instance().ServiceKey(), "ABCDEFGHIJKLMNOP");
    // Keys the file lacks keep their values.
    WriteSettingsFile("[service]\n");
    // The file now holds an empty section, so the token found here is the one left from the first
    // load.
    SetParameter("127.0.0.1");
    EXPECT_EQ(ServiceState::Instance().AccessToken(), "TOKEN-FROM-FILE");
}

// The transfer limits of the settings file: the total factor reaches the
// dispatch calls and the HTTP transfers, the download cap the downloads; a
// missing key or one that is no positive number keeps the value.
TEST_F(ServiceClientTest, TransferLimitsOfTheSettingsFile) {
    // The three limits are process-wide and TearDown does not reset them, so they are read here
    // and put back by hand at the end.
    const int factor = DispatchTotalFactor();
    const int httpFactor = http_transport::TransferTotalFactor();
    const qint64 download = http_transport::MaxDownloadBytes();
    EXPECT_EQ(factor, kDispatchTotalFactor);
    WriteSettingsFile("[service]\ntransfer_total_factor=3\ndownload_max_mib=10\n");
    SetParameter("127.0.0.1");
    EXPECT_EQ(DispatchTotalFactor(), 3);
    EXPECT_EQ(http_transport::TransferTotalFactor(), 3);
    // The cap is given in MiB and kept in bytes: 10 shifted left by 20 is 10485760. The cast makes
    // the shift run in 64 bits.
    EXPECT_EQ(http_transport::MaxDownloadBytes(), qint64(10) << 20);
    // One value is no number and the other is negative; both are passed over, so the 3 and the 10
    // MiB of the first load stay.
    WriteSettingsFile("[service]\ntransfer_total_factor=none\ndownload_max_mib=-5\n");
    SetParameter("127.0.0.1");
    EXPECT_EQ(http_transport::TransferTotalFactor(), 3);
    EXPECT_EQ(http_transport::MaxDownloadBytes(), qint64(10) << 20);
    SetDispatchTotalFactor(factor);
    http_transport::SetTransferTotalFactor(httpFactor);
    http_transport::SetMaxDownloadBytes(download);
}

// One call has to feed two places: Qt's application proxy, and the dispatch settings from which
// the Thrift sockets are built.
TEST_F(ServiceClientTest, ProxyParametersSetQtsApplicationProxy) {
    Client()->setProxyParameters("127.0.0.1", 1080, "user", "pass");
    QNetworkProxy proxy = QNetworkProxy::applicationProxy();
    EXPECT_EQ(proxy.type(), QNetworkProxy::Socks5Proxy);
    EXPECT_EQ(proxy.hostName(), "127.0.0.1");
    EXPECT_EQ(proxy.port(), 1080);
    EXPECT_EQ(proxy.user(), "user");
    EXPECT_EQ(proxy.password(), "pass");
    DispatchSettings settings = Settings().Dispatch();
    EXPECT_EQ(settings.proxyHost, "127.0.0.1");
    EXPECT_EQ(settings.proxyPort, 1080);
    EXPECT_EQ(settings.proxyUser, "user");
    EXPECT_EQ(settings.proxyPassword, "pass");

    // An empty host switches the proxy off. Port and user are given all the same to show that they
    // are dropped and do not linger in Qt's proxy.
    Client()->setProxyParameters("", 1080, "user", "pass");
    proxy = QNetworkProxy::applicationProxy();
    EXPECT_EQ(proxy.type(), QNetworkProxy::NoProxy);
    EXPECT_EQ(proxy.hostName(), "");
    EXPECT_EQ(proxy.port(), 0);
    EXPECT_EQ(proxy.user(), "");
    EXPECT_EQ(Settings().Dispatch().proxyHost, "");
    // A dispatch socket made from these settings must agree and connect directly.
    EXPECT_FALSE(MakeDispatchSocket(Settings().Dispatch())->useProxy);
}

TEST_F(ServiceClientTest, CacheFolderIsCreatedWithItsParents) {
    // Without a cache folder the application folder takes its place.
    Client()->setCacheDir("");
    EXPECT_EQ(Settings().WorkingDir(), m_appDir.path().toStdString());
    // None of the four levels exists yet, so creating just the last one would fail.
    const QString folder = m_appDir.path() + "/cache/a/b/c";
    Client()->setCacheDir(folder);
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_EQ(Settings().CacheDir(), folder.toStdString());
    EXPECT_EQ(Settings().WorkingDir(), folder.toStdString());
    // An existing folder and one that cannot be made are stored all the same.
    Client()->setCacheDir(folder);
    EXPECT_EQ(Settings().CacheDir(), folder.toStdString());
    // A plain file standing where the parent folder should be makes it impossible to create "sub"
    // below it.
    QFile blocker(m_appDir.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Client()->setCacheDir(m_appDir.path() + "/file/sub");
    EXPECT_EQ(Settings().CacheDir(), (m_appDir.path() + "/file/sub").toStdString());
}

// Token and user name belong to the sign-in and are cleared together; the clock offset is
// independent of who is signed in and must stay at -42.
TEST_F(ServiceClientTest, ClearTokenKeepsTheClockOffset) {
    ServiceStateGuard::State().SetAccessToken("token");
    ServiceStateGuard::State().SetUserName("user");
    ServiceStateGuard::State().SetClockOffset(-42);
    Client()->clearToken();
    EXPECT_EQ(ServiceState::Instance().AccessToken(), "");
    EXPECT_EQ(ServiceState::Instance().UserName(), "");
    EXPECT_EQ(ServiceState::Instance().ClockOffset(), -42);
    // The web server calls are made with a null second argument; starting must still report
    // success.
    EXPECT_TRUE(Client()->startWebServer("127.0.0.1", nullptr));
    Client()->closeWebServer();
}

TEST_F(ServiceClientTest, LoggedDispatchCallsCarryNoSecrets) {
    netkit::DispatchTestServer server;
    // The body is a JSON text inside a JSON string, hence the two levels of escaping around the
    // token.
    server.SetAnswer("LoginIn", "{\"version\":\"V1.5\",\"body\":\"{\\\"token\\\":\\\"FRESH-TOKEN-123\\\"}\"}");
    WriteSettingsFile("[configer]\nlog=1\n");
    zrDataTransManagement::SetHostResolver(&NoAddress);
    Client()->setParameter("127.0.0.1", server.Port(), 1000, 5000, "", "");

    LoginRequestFields fields;
    fields.userid = "user";
    fields.password = "plain-password";
    ServiceEnvelope login = MakeLoginRequest(fields);
    // An older token is added, so the request carries two secrets and the answer a third.
    login.body.token = "OLD-TOKEN-456";
    const std::string request = login.ToJson();
    std::string answer;
    ASSERT_TRUE(SendThriftData(request, answer, kDispatchLogin));
    const QByteArray log = LogText();
    // The request, the answer and the mask must all be in the log first. In an empty log no secret
    // would be found either, and the checks below would prove nothing.
    EXPECT_TRUE(log.contains("sendthriftdata {")) << log.constData();
    EXPECT_TRUE(log.contains("sendthriftdata recv ")) << log.constData();
    EXPECT_TRUE(log.contains("***")) << log.constData();
    ServiceEnvelope sent;
    // Reading the request back gives the password in the form in which it was sent, which is
    // searched for along with the plain one.
    ASSERT_EQ(sent.FromJson(request), 0);
    // An empty text is found in any log, so the search below makes sense only for a password that
    // is not empty.
    ASSERT_FALSE(sent.body.password.empty());
    for (const std::string& secret : {sent.body.password, std::string("plain-password"), std::string("OLD-TOKEN-456"),
                                      std::string("FRESH-TOKEN-123")}) {
        EXPECT_FALSE(log.contains(secret.c_str())) << secret;
    }
}

// Last: the workers are gone afterwards for the rest of the program.
TEST_F(ServiceClientTest, ZClearResourceStopsAndForgetsBothWorkers) {
    // Each worker is stopped and waited for before it is deleted. The poll worker is also aborted
    // between stop and wait, so that the wait does not have to sit out a dispatch call in
    // progress.
    Client()->ClearGetResultCmd("md5-a");
    Client()->ClearResource();
    // From here on both workers are gone. The second removal, the second clean-up and the new key
    // must add no entry, which shows that the client dropped its pointers and checks for them.
    Client()->ClearGetResultCmd("md5-b");
    Client()->ClearResource();
    SetParameter("127.0.0.1", "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(g_workerCalls, (std::vector<std::string>{"poll remove md5-a", "download stop", "download wait",
                                                       "download delete", "poll stop", "poll abort", "poll wait",
                                                       "poll delete"}));
}
