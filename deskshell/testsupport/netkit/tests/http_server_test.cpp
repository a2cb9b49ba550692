/*
 * Runs the HTTP test server against real Qt requests over loopback. A test scripts replies by
 * path, sends requests through Fetch, which blocks until the reply has ended, and then compares
 * what the client got with what the server recorded. The cases cover plain replies, multipart
 * uploads, scripted faults, files served from a folder, and queued or slowly sent bodies. The
 * multipart parser is also called directly, without a server.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "deskshell/testsupport/netkit/HttpTestServer.h"
#include "deskshell/testsupport/netkit/tests/netkit_test_support.h"

using netkit::HttpReply;
using netkit::HttpTestServer;

namespace {

// The path is appended as it stands, so it must start with a slash and already be percent-encoded,
// as in "/files/result%201.zip".
QNetworkRequest RequestTo(const HttpTestServer& server, const QString& path) {
    return QNetworkRequest(QUrl(server.BaseUrl() + path));
}

// Makes a plain form field: a part with a name but no file name and no content type.
QHttpPart FieldPart(const QByteArray& name, const QByteArray& value) {
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"" + name + "\"");
    part.setBody(value);
    return part;
}

}  // namespace

TEST(HttpTestServer, AnswersTheScriptedReplyAndRecordsTheRequest) {
    HttpTestServer server;
    ASSERT_TRUE(server.Listening());
    EXPECT_TRUE(server.BaseUrl().startsWith("http://127.0.0.1:"));
    HttpReply reply;
    reply.status = 201;
    reply.reason = "Created";
    reply.headers = {{"X-Test", "yes"}};
    reply.body = "{\"code\":\"0\"}";
    // The reply is set for "/api" while the request asks for "/api?x=1", so the match has to
    // ignore the query.
    server.SetReply("/api", reply);

    QNetworkRequest request = RequestTo(server, "/api?x=1");
    request.setRawHeader("X-Client", "pellora");
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    const Fetched fetched = Fetch(request, "POST", "{\"a\":1}");
    EXPECT_EQ(fetched.error, QNetworkReply::NoError);
    EXPECT_EQ(fetched.status, 201);
    EXPECT_EQ(fetched.body, reply.body);

    // An ASSERT rather than an EXPECT, since at(0) below needs an element to exist.
    ASSERT_EQ(server.Requests().size(), 1);
    const netkit::HttpRequest seen = server.Requests().at(0);
    EXPECT_EQ(seen.method, "POST");
    // The target keeps the query as it was sent; Path() cuts it off.
    EXPECT_EQ(seen.target, "/api?x=1");
    EXPECT_EQ(seen.Path(), "/api");
    EXPECT_EQ(seen.version, "HTTP/1.1");
    // The header was sent as "X-Client"; asking for it in lower case shows that the lookup ignores
    // case.
    EXPECT_EQ(seen.Header("x-client"), "pellora");
    EXPECT_EQ(seen.body, "{\"a\":1}");
    EXPECT_FALSE(seen.tls);

    // Other paths get the default reply.
    const Fetched other = Fetch(RequestTo(server, "/other"));
    EXPECT_EQ(other.status, 200);
    EXPECT_EQ(other.body, "");
}

// Sends two plain fields and one file, then checks that the server hands them back in the order
// they were appended, each with its name and data.
TEST(HttpTestServer, MultipartBodiesAreSplitIntoParts) {
    HttpTestServer server;
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    multipart->append(FieldPart("req_data", "{\"version\":\"V1.5\"}"));
    multipart->append(FieldPart("type", "1"));
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"file\"; filename=\"board.zip\"");
    file.setHeader(QNetworkRequest::ContentTypeHeader, "application/zip");
    // Binary bytes, with line ends and a text that looks like a delimiter.
    const QByteArray bytes = QByteArray("PK\x03\x04\r\n--not-a-boundary\r\n\0\xFF", 24) + QByteArray(5000, 'z');
    file.setBody(bytes);
    multipart->append(file);
    // With a multipart given, Fetch posts that and leaves the empty body argument unused.
    const Fetched fetched = Fetch(RequestTo(server, "/upload"), "POST", QByteArray(), multipart);
    // Qt reads the multipart while it sends and does not take ownership of it, so it is deleted
    // only after Fetch has finished with the reply.
    delete multipart;
    EXPECT_EQ(fetched.error, QNetworkReply::NoError);

    ASSERT_EQ(server.Requests().size(), 1);
    const auto parts = server.Requests().at(0).parts;
    // The parts are indexed below, so a wrong count has to stop the test here.
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0].name, "req_data");
    EXPECT_EQ(parts[0].data, "{\"version\":\"V1.5\"}");
    EXPECT_TRUE(parts[0].fileName.isEmpty());
    EXPECT_EQ(parts[1].name, "type");
    EXPECT_EQ(parts[1].data, "1");
    EXPECT_EQ(parts[2].name, "file");
    EXPECT_EQ(parts[2].fileName, "board.zip");
    EXPECT_EQ(parts[2].contentType, "application/zip");
    EXPECT_EQ(parts[2].data, bytes);
}

// Feeds the parser a body written by hand: text before the first delimiter, a field, a file with a
// space in its name and no data, and a part without headers. The boundary comes from a quoted
// content type parameter, so the quotes must be stripped for "b0" to match.
TEST(HttpTestServer, MultipartParserCases) {
    const QByteArray body =
        "preamble\r\n--b0\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx\r\n"
        "--b0\r\nContent-Disposition: form-data; name=\"f\"; filename=\"n m.txt\"\r\n"
        "Content-Type: text/plain\r\n\r\n\r\n--b0\r\n\r\n--b0--\r\n";
    const auto parts = netkit::ParseMultipart(body, netkit::MultipartBoundary("multipart/form-data; boundary=\"b0\""));
    // Three parts mean that the preamble is not counted as one and that the closing "--b0--" opens
    // no further one.
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0].name, "a");
    EXPECT_EQ(parts[0].data, "x");
    EXPECT_EQ(parts[1].fileName, "n m.txt");
    // Only the line end belonging to the next delimiter follows the blank line after the headers,
    // so the data is empty and not "\r\n".
    EXPECT_EQ(parts[1].data, "");
    EXPECT_EQ(parts[2].name, "");  // no headers at all
    // An empty boundary and a body that breaks off before its closing delimiter both give no parts
    // rather than a partial list.
    EXPECT_TRUE(netkit::ParseMultipart(body, "").isEmpty());
    EXPECT_TRUE(netkit::ParseMultipart("--b0\r\nno end", "b0").isEmpty());
}

// Each fault has a path of its own, so one server can hold all four scripts at once and the
// requests do not disturb each other.
TEST(HttpTestServer, FaultsAsScripted) {
    HttpTestServer server;
    HttpReply drop;
    drop.behaviour = HttpReply::Behaviour::Drop;
    server.SetReply("/drop", drop);
    HttpReply silence;
    silence.behaviour = HttpReply::Behaviour::Silence;
    server.SetReply("/silence", silence);
    HttpReply progress;
    progress.behaviour = HttpReply::Behaviour::Progress;
    progress.body = QByteArray(4096, 'd');
    server.SetReply("/progress", progress);
    HttpReply late;
    // The delay is far below the 60 s time-out that Fetch sets, so this reply is late but still
    // arrives whole.
    late.delayMs = 200;
    late.status = 503;
    late.reason = "Busy";
    late.body = "later";
    server.SetReply("/late", late);

    const Fetched dropped = Fetch(RequestTo(server, "/drop"));
    EXPECT_EQ(dropped.error, QNetworkReply::RemoteHostClosedError);

    // A silent server sends nothing, however long the wait: a slower machine
    // only makes this pass more easily, so a short time-out does.
    QNetworkRequest quiet = RequestTo(server, "/silence");
    quiet.setTransferTimeout(300);
    const Fetched silent = Fetch(quiet);
    EXPECT_EQ(silent.error, QNetworkReply::OperationCanceledError);
    // No status line ever came, so the status attribute is unset and reads as 0.
    EXPECT_EQ(silent.status, 0);

    // The stall counts from the first byte, whenever it comes.
    const Fetched partial = Fetch(RequestTo(server, "/progress"), "GET", QByteArray(), nullptr, 500);
    EXPECT_EQ(partial.error, QNetworkReply::OperationCanceledError);
    // Status 200 with a single byte received shows that the headers and the start of the 4096-byte
    // body got through before the stall timer aborted the reply.
    EXPECT_EQ(partial.status, 200);
    EXPECT_EQ(partial.received, 1);

    const Fetched delayed = Fetch(RequestTo(server, "/late"));
    EXPECT_EQ(delayed.status, 503);
    EXPECT_EQ(delayed.body, "later");
    // Every request reached the server (Qt sends the dropped GET once more).
    QList<QByteArray> paths;
    for (const auto& request : server.Requests()) paths.append(request.Path());
    for (const char* path : {"/drop", "/silence", "/progress", "/late"}) EXPECT_TRUE(paths.contains(path)) << path;
}

TEST(HttpTestServer, ServesTheFilesOfAFolder) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath("result 1.zip"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The explicit length keeps the NUL in the middle; without it the content would end after
    // "zip".
    file.write(QByteArray("zip\0bytes", 9));
    file.close();
    // A directory inside the served folder, for the case that expects 404 because only files are
    // served.
    QDir(folder.path()).mkdir("sub");
    HttpTestServer server;
    server.ServeFolder("/files", folder.path());

    const struct {
        const char* path;
        int status;
        QByteArray body;
    } cases[] = {
        {"/files/result%201.zip", 200, QByteArray("zip\0bytes", 9)},
        {"/files/missing.zip", 404, ""},
        {"/files/sub", 404, ""},
        {"/files/..%2F..%2Fetc%2Fpasswd", 404, ""},
        {"/files/", 404, ""},
        {"/elsewhere/result%201.zip", 200, ""},  // the default reply
    };
    // The cases cover an encoded space, a missing file, a directory, encoded ".." steps out of the
    // folder, the bare prefix and a path outside the prefix. The last one is answered 200 with an
    // empty body because no folder or reply is set for it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Fetched fetched = Fetch(RequestTo(server, c.path));
        EXPECT_EQ(fetched.status, c.status);
        EXPECT_EQ(fetched.body, c.body);
    }
}

// The queued 503 is used once and wins over the reply set for the same path, even though that one
// is set later; the second request then gets the trickled body.
TEST(HttpTestServer, QueuedRepliesComeFirstAndTrickledBodiesArriveWhole) {
    HttpTestServer server;
    HttpReply queued;
    queued.status = 503;
    queued.reason = "Service Unavailable";
    server.QueueReply("/q", queued);
    HttpReply trickle;
    trickle.behaviour = HttpReply::Behaviour::Trickle;
    trickle.body = QByteArray(30, 'x');
    // 30 bytes do not divide by 7: four full pieces leave a last one of 2 bytes, so a lost
    // remainder would show in the body comparison.
    trickle.pieceBytes = 7;
    trickle.pieceIntervalMs = 20;
    server.SetReply("/q", trickle);
    EXPECT_EQ(Fetch(RequestTo(server, "/q")).status, 503);
    const Fetched whole = Fetch(RequestTo(server, "/q"));
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, trickle.body);
    // Without a length the body ends with the connection.
    trickle.announceLength = false;
    server.SetReply("/q", trickle);
    const Fetched unannounced = Fetch(RequestTo(server, "/q"));
    EXPECT_EQ(unannounced.body, trickle.body);
}
