// The desktop's own client operations against a started PelloraService on
// free loopback ports: every reply is read by the client's readers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QUrlQuery>

#include "deskshell/bom/BomInfoUpload.h"
#include "deskshell/net/NetFacadeSettings.h"
#include "deskshell/net/ServiceEnvelope.h"
#include "deskshell/net/ServiceJson.h"
#include "deskshell/net/QHttpDownLoad.h"
#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/net/ServiceState.h"
#include "deskshell/net/ThriftDispatch.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/net/zrDataTransManagement.h"
#include "deskshell/net/zrPackageLoad.h"
#include "deskshell/shell/ZRCheckUpdateState.h"
#include "platform/Folders.h"
#include "programs/service/tests/client_limits.h"
#include "programs/service/tests/service_client_fixture.h"
#include "programs/service/tests/service_process.h"

namespace {

using clientfix::ReadAll;
using clientfix::WriteAll;

// The status stays 0 when no HTTP reply came back at all, because a missing status attribute
// converts to 0. A failed connection therefore shows up as a wrong status in the comparisons
// below.
struct HttpAnswer {
    int status = 0;
    QByteArray body;
};

// A plain request of the test's own, outside the client.
HttpAnswer Post(const QString& url, const QByteArray& contentType, const QByteArray& body) {
    // The reply belongs to this manager and dies with it on return, so status and body are copied
    // into the answer first.
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    QNetworkReply* reply = manager.post(request, body);
    QEventLoop loop;
    // Connecting after the post is in time, since the signal is delivered from the event loop that
    // starts below. It is emitted for failed requests too, so refusals such as 400 or 413 also end
    // the wait.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    HttpAnswer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    reply->deleteLater();
    return answer;
}

// Fixture whose tests share process-wide singletons with each other: the client, its settings and
// its state. SetUp and TearDown put these back to known values, while the files live in a
// temporary folder made for each test. SetUp does not start the service, so a test can prepare the
// data folder first or run a different service process.
class LocalService : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        Net();  // made first: its construction parametrises the client
        QDir().mkpath(AppDir());
        ServiceClientSettings::Instance().SetAppDir(AppDir().toStdString());
        // A login in an earlier test of the same process may have left its own token in the
        // singleton.
        ServiceState::Instance().SetAccessToken(service_settings::kAccessTokenDefault);
        Net()->SetLoginState(0);
    }
    void TearDown() override {
        Net()->SetLoginState(0);
        // The singleton outlives the fixture, so it must not keep paths into the temporary folder
        // that is about to be removed.
        ServiceClientSettings::Instance().SetAppDir(std::string());
        ServiceClientSettings::Instance().SetCacheDir(std::string());
    }
    // Starts the service and points the client at it.
    void StartService(const QString& extraIni = QString()) {
        // A failed ASSERT leaves only this helper; the calling test still continues with its next
        // statement.
        ASSERT_TRUE(m_service.Start()) << m_service.Process().readAllStandardError().toStdString();
        // Written after the start because the base address contains the port of the running
        // service. The extra lines follow api_host directly and so fall into the same [service]
        // section.
        WriteAll(AppDir() + "/DataTransManagement.ini",
                 ("[service]\napi_host=" + m_service.HttpBase() + "\n" + extraIni).toUtf8());
        ServiceClientSettings& settings = ServiceClientSettings::Instance();
        clientlimits::Apply(m_service.dispatchPort);
        settings.SetUploadUrl((m_service.HttpBase() + "/upload").toStdString());
        settings.SetCacheDir((m_dir.path() + "/cache").toStdString());
    }
    static ZrNetConnect* Net() { return ZrNetConnect::GetInstance(); }
    QString AppDir() const { return m_dir.path() + "/app"; }
    // Returns the client's own result code: the tests expect 0 for success and 1004 for a refused
    // login. The attempts object is new on each call, so nothing in it carries over from one login
    // to the next.
    static int LogIn(const QString& email, const QString& password) {
        ZrLoginAttempts attempts;
        return Net()->LoginIn(QStringLiteral("0"), QString(), email, password, attempts, 1);
    }

    QTemporaryDir m_dir;
    // Must stay declared after m_dir: its initialiser uses that path, and reverse destruction ends
    // this object before the folder is removed.
    ServiceProcess m_service{m_dir.path() + "/service"};
};

