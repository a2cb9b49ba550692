/*
 * Tests the step that turns a service result with archive URLs into unpacked folders on disk. The
 * fixture zips small files, serves them over loopback HTTP and points the cache folder at a
 * temporary one; ZRThreadDownLoad fetches and unpacks them, writes the folder path or a failure
 * code back into the result and emits processResult to the collector. Some tests call
 * ProcessDownResult directly on the test thread; the last two queue results with AddResult, start
 * the thread, then stop it and wait for its end.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/net/ZRThreadDownLoad.h"
#include "deskshell/net/tests/http_test_support.h"
#include "deskshell/net/tests/result_test_support.h"

using netkit::HttpTestServer;

namespace {

// Locks the served archives and is handed to m_download, so they unpack unless a test passes
// ServeArchive another password.
const QString kArchiveKey = QStringLiteral("Zr7PassK3y4Arch!");

// Serves password-protected result archives from a folder and points the
// cache folder at a fresh one; the download folder is its "tmpDownDir".
class DownloadFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // Results emitted on the worker thread reach the collector as queued calls, and Qt can
        // queue only registered argument types.
        RegisterServiceMetaTypes();
        LoopbackHttp::Get();
        m_savedCache = ServiceClientSettings::Instance().CacheDir();
        ServiceClientSettings::Instance().SetCacheDir(Cache().toStdString());
        m_server.ServeFolder("/files", Served());
        QObject::connect(&m_download, &ZRThreadDownLoad::processResult, &m_collector, &ResultCollector::Result);
    }
    void TearDown() override { ServiceClientSettings::Instance().SetCacheDir(m_savedCache); }

    QString Cache() const { return m_dir.path() + "/cache"; }
    QString Served() const { return m_dir.path() + "/served"; }
    QString DownDir() const { return Cache() + "/tmpDownDir/"; }
    // The name is appended unescaped, so a test can send escapes such as "%2F" exactly as written.
    QString Url(const QString& name) const { return m_server.BaseUrl() + "/files/" + name; }

    // An archive of one file `<kind>.txt` holding `text`, made by zip.
    void ServeArchive(const QString& name, const QByteArray& text, const QString& password = kArchiveKey) {
        const QString source = m_dir.path() + "/src/" + name;
        WriteFileBytes(source + "/content.txt", text);
        QDir().mkpath(Served());
        // zip adds ".zip" to a name without an extension: made under a
        // temporary name, then renamed.
        const QString made = m_dir.path() + "/made.zip";
        if (!ZipWithPassword(source, made, password)) GTEST_SKIP() << "zip is not installed";
        // QFile::rename does not overwrite, so a name can be served once per test. It also frees
        // made.zip for the next archive.
        ASSERT_TRUE(QFile::rename(made, Served() + "/" + name));
    }
    QByteArray Unpacked(const QString& folder) const {
        QFile file(folder + "/content.txt");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // A result whose three kinds are ready (code 0) at archives of the
    // served folder.
    ResultData AllKinds(const char* md5, const QString& gerber, const QString& bom, const QString& coord) const {
        ResultData result;
        result.md5 = md5;
        result.code = 0;
        result.gerberresult = result.bomresult = result.coordresult = 0;
        result.gerberurl = Url(gerber);
        result.bomurl = Url(bom);
        result.coordurl = Url(coord);
        return result;
    }
    // Works on a copy: ProcessDownResult replaces the URLs with folder paths in place, while the
    // caller's result keeps its URLs and can be fetched again, as FolderNames does three times.
    ResultData Fetched(ResultData result) {
        m_download.ProcessDownResult(result);
        return result;
    }

    QTemporaryDir m_dir;
    std::string m_savedCache;
    HttpTestServer m_server;
    ResultCollector m_collector;
    // Last member, so destroyed first, while the collector, server and folder it works with still
    // exist.
    ZRThreadDownLoad m_download{nullptr, kArchiveKey};
};

// Leaves the three kinds at ResultData's own defaults; a test sets those it needs. In
// SkippedAndFailedKinds the untouched coord kind causes no request.
ResultData Result(const char* md5) {
    ResultData result;
    result.md5 = md5;
    result.code = 0;
    return result;
}

}  // namespace

// The URL's last segment is decoded, cut at slashes and backslashes and stripped of "..". So
// "..%2F..%2Fx.zip" gives "x.zip", "a..b.zip" gives "ab.zip", and "%2E%2E" decodes to "..", leaves
// nothing and falls back to "result".
TEST(ArchiveNames, AreTheLastSegmentAndCannotClimb) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://h/a/b/board.zip?token=1", "board.zip"},
        {"http://h/..%2F..%2Fx.zip", "x.zip"},
        {"http://h/..%5C..%5Cx.zip", "x.zip"},
        {"http://h/%2E%2E", "result"},
        {"http://h/", "result"},
        {"http://h/a..b.zip", "ab.zip"},
        {"http://h/gerberdata", "gerberdata"},
    };
    for (const auto& c : cases) EXPECT_EQ(ZRThreadDownLoad::ArchiveFileName(c.first), c.second) << c.first;
}

TEST_F(DownloadFixture, KindsAreFetchedIntoOneResultFolder) {
    ServeArchive("gerber.zip", "gerber data");
    ServeArchive("bom.zip", "bom data");
    ServeArchive("coord.zip", "coord data");
    const ResultData fetched = Fetched(AllKinds("m1", "gerber.zip", "bom.zip", "coord.zip"));
    // The name comes from the first archive fetched.
    EXPECT_EQ(fetched.gerberurl, DownDir() + "gerber/gerber");
    // The folder name is chosen once per result: "gerber.zip" gives "gerber", and the other kinds
    // become subfolders there, whatever their archives are called.
    EXPECT_EQ(fetched.bomurl, DownDir() + "gerber/bom");
    EXPECT_EQ(fetched.coordurl, DownDir() + "gerber/coord");
    EXPECT_EQ(Unpacked(fetched.gerberurl), "gerber data");
    EXPECT_EQ(Unpacked(fetched.bomurl), "bom data");
    EXPECT_EQ(Unpacked(fetched.coordurl), "coord data");
    EXPECT_EQ(fetched.gerberresult, 0);
    // The archives are gone once unpacked.
    EXPECT_EQ(QDir(DownDir()).entryList(QDir::Files), QStringList());
    ASSERT_EQ(m_collector.results.size(), 1);
    EXPECT_EQ(m_collector.results.at(0).coordurl, fetched.coordurl);
}

TEST_F(DownloadFixture, SkippedAndFailedKinds) {
    ServeArchive("bom.zip", "bom data");
    ServeArchive("coord.zip", "coord data");
    ServeArchive("wrongkey.zip", "secret", QStringLiteral("another password"));

    // A ready kind with an empty URL stays at code 0, and a kind with code 3 keeps its URL
    // unfetched; the server sees no request.
    ResultData emptyUrl = Result("a");
    emptyUrl.gerberresult = 0;
    emptyUrl.bomresult = 3;
    emptyUrl.bomurl = Url("bom.zip");
    const ResultData skipped = Fetched(emptyUrl);
    EXPECT_EQ(skipped.gerberresult, 0);
    EXPECT_EQ(skipped.gerberurl, "");
    EXPECT_EQ(skipped.bomresult, 3);
    EXPECT_EQ(skipped.bomurl, Url("bom.zip"));
    EXPECT_EQ(m_server.Requests().size(), 0);

    const ResultData fetched = Fetched(AllKinds("b", "missing.zip", "bom.zip", "wrongkey.zip"));
    EXPECT_EQ(fetched.gerberresult, -10);
    EXPECT_EQ(fetched.gerberurl, "");
    EXPECT_EQ(fetched.bomresult, 0);
    // The name of the first archive tried holds the kinds that did arrive.
    EXPECT_EQ(fetched.bomurl, DownDir() + "missing/bom");
    EXPECT_EQ(Unpacked(fetched.bomurl), "bom data");
    // This archive does arrive, but the wrong password stops the unpacking; the code is the same
    // -10 as for a missing file.
    EXPECT_EQ(fetched.coordresult, -10);
    EXPECT_EQ(fetched.coordurl, "");
    EXPECT_EQ(m_collector.results.size(), 2);
}

TEST_F(DownloadFixture, FolderNames) {
    ServeArchive("gerberdata", "no extension");
    ServeArchive("board.zip", "board");
    ResultData plain = Result("c");
    plain.gerberresult = 0;
    plain.gerberurl = Url("gerberdata");
    EXPECT_EQ(Fetched(plain).gerberurl, DownDir() + "gerberdata/gerber");

    ResultData first = Result("d");
    first.gerberresult = 0;
    first.gerberurl = Url("board.zip");
    EXPECT_EQ(Fetched(first).gerberurl, DownDir() + "board/gerber");
    // "board" exists from the call before, so a counter is appended: "_1", then "_2". Earlier
    // results are thus not overwritten.
    EXPECT_EQ(Fetched(first).gerberurl, DownDir() + "board_1/gerber");
    EXPECT_EQ(Fetched(first).gerberurl, DownDir() + "board_2/gerber");
}

TEST_F(DownloadFixture, ServerSuppliedNameStaysInTheDownloadFolder) {
    ServeArchive("board.zip", "board");
    QFile archive(Served() + "/board.zip");
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    // Real archive bytes, so the unpacking succeeds and the test can check where it lands. Taken
    // literally, "../../x.zip" would lead from tmpDownDir up to m_dir, beside "cache".
    m_server.SetReply("/files/..%2F..%2Fx.zip", AnswerWith(archive.readAll()));
    ResultData hostile = Result("e");
    hostile.gerberresult = 0;
    hostile.gerberurl = Url("..%2F..%2Fx.zip");
    const ResultData fetched = Fetched(hostile);
    ASSERT_EQ(m_server.Requests().size(), 1);
    EXPECT_EQ(m_server.Requests().at(0).Path(), "/files/..%2F..%2Fx.zip");
    EXPECT_EQ(fetched.gerberurl, DownDir() + "x/gerber");
    EXPECT_EQ(Unpacked(fetched.gerberurl), "board");
    // Nothing beside the download folder, nothing above the cache folder.
    EXPECT_EQ(QDir(Cache()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"tmpDownDir"});
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"cache", "served", "src"}));
}

TEST_F(DownloadFixture, QueuedResultsAreHandledInTurnOnTheThread) {
    ServeArchive("board.zip", "board");
    ResultData first = Result("same");
    first.level = 1;
    first.gerberresult = 0;
    first.gerberurl = Url("board.zip");
    // Same key and URL; the level tells the two apart in the collector.
    ResultData second = first;
    second.level = 2;
    m_download.AddResult("same", first);
    m_download.AddResult("same", second);
    // An empty key is expected to add nothing: the count stays at two after the thread has ended.
    m_download.AddResult("", first);
    m_download.start();
    ASSERT_TRUE(WaitUntil([&] { return m_collector.results.size() == 2; }));
    m_download.SetStop();
    m_download.WaitFinished();
    EXPECT_EQ(m_collector.results.size(), 2);
    EXPECT_EQ(m_collector.results.at(0).level, 1);
    EXPECT_EQ(m_collector.results.at(1).level, 2);
    EXPECT_EQ(m_collector.results.at(0).gerberurl, DownDir() + "board/gerber");
    EXPECT_EQ(m_collector.results.at(1).gerberurl, DownDir() + "board_1/gerber");
}

TEST_F(DownloadFixture, StopEndsADownloadInProgress) {
    // The archive's server announces the body, sends one byte and stalls.
    netkit::HttpReply stalled;
    stalled.behaviour = netkit::HttpReply::Behaviour::Progress;
    stalled.body = QByteArray(100000, 'z');
    m_server.SetReply("/files/stalled.zip", stalled);
    ResultData result = Result("stalled");
    result.gerberresult = 0;
    result.gerberurl = Url("stalled.zip");
    m_download.AddResult("stalled", result);
    m_download.start();
    // With the request at the server the thread is inside the transfer, so SetStop has to break
    // that off and not just an idle wait.
    ASSERT_TRUE(WaitUntil([&] { return m_server.Requests().size() == 1; }));
    QElapsedTimer timer;
    timer.start();
    m_download.SetStop();
    m_download.WaitFinished();
    // Well below the transfer's idle limit of a minute.
    EXPECT_LT(timer.elapsed(), 20000);
    // The result was emitted before the thread ended; the queued call may
    // still be waiting in this thread's event queue.
    ASSERT_TRUE(WaitUntil([&] { return m_collector.results.size() == 1; }));
    // A stopped download is reported as a failed one, not dropped.
    EXPECT_EQ(m_collector.results.at(0).gerberresult, -10);
}
