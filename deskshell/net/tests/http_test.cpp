#include <gtest/gtest.h>

#include <type_traits>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include "deskshell/net/QHttpDownLoad.h"
#include "deskshell/net/ReplyTimeOut.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/net/tests/dispatch_test_support.h"
#include "deskshell/net/tests/http_test_support.h"

using netkit::HttpReply;
using netkit::HttpTestServer;

namespace {

QByteArray ReadWholeFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The progress values a download reported, with its result.
struct DownloadRun {
    int result = 0;
    QList<double> progress;
    QStringList names;
};

DownloadRun RunDownload(const QString& url, const QString& path) {
    DownloadRun run;
    QHttpDownLoad downloader;
    QObject::connect(&downloader, &QHttpDownLoad::downLoadProgress, [&run](const QString& name, double percent) {
        run.names << name;
        run.progress << percent;
    });
    run.result = downloader.downLoadFile(url, path);
    return run;
}

// Runs a download thread to its end; the path it reported.
QString RunDownloadThread(const QString& url, const QString& path) {
    QSimpleFileDownThread thread;
    QString reported = "(nothing reported)";
    QObject::connect(
        &thread, &QSimpleFileDownThread::fileDownFinish, &thread, [&reported](const QString& saved) { reported = saved; },
        Qt::DirectConnection);
    thread.SetParam(url, path);
    thread.start();
    EXPECT_TRUE(thread.wait(60000));
    return reported;
}

class HttpRequestersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        LoopbackHttp::Get();
    }
    QString Folder() const { return m_dir.path(); }

    QTemporaryDir m_dir;
};

}  // namespace

static_assert(std::is_same<QNetworkReplyTimeOut, zrNetworkReplyTimeOut>::value,
              "both names reach the one guard");

TEST_F(HttpRequestersTest, PostWaitsForAnswersAndEndsIdleOnes) {
    struct Case {
        const char* name;
        HttpReply reply;
        int limitMs;  // the post's idle limit
        int expected;
        bool answered;
    };
    const Case cases[] = {
        // A late answer, well within the limit also on a loaded machine.
        {"answer after 1500 ms", AnswerWith("{\"price\":\"12.5\"}", 1500), kAnsweredLimitMs, 0, true},
        {"no answer at all", Behaving(HttpReply::Behaviour::Silence), 2000, 4, false},
        // First bytes at 200 ms, the last at about 3000 ms: longer than the
        // limit in all, but never idle for it.
        {"steady answer", Trickled(10, 15, 200, 200), 2000, 0, true},
        {"first byte, then a stall", Behaving(HttpReply::Behaviour::Progress), 2000, 4, false},
        {"not found", [] { HttpReply r = AnswerWith("gone"); r.status = 404; r.reason = "Not Found"; return r; }(),
         2000, QNetworkReply::ContentNotFoundError, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpTestServer server;
        server.SetReply("/lookup", c.reply);
        QString reply = "untouched";
        const int status = ZrNetConnect::HttpPost(QString::fromUtf8("{\"part\":\"Ω-10k\"}"),
                                                  server.BaseUrl() + "/lookup", reply, c.limitMs);
        EXPECT_EQ(status, c.expected);
        EXPECT_EQ(reply, c.answered ? QString::fromUtf8(c.reply.body) : QString("untouched"));
        ASSERT_EQ(server.Requests().size(), 1);
        const netkit::HttpRequest seen = server.Requests().at(0);
        EXPECT_EQ(seen.method, "POST");
        EXPECT_EQ(seen.Header("Content-Type"), "application/json");
        EXPECT_EQ(seen.Header("User-Agent"), http_transport::kPostUserAgent);
        EXPECT_EQ(seen.body, QString::fromUtf8("{\"part\":\"Ω-10k\"}").toUtf8());
    }
}

TEST_F(HttpRequestersTest, PostToAnUnreachablePortGivesTheConnectionError) {
    QString reply = "untouched";
    const QString url = QString("http://127.0.0.1:%1/x").arg(UnusedLoopbackPort());
    EXPECT_EQ(ZrNetConnect::HttpPost("{}", url, reply, 2000), QNetworkReply::ConnectionRefusedError);
    EXPECT_EQ(reply, "untouched");
}

TEST_F(HttpRequestersTest, GuardEndsTheWaitWithoutAbortingTheReply) {
    HttpTestServer server;
    server.SetDefaultReply(Behaving(HttpReply::Behaviour::Silence));
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(server.BaseUrl() + "/slow")));
    auto* guard = new QNetworkReplyTimeOut(reply);
    guard->Start(300);
    guard->Exec();
    EXPECT_EQ(guard->Status(), 4);
    EXPECT_TRUE(reply->isRunning());
    delete reply;  // takes the guard with it
    const QMetaObject& meta = zrNetworkReplyTimeOut::staticMetaObject;
    EXPECT_GE(meta.indexOfSignal("onFinished()"), 0);
    EXPECT_GE(meta.indexOfSlot("loadProgress(qint64,qint64)"), 0);
    EXPECT_GE(meta.indexOfSlot("onTimeOut()"), 0);
}