// One session in a fixed order. The login comes first because the user id and the package database
// address used later are read from the client after it, and the row counts at the end depend on
// the uploads made before them.
TEST_F(LocalService, ClientOperationsAreAnsweredAndStored) {
    StartService();
    // The first login makes the account; its number is the user id the BOM
    // report is filed under.
    ASSERT_EQ(LogIn(QStringLiteral("first@example.com"), QStringLiteral("pw-1")), 0);
    EXPECT_TRUE(Net()->IsFirstLogin());
    bool decimal = false;
    // Text that is not a number converts to 0 and clears the flag, so the two checks together
    // demand a positive decimal id.
    EXPECT_GT(Net()->GetUserId().toInt(&decimal), 0);
    EXPECT_TRUE(decimal);
    EXPECT_FALSE(QString::fromStdString(ServiceState::Instance().AccessToken()).isEmpty());
    // The login's own usage record went up, enciphered, and is stored.
    EXPECT_EQ(m_service.Count("SELECT COUNT(*) FROM usage_records WHERE operationtype = '2'"), 1);

    OperationRecorde record;
    record.operationtype = QStringLiteral("7");
    record.desc = QStringLiteral("open");
    QVector<OperationRecorde> records{record, record};
    // Both forms of the upload are sent, without and with encryption. Two records in each of two
    // rounds give the 4 rows counted below; type 7 keeps them apart from the login's own record of
    // type 2.
    for (int encrypt : {0, 1}) {
        EXPECT_EQ(zrDataTransManagement::GetInstance()->UploadOperationdata(records, net_facade_settings::OperationUrl(),
                                                                             encrypt),
                  0);
    }
    EXPECT_EQ(m_service.Count("SELECT COUNT(*) FROM usage_records WHERE operationtype = '7'"), 4);

    // A file upload comes back under the address the reply names.
    const QString file = m_dir.path() + "/board.zip";
    // The content only has to survive the round trip; it is compared byte for byte after the
    // download.
    WriteAll(file, QByteArray("PK\x03\x04 not really a zip"));
    QString url;
    QString second;
    ASSERT_EQ(Net()->UploadFileServer(file, url, second, QStringLiteral("pcbfile")), 0);
    ASSERT_TRUE(url.startsWith(m_service.HttpBase() + "/files/")) << url.toStdString();
    QHttpDownLoad download;
    ASSERT_EQ(download.downLoadFile(url, m_dir.path() + "/back.zip"), 0);
    EXPECT_EQ(ReadAll(m_dir.path() + "/back.zip"), ReadAll(file));

    // The package database the login named opens with the client's loader.
    const QString dbUrl = Net()->GetPackageDbUrl();
    ASSERT_FALSE(dbUrl.isEmpty());
    QHttpDownLoad package;
    ASSERT_EQ(package.downLoadFile(dbUrl, m_dir.path() + "/package.db"), 0);
    EXPECT_EQ(ReadAll(m_dir.path() + "/package.db"), ReadAll(QString::fromUtf8(PELLORA_PROGRAM_DIR) + "/dfmbominfo.db"));
    EXPECT_TRUE(zrPackageLoad().Load(m_dir.path() + "/package.db"));

    // The BOM report: the workbook uploaded, then the signed record.
    const QString workbook = m_dir.path() + "/bom.xls";
    WriteAll(workbook, "R1,10k,0603\n");
    BomUploadJob job;
    job.filePath = workbook;
    job.componentCnt = 12;
    job.errorCnt = 3;
    job.userId = Net()->GetUserId();
    job.signKey = QString::fromStdString(ServiceState::Instance().ServiceKey());
    job.url = net_facade_settings::ApiHost() + QStringLiteral("/bominfo");
    BomUploadLedger ledger;
    EXPECT_EQ(RunBomInfoUpload(job, ledger, NetworkUploadServices()), BomUploadOutcome::Reported);
    EXPECT_EQ(m_service.Count("SELECT COUNT(*) FROM bom_reports WHERE componentcount = 12 AND errorcount = 3"), 1);
    // The two rows are board.zip from the file upload and bom.xls from the BOM job, so the job's
    // workbook is stored in the same table as an ordinary upload.
    EXPECT_EQ(m_service.Count("SELECT COUNT(*) FROM uploads"), 2);

    // What the service does not offer yet says so in the client's terms.
    QString message;
    double impedance = 0;
    // The parameters are left at their defaults, and the refusal arrives as result 1 with a text
    // that states the bound.
    EXPECT_EQ(Net()->CalculationImpedance(ImpedanceCalcParameters(), net_facade_settings::ImpedanceUrl(), message,
                                          impedance),
              1);
    EXPECT_TRUE(message.contains(QStringLiteral("must be"))) << message.toStdString();
    // An order without a board cannot be priced, in the client's terms too.
    OrderValuationResult valuation;
    EXPECT_EQ(zrDataTransManagement::GetInstance()->OrderValuation(OrderInfoData(), valuation, message), 1001);
    EXPECT_TRUE(message.contains(QStringLiteral("must be above 0"))) << message.toStdString();
}

