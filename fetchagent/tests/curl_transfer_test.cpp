#include <gtest/gtest.h>

#include <chrono>

#include <QDir>

#include "deskshell/testsupport/netkit/TestCa.h"
#include "fetchagent/CurlTransfer.h"
#include "fetchagent/tests/fetch_test_support.h"

namespace {

using fetchtest::FetchTest;
using netkit::HttpReply;
namespace fs = std::filesystem;

constexpr const char* kUserAgent =
    "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/65.0.3325.181 Safari/537.36";

HttpReply Body(const QByteArray& body, int status = 200) {
    HttpReply r;
    r.status = status;
    r.reason = status == 200 ? "OK" : "Error";
    r.body = body;
    return r;
}

using CurlTransferTest = FetchTest;

TEST(ReplaceAllText, ReplacesEveryOccurrenceOnce) {
    struct Case {
        const char* text;
        const char* what;
        const char* by;
        const char* expected;
    };
    const Case cases[] = {{"a b c", " ", "%20", "a%20b%20c"}, {"##", "#", "%23", "%23%23"},
                          {"aaa", "a", "aa", "aaaaaa"},       {"abc", "", "x", "abc"},
                          {"", "a", "b", ""},                 {"xyx", "xy", "", "x"}};
    for (const Case& c : cases) EXPECT_EQ(ReplaceAll(c.text, c.what, c.by), c.expected) << c.text;
}

// The download escapes "#" and blanks only; the GET sends its URL as given.
// Both send the one User-Agent line.
TEST_F(CurlTransferTest, DownloadEscapesGetSendsUnchanged) {
    server.SetDefaultReply(Body("payload"));
    const fs::path target = root / "file.zip";
    const CurlResult download = CurlDownloadFile(base + "/a b#c.zip", target.string());
    EXPECT_TRUE(download.success) << download.text;
    EXPECT_EQ(download.text, "");
    EXPECT_EQ(fetchtest::ReadAll(target), "payload");
    EXPECT_FALSE(fs::exists(target.string() + ".part"));

    const CurlResult get = CurlGetString(base + "/cam/q?key=1&sign=a%2Fb");
    EXPECT_TRUE(get.success);
    EXPECT_EQ(get.text, "payload");

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].target, "/a%20b%23c.zip");
    EXPECT_EQ(requests[1].target, "/cam/q?key=1&sign=a%2Fb");
    for (const auto& r : requests) {
        EXPECT_EQ(r.Header("User-Agent"), kUserAgent);
        EXPECT_EQ(r.method, "GET");
    }
}

// An error page is no success: the status is the text, and a download leaves
// no file at the path (an older one is gone too) nor a part file.
TEST_F(CurlTransferTest, ErrorStatusFailsAndLeavesNoFile) {
    for (const int status : {404, 500, 403}) {
        server.SetDefaultReply(Body("<html>error page</html>", status));
        const fs::path target = root / "layer.zip";
        fetchtest::WriteBytes(target, "older copy");
        const CurlResult download = CurlDownloadFile(base + "/layer.zip", target.string());
        EXPECT_FALSE(download.success);
        EXPECT_EQ(download.text, "HTTP " + std::to_string(status));
        EXPECT_FALSE(fs::exists(target));
        EXPECT_FALSE(fs::exists(target.string() + ".part"));

        const CurlResult get = CurlGetString(base + "/cam/queryResult?key=1");
        EXPECT_FALSE(get.success);
        EXPECT_EQ(get.text, "HTTP " + std::to_string(status));
    }
}

// A connection closed before the whole body, or without any answer, fails
// with libcurl's text and leaves no partial file.
TEST_F(CurlTransferTest, DroppedConnectionLeavesNoPartialFile) {
    HttpReply drop;
    drop.behaviour = HttpReply::Behaviour::Drop;
    server.SetReply("/drop.zip", drop);
    const fs::path target = root / "drop.zip";
    const CurlResult result = CurlDownloadFile(base + "/drop.zip", target.string());
    EXPECT_FALSE(result.success);
    EXPECT_FALSE(result.text.empty());
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(target.string() + ".part"));
}

TEST_F(CurlTransferTest, DownloadIntoMissingFolderFailsWithEmptyText) {
    server.SetDefaultReply(Body("x"));
    const CurlResult result = CurlDownloadFile(base + "/x.zip", (root / "missing" / "x.zip").string());
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.text, "");
    EXPECT_TRUE(server.Requests().isEmpty());
}

// A server that accepts and never answers ends the GET by its time limit.
TEST_F(CurlTransferTest, SilentServerEndsTheGetWithLibcurlText) {
    HttpReply silence;
    silence.behaviour = HttpReply::Behaviour::Silence;
    server.SetDefaultReply(silence);
    // The program's 15 s, shortened so the test does not wait it out.
    const CurlLimits saved = GetCurlLimits();
    CurlLimits shorter = saved;
    shorter.getSeconds = 2;
    SetCurlLimits(shorter);
    const CurlResult result = CurlGetString(base + "/cam/queryResult?key=1&sign=2");
    SetCurlLimits(saved);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.text, curl_easy_strerror(CURLE_OPERATION_TIMEDOUT));
}