TEST_F(HttpRequestersTest, DownloadReportsProgressInPercentAndSavesTheBody) {
    HttpTestServer server;
    // Qt reports download progress at most every 100 ms from the request's
    // start: the first piece comes later than that, the others slower.
    const HttpReply reply = Trickled(250, 4, 300, 300);
    server.SetReply("/result/file.bin", reply);
    const QString path = Folder() + "/file.bin";
    const DownloadRun run = RunDownload(server.BaseUrl() + "/result/file.bin", path);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(ReadWholeFile(path), reply.body);
    ASSERT_FALSE(run.progress.isEmpty());
    EXPECT_EQ(run.progress.first(), 0.0);
    EXPECT_TRUE(run.progress.contains(25.0));
    EXPECT_EQ(run.progress.last(), 100.0);
    EXPECT_EQ(run.names.first(), "file.bin");
    ASSERT_EQ(server.Requests().size(), 1);
    EXPECT_EQ(server.Requests().at(0).Header("User-Agent"), http_transport::kDownloadUserAgent);
}

TEST_F(HttpRequestersTest, DownloadWithoutAnnouncedSizeReportsZero) {
    HttpTestServer server;
    HttpReply reply = Trickled(100, 5, 200);
    reply.announceLength = false;
    server.SetReply("/unknown", reply);
    const QString path = Folder() + "/unknown.bin";
    const DownloadRun run = RunDownload(server.BaseUrl() + "/unknown", path);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(ReadWholeFile(path), reply.body);
    // Until the end the total is unknown (-1): 0 every time. At the end Qt
    // reports the received size as the total.
    ASSERT_GE(run.progress.size(), 2);
    for (int i = 0; i + 1 < run.progress.size(); ++i) EXPECT_EQ(run.progress[i], 0.0) << i;
    EXPECT_TRUE(run.progress.last() == 0.0 || run.progress.last() == 100.0);
}