// The order of the logins matters. The first one, on an empty service, creates the account; after
// that an unknown address is refused instead of being registered.
TEST_F(LocalService, AccountsNeedTheirPasswordAndKeepNoneInClear) {
    StartService();
    // Registered in mixed case and used in lower case below, which shows that the case of the
    // address does not matter.
    EXPECT_EQ(LogIn(QStringLiteral("Owner@Example.com"), QStringLiteral("Secret-owner-1")), 0);
    EXPECT_TRUE(Net()->IsFirstLogin());
    ZrLoginAttempts attempts;
    EXPECT_EQ(LogIn(QStringLiteral("owner@example.com"), QStringLiteral("wrong")), 1004);
    // An unknown address gets the same code as a wrong password, so the reply does not tell the
    // two apart.
    EXPECT_EQ(LogIn(QStringLiteral("nobody@example.com"), QStringLiteral("Secret-owner-1")), 1004);
    EXPECT_EQ(LogIn(QStringLiteral("owner@example.com"), QStringLiteral("Secret-owner-1")), 0);
    EXPECT_FALSE(Net()->IsFirstLogin());

    // A second account from the sign-up page.
    const QString signup = m_service.HttpBase() + "/signup";
    // The rows run in order: the second is refused as taken only because the first has just
    // created that account.
    const struct {
        const char* email;
        const char* password;
        const char* again;
        int status;
    } forms[] = {
        {"second@example.com", "Secret-second-2", "Secret-second-2", 200},
        {"second@example.com", "other", "other", 400},  // taken
        {"third@example.com", "a", "b", 400},           // the passwords differ
        {"", "a", "a", 400},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.email);
        QUrlQuery query;
        query.addQueryItem("email", form.email);
        query.addQueryItem("password", form.password);
        query.addQueryItem("password2", form.again);
        EXPECT_EQ(Post(signup, "application/x-www-form-urlencoded", query.toString(QUrl::FullyEncoded).toUtf8()).status,
                  form.status);
    }
    EXPECT_EQ(LogIn(QStringLiteral("second@example.com"), QStringLiteral("Secret-second-2")), 0);
    // Kept for the searches in the files below. The length check makes sure they look for a whole
    // token.
    const QByteArray token = QByteArray::fromStdString(ServiceState::Instance().AccessToken());
    ASSERT_EQ(token.size(), 64);
    // The sign-up with differing passwords was refused, and this login confirms that it left no
    // account behind.
    EXPECT_EQ(LogIn(QStringLiteral("third@example.com"), QStringLiteral("a")), 1004);
    EXPECT_EQ(m_service.Count("SELECT COUNT(*) FROM accounts"), 2);
    // Argon2id hashes in their standard text form begin with this prefix, so both rows hold a hash
    // and not the password.
    EXPECT_EQ(m_service.Count("SELECT COUNT(*) FROM accounts WHERE password_hash LIKE '$argon2id$%'"), 2);

    // Neither password nor any token stands in the database's files.
    QByteArray files;
    // With SQLite's write-ahead log, recent changes may stand only in the -wal file, so searching
    // the main file alone could miss them.
    for (const char* name : {"/service.db", "/service.db-wal"}) files += ReadAll(m_service.DataDir() + name);
    // Without this check, an empty read would let the searches below succeed without having looked
    // at anything.
    ASSERT_FALSE(files.isEmpty());
    for (const char* secret : {"Secret-owner-1", "Secret-second-2"}) EXPECT_FALSE(files.contains(secret)) << secret;
    EXPECT_FALSE(files.contains(token));
    // Nor in its log.
    const QByteArray log = ReadAll(m_service.DataDir() + "/service.log");
    // Shows that the log was really read and covers the logins before the absence of secrets is
    // tested.
    EXPECT_TRUE(log.contains("LoginIn"));
    EXPECT_FALSE(log.contains(token));
    for (const char* secret : {"Secret-owner-1", "Secret-second-2"}) EXPECT_FALSE(log.contains(secret)) << secret;
}

TEST_F(LocalService, TheUpdateListIsServedOnlyFromAConfiguredFolder) {
    const QString updates = m_dir.path() + "/service/updates";
    ASSERT_TRUE(QDir().mkpath(updates));
    WriteAll(updates + "/updata.xml", "<update><files><file ver=\"9.9\" path=\"Pellora\" md5=\"00\"/></files></update>");
    StartService();
    // Replaces the ini from StartService, which has no update_url.
    WriteAll(AppDir() + "/DataTransManagement.ini", ("[service]\napi_host=" + m_service.HttpBase() +
                                                     "\nupdate_url=" + m_service.HttpBase() + "/update/\n")
                                                        .toUtf8());
    ZRCheckUpdateState check;
    check.SetProgramDir(m_dir.path());
    EXPECT_TRUE(check.CheckUpdate());
    // The same service without the folder has no list to give.
    m_service.Stop();
    // Removed while the service is stopped, so the next start finds no folder.
    QDir(updates).removeRecursively();
    StartService();
    // Needed again after the restart: StartService has written its own ini, and the new process
    // may listen on another port.
    WriteAll(AppDir() + "/DataTransManagement.ini", ("[service]\napi_host=" + m_service.HttpBase() +
                                                     "\nupdate_url=" + m_service.HttpBase() + "/update/\n")
                                                        .toUtf8());
    EXPECT_FALSE(check.CheckUpdate());
}