// The GET does not follow a redirect and takes none for its answer; the
// download follows one to the same scheme, host and port only: a redirect
// to another host ("localhost" names the same server by another name) or to
// a local file is refused, and the file itself is never fetched.
TEST_F(CurlTransferTest, RedirectsFollowedByDownloadOnlyToTheSameOrigin) {
    auto moved = [](const QByteArray& location) {
        HttpReply r = Body("<html>moved</html>", 302);
        r.reason = "Found";
        r.headers.append(qMakePair(QByteArray("Location"), location));
        return r;
    };
    server.SetReply("/moved.zip", moved("/real.zip"));
    server.SetReply("/real.zip", Body("real bytes"));
    const fs::path target = root / "moved.zip";
    EXPECT_TRUE(CurlDownloadFile(base + "/moved.zip", target.string()).success);
    EXPECT_EQ(fetchtest::ReadAll(target), "real bytes");

    const CurlResult get = CurlGetString(base + "/moved.zip");
    EXPECT_FALSE(get.success);
    EXPECT_EQ(get.text, "HTTP 302");
    EXPECT_EQ(fetchtest::RequestsUnder(server, "/real.zip"), 1);

    const QByteArray otherHost = QByteArray::fromStdString(base).replace("127.0.0.1", "localhost") + "/real.zip";
    fetchtest::WriteBytes(root / "secret.txt", "local secret");
    const QByteArray localFile = QByteArray("file://") + QByteArray::fromStdString((root / "secret.txt").string());
    server.SetReply("/elsewhere.zip", moved(otherHost));
    server.SetReply("/tofile.zip", moved(localFile));
    for (const char* path : {"/elsewhere.zip", "/tofile.zip"}) {
        SCOPED_TRACE(path);
        const fs::path copy = root / "copy.zip";
        fetchtest::WriteBytes(copy, "older copy");
        const CurlResult result = CurlDownloadFile(base + path, copy.string());
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.text, "redirect refused: 302");
        EXPECT_FALSE(fs::exists(copy));
        EXPECT_FALSE(fs::exists(copy.string() + ".part"));
    }
    EXPECT_EQ(fetchtest::RequestsUnder(server, "/real.zip"), 1);
    EXPECT_FALSE(CurlDownloadFile(localFile.toStdString(), (root / "copy.zip").string()).success);
    EXPECT_FALSE(fs::exists(root / "copy.zip"));
}

// Limits of the download: a peer sending a byte every 200 ms is never idle
// for the 3 s idle limit, and the 5 s total limit ends it long before its
// body (120 s) would; a file over the cap, announced (2 GiB, never sent) or
// chunked without an end, and a deflate body that decodes to far more than
// it weighs on the wire all fail by the cap, under the program's own time
// limits (60 s idle, 240 s in all). Each fails within 30 s, well before the
// time that would end it otherwise, and leaves no file.
TEST_F(CurlTransferTest, DownloadLimitsEndEachTransfer) {
    QByteArray zeros(8 << 20, '0');
    HttpReply bomb = Body(qCompress(zeros, 9).mid(4));  // the zlib stream, without Qt's length
    bomb.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("deflate")));
    HttpReply slow = Body(QByteArray(600, 'x'));
    slow.behaviour = HttpReply::Behaviour::Trickle;
    slow.pieceIntervalMs = 200;
    HttpReply announced = Body(QByteArray(100, 'x'));
    announced.announceLength = false;
    announced.headers.append(qMakePair(QByteArray("Content-Length"), QByteArray("2147483648")));
    announced.behaviour = HttpReply::Behaviour::Progress;
    HttpReply endless = Body(QByteArray(64 << 10, 'y'));
    endless.behaviour = HttpReply::Behaviour::EndlessChunks;
    endless.pieceIntervalMs = 1;
    server.SetReply("/bomb.zip", bomb);
    server.SetReply("/slow.zip", slow);
    server.SetReply("/announced.zip", announced);
    server.SetReply("/endless.zip", endless);

    const CurlLimits saved = GetCurlLimits();
    CurlLimits timed = saved;
    timed.lowSpeedSeconds = 3;
    timed.downloadSeconds = 5;
    CurlLimits capped = saved;
    capped.maxDownloadBytes = 1 << 20;
    capped.ratioFloorBytes = 1 << 20;
    CurlLimits roomy = capped;
    roomy.maxDownloadBytes = 64 << 20;
    struct Case {
        const char* path;
        CurlLimits limits;
        std::string text;
    };
    const Case cases[] = {
        {"/slow.zip", timed, curl_easy_strerror(CURLE_OPERATION_TIMEDOUT)},
        {"/announced.zip", capped, "download larger than 1048576 bytes"},
        {"/endless.zip", capped, "download larger than 1048576 bytes"},
        {"/bomb.zip", roomy, "download expands more than 200 times"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        SetCurlLimits(c.limits);
        const fs::path target = root / "limited.zip";
        const auto start = std::chrono::steady_clock::now();
        const CurlResult result = CurlDownloadFile(base + c.path, target.string());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.text, c.text);
        EXPECT_FALSE(fs::exists(target));
        EXPECT_FALSE(fs::exists(target.string() + ".part"));
    }
    SetCurlLimits(saved);
}

// Certificates are verified: a server whose certificate no trusted
// authority signed fails both transfers before any request is made.
TEST_F(CurlTransferTest, UntrustedHttpsServerFails) {
    const QString folder = QString::fromStdString((root / "ca").string());
    netkit::TestCa ca(folder);
    if (!ca.Ok()) GTEST_SKIP() << ca.Error().toStdString();
    netkit::HttpTestServer tls(netkit::TestCa::LoadCertificate(ca.ServerCertificatePath()),
                               netkit::TestCa::LoadKey(ca.ServerKeyPath()));
    ASSERT_TRUE(tls.Listening());
    tls.SetDefaultReply(Body("secret"));
    const std::string url = tls.BaseUrl().toStdString() + "/r.zip";
    ASSERT_EQ(url.rfind("https://127.0.0.1:", 0), 0u);
    const CurlResult get = CurlGetString(url);
    EXPECT_FALSE(get.success);
    EXPECT_FALSE(get.text.empty());
    const fs::path target = root / "r.zip";
    EXPECT_FALSE(CurlDownloadFile(url, target.string()).success);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(tls.Requests().isEmpty());
}

}  // namespace