TEST_F(HttpRequestersTest, DownloadFailures) {
    HttpTestServer server;
    HttpReply missing = AnswerWith("no such file");
    missing.status = 404;
    missing.reason = "Not Found";
    server.SetReply("/missing", missing);
    HttpReply redirect = AnswerWith("moved");
    redirect.status = 302;
    redirect.reason = "Found";
    redirect.headers = {{"Location", "/elsewhere"}};
    server.SetReply("/moved", redirect);
    server.SetReply("/stall", Behaving(HttpReply::Behaviour::Progress));

    // A target that cannot be opened: -1 and nothing sent.
    EXPECT_EQ(RunDownload(server.BaseUrl() + "/missing", Folder() + "/no/such/folder/f.bin").result, -1);
    EXPECT_TRUE(server.Requests().isEmpty());

    EXPECT_EQ(RunDownload(server.BaseUrl() + "/missing", Folder() + "/m.bin").result, -2);
    // A redirect on the same host is followed; its own page is never the answer.
    server.SetReply("/elsewhere", AnswerWith("the real file"));
    EXPECT_EQ(RunDownload(server.BaseUrl() + "/moved", Folder() + "/r.bin").result, 0);
    EXPECT_EQ(ReadWholeFile(Folder() + "/r.bin"), "the real file");
    EXPECT_EQ(server.Requests().size(), 3);

    // A transfer that stalls ends after the idle limit; the file keeps the byte that came.
    {
        IdleLimitGuard limit(500);
        EXPECT_EQ(RunDownload(server.BaseUrl() + "/stall", Folder() + "/s.bin").result, -2);
    }
    EXPECT_EQ(ReadWholeFile(Folder() + "/s.bin"), "p");
    const QString unreachable = QString("http://127.0.0.1:%1/f").arg(UnusedLoopbackPort());
    EXPECT_EQ(RunDownload(unreachable, Folder() + "/u.bin").result, -2);
}

// Sets the limits of every transfer for a test and puts them back.
class TransferLimitsGuard {
public:
    TransferLimitsGuard(int idleMs, int totalFactor, qint64 maxBytes)
        : m_idle(idleMs),
          m_factor(http_transport::TransferTotalFactor()),
          m_reply(http_transport::MaxReplyBytes()),
          m_download(http_transport::MaxDownloadBytes()) {
        http_transport::SetTransferTotalFactor(totalFactor);
        http_transport::SetMaxReplyBytes(maxBytes);
        http_transport::SetMaxDownloadBytes(maxBytes);
    }
    ~TransferLimitsGuard() {
        http_transport::SetTransferTotalFactor(m_factor);
        http_transport::SetMaxReplyBytes(m_reply);
        http_transport::SetMaxDownloadBytes(m_download);
    }

private:
    IdleLimitGuard m_idle;
    int m_factor;
    qint64 m_reply;
    qint64 m_download;
};