TEST_F(LocalService, TheShopPortIsVerifiedAgainstTheServicesOwnAuthority) {
    // Runs in the data folder the client regards as the local service's, because that is where
    // CaBundle looks for ca.pem.
    ServiceProcess shop(QString::fromStdString(platform::LocalServiceDataDir()));
    ASSERT_TRUE(shop.Start());
    const QString shopHost = QStringLiteral("https://127.0.0.1:%1").arg(shop.shopPort);
    WriteAll(AppDir() + "/DataTransManagement.ini", ("[service]\nshop_api_host=" + shopHost + "\n").toUtf8());
    EXPECT_EQ(net_facade_settings::CaBundle(), QString::fromStdString(platform::LocalServiceDataDir()) + "/ca.pem");
    // Verified: the service's answer (an unsigned lookup is refused) comes
    // through.
    QString reply;
    // This error stands for HTTP status 403. Getting it means the TLS handshake succeeded and the
    // request reached the service.
    EXPECT_EQ(ZrNetConnect::HttpPost("{}", shopHost + "/capi/packageinfo", reply, clientlimits::kIdleMs),
              static_cast<int>(QNetworkReply::ContentAccessDenied));
    // A shop elsewhere keeps the system's roots, which know nothing of it.
    WriteAll(AppDir() + "/DataTransManagement.ini", "[service]\nshop_api_host=https://192.0.2.1:1\n");
    EXPECT_TRUE(net_facade_settings::CaBundle().isEmpty());
    // The request still goes to the same running shop; only the ini has changed. The configured
    // shop decides which roots are used, so the same certificate now fails in the handshake.
    EXPECT_EQ(ZrNetConnect::HttpPost("{}", shopHost + "/capi/packageinfo", reply, clientlimits::kIdleMs),
              static_cast<int>(QNetworkReply::SslHandshakeFailedError));
}

TEST_F(LocalService, MalformedRequestsGetTheBadRequestCode) {
    StartService();
    const QString base = m_service.HttpBase();
    // Each row names one request and the exact refusal. A null optrecord counts as nothing to
    // store and is answered with 200 and code 0, while an array of numbers is refused. The upload
    // row has a form field but no file.
    const struct {
        const char* path;
        const char* contentType;
        QByteArray body;
        int status;
        const char* code;  // the member "code" or, for /bominfo, "status"
    } cases[] = {
        {"/operation", "application/json", "{not json", 400, "1001"},
        {"/operation", "application/json", "{\"log\":\"not base64!\"}", 400, "1001"},
        {"/operation", "application/json", "{\"optrecord\":[1,2]}", 400, "1001"},
        {"/operation", "application/json", "{\"optrecord\":null}", 200, "0"},
        {"/bominfo", "application/json", "{\"body\":\"e30=\",\"sign\":\"WRONG\",\"timestamp\":\"1\",\"version\":\"V1.1\"}",
         400, "1001"},
        {"/upload", "multipart/form-data; boundary=x", "--x\r\nContent-Disposition: form-data; name=\"req_data\"\r\n\r\n{}\r\n--x--\r\n",
         400, "1001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.body.toStdString());
        const HttpAnswer answer = Post(base + c.path, c.contentType, c.body);
        EXPECT_EQ(answer.status, c.status);
        const Json::Value reply = [&] {
            Json::Value value;
            ServiceJsonRead(answer.body.toStdString(), value);
            return value;
        }();
        EXPECT_EQ(TextMember(reply, std::string(c.path) == "/bominfo" ? "status" : "code"), c.code);
    }
    // A body over 64 MiB is refused before it is read.
    EXPECT_EQ(Post(base + "/operation", "application/json", QByteArray((64 << 20) + 1, ' ')).status, 413);

    // A dispatch request that is no envelope: a readable reply with the code.
    DispatchSettings settings = ServiceClientSettings::Instance().Dispatch();
    std::string answer;
    // The send itself succeeds: the refusal travels inside the reply envelope, not as a transport
    // error.
    ASSERT_TRUE(SendThriftDataWith(settings, "garbage", answer, kDispatchLogin));
    ServiceEnvelope reply;
    ASSERT_EQ(reply.FromJson(answer), 0);
    EXPECT_EQ(reply.body.code, "1001");
    // The service is still there.
    EXPECT_EQ(LogIn(QStringLiteral("after@example.com"), QStringLiteral("pw")), 0);
}

}  // namespace