// Hostile peers against the post and the download, each of which ends
// within its limits with its own error: a byte every 500 ms (never idle for
// the 3 s idle limit, stopped by the 6 s total long before its last byte a
// minute on), a 2 GiB body announced and
// never sent, a chunked body without end (over the 1 MiB cap, the client's
// memory stays bounded by it), a redirect to another host ("localhost"
// names the same server by another name) and a file:// URL.
TEST_F(HttpRequestersTest, HostilePeersEndWithinTheLimits) {
    HttpTestServer server;
    HttpReply slow = Trickled(1, 120, 500);
    HttpReply announced = Behaving(HttpReply::Behaviour::Progress);
    announced.announceLength = false;
    announced.headers = {{"Content-Length", "2147483649"}};
    HttpReply endless = AnswerWith(QByteArray(64 << 10, 'e'));
    endless.behaviour = HttpReply::Behaviour::EndlessChunks;
    endless.pieceIntervalMs = 1;
    HttpReply elsewhere = AnswerWith("moved");
    elsewhere.status = 302;
    elsewhere.reason = "Found";
    elsewhere.headers = {{"Location", server.BaseUrl().replace("127.0.0.1", "localhost").toUtf8() + "/stolen"}};
    server.SetReply("/slow", slow);
    server.SetReply("/announced", announced);
    server.SetReply("/endless", endless);
    server.SetReply("/elsewhere", elsewhere);
    QFile secret(Folder() + "/secret.txt");
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("local secret");
    secret.close();

    TransferLimitsGuard limits(3000, 2, 1 << 20);
    struct Case {
        const char* what;
        QString url;
        int postStatus;
        int downloadResult;
    };
    const Case cases[] = {
        {"slow", server.BaseUrl() + "/slow", 4, -4},
        {"2 GiB announced", server.BaseUrl() + "/announced", http_transport::kTooLargeStatus, -3},
        {"chunked without end", server.BaseUrl() + "/endless", http_transport::kTooLargeStatus, -3},
        {"redirect to another host", server.BaseUrl() + "/elsewhere", QNetworkReply::InsecureRedirectError, -5},
        {"file URL", QUrl::fromLocalFile(Folder() + "/secret.txt").toString(), QNetworkReply::ProtocolUnknownError,
         -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QElapsedTimer took;
        took.start();
        QString reply = "untouched";
        EXPECT_EQ(ZrNetConnect::HttpPost("{}", c.url, reply, 3000), c.postStatus);
        EXPECT_EQ(reply, "untouched");
        const QString path = Folder() + "/download.bin";
        EXPECT_EQ(RunDownload(c.url, path).result, c.downloadResult);
        EXPECT_NE(ReadWholeFile(path), "local secret");
        EXPECT_LE(QFileInfo(path).size(), qint64(1) << 20);
        // Both within their limits, far from the trickle's end.
        EXPECT_LT(took.elapsed(), 40000);
    }
    for (const netkit::HttpRequest& r : server.Requests()) EXPECT_NE(r.Path(), "/stolen");
}

TEST_F(HttpRequestersTest, DownloadThreadReportsTheSavedPathOrNothing) {
    HttpTestServer server;
    server.SetReply("/pkg.db", AnswerWith("database bytes"));
    const QString saved = Folder() + "/pkg.db";
    EXPECT_EQ(RunDownloadThread(server.BaseUrl() + "/pkg.db", saved), saved);
    EXPECT_EQ(ReadWholeFile(saved), "database bytes");
    const QString unreachable = QString("http://127.0.0.1:%1/pkg.db").arg(UnusedLoopbackPort());
    EXPECT_EQ(RunDownloadThread(unreachable, Folder() + "/other.db"), "");
    EXPECT_EQ(RunDownloadThread(server.BaseUrl() + "/pkg.db", Folder() + "/none/x.db"), "");
}

TEST_F(HttpRequestersTest, HttpsVerifiesChainAndHostNameAgainstTheTrustedRoots) {
    const LoopbackHttp& kit = LoopbackHttp::Get();
    if (!kit.Ok()) GTEST_SKIP() << kit.Ca().Error().toStdString();
    const netkit::TestCa& ca = kit.Ca();

    // The trusted server, with the scheme in any letter case.
    auto trusted = kit.TrustedServer();
    trusted->SetReply("/api", AnswerWith("secure answer"));
    for (const QString& scheme : {QString("https"), QString("HTTPS"), QString("HtTpS")}) {
        SCOPED_TRACE(scheme.toStdString());
        QString reply;
        const QString url = QString("%1://127.0.0.1:%2/api").arg(scheme).arg(trusted->Port());
        EXPECT_EQ(ZrNetConnect::HttpPost("{}", url, reply, kAnsweredLimitMs), 0);
        EXPECT_EQ(reply, "secure answer");
        EXPECT_EQ(RunDownload(url, Folder() + "/secure.bin").result, 0);
    }
    ASSERT_FALSE(trusted->Requests().isEmpty());
    EXPECT_TRUE(trusted->Requests().at(0).tls);

    // A certificate for another host, and one of a CA nobody trusts.
    auto wrongHost = kit.Server(ca.WrongHostCertificatePath(), ca.WrongHostKeyPath());
    auto untrusted = kit.Server(ca.OtherServerCertificatePath(), ca.OtherServerKeyPath());
    for (HttpTestServer* server : {wrongHost.get(), untrusted.get()}) {
        QString reply = "untouched";
        EXPECT_EQ(ZrNetConnect::HttpPost("{}", server->BaseUrl() + "/api", reply, kAnsweredLimitMs),
                  QNetworkReply::SslHandshakeFailedError);
        EXPECT_EQ(reply, "untouched");
        EXPECT_EQ(RunDownload(server->BaseUrl() + "/api", Folder() + "/insecure.bin").result, -2);
        EXPECT_TRUE(server->Requests().isEmpty());
    }
}
