/*
 * Runs the multipart upload, the JSON posts and the retrying upload against a local test server
 * and checks return codes, output strings, recorded requests and log text. The fixture gives each
 * test a new folder that serves as program folder and holds the file to send, while a settings
 * guard puts the shared settings back. A test first scripts the server's replies, then uploads,
 * then reads what the server recorded. HTTPS depends on the CA file in the program folder, so that
 * test swaps the file between its calls and their order matters.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/net/zrHttpUploadManage.h"
#include "deskshell/net/tests/dispatch_test_support.h"
#include "deskshell/net/tests/http_test_support.h"

using netkit::HttpReply;
using netkit::HttpTestServer;

namespace {

// The uploaded file: binary bytes, line ends and a text like a delimiter.
const QByteArray kBoardBytes("PK\x03\x04 zipped board\r\n--boundary-like\r\n");

// Points the program folder (where "velmora.crt" lies) and the upload
// address at a test's values and puts them back afterwards.
class UploadSettingsGuard {
public:
    // Takes copies of both values, so later changes to the shared settings object cannot alter
    // what is restored.
    UploadSettingsGuard()
        : m_appDir(ServiceClientSettings::Instance().AppDir()), m_url(ServiceClientSettings::Instance().UploadUrl()) {}
    // Runs when the fixture is destroyed, which also happens after a failed ASSERT has left the
    // test body early. Without it the next test in this process would see a deleted folder as
    // program folder.
    ~UploadSettingsGuard() {
        ServiceClientSettings::Instance().SetAppDir(m_appDir);
        ServiceClientSettings::Instance().SetUploadUrl(m_url);
    }
    // A copy would restore the same values a second time, possibly after another test has set its
    // own.
    UploadSettingsGuard(const UploadSettingsGuard&) = delete;
    UploadSettingsGuard& operator=(const UploadSettingsGuard&) = delete;

private:
    std::string m_appDir;
    std::string m_url;
};

class UploadManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        LoopbackHttp::Get();
        ServiceClientSettings::Instance().SetAppDir(m_dir.path().toStdString());
        m_file = Write("board.zip", kBoardBytes);
    }
    // Returns the full path. The local QFile closes on return, which flushes the bytes before an
    // upload reads them. It uses EXPECT_TRUE because the ASSERT macros return without a value and
    // so need a void function.
    std::string Write(const QString& name, const QByteArray& bytes) const {
        QFile file(m_dir.path() + "/" + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName().toStdString();
    }
    // QFile::copy refuses to overwrite an existing file, so the old one is removed first. On the
    // first call there is nothing to remove and the false result is ignored.
    void InstallCaFile(const QString& source) const {
        QFile::remove(m_dir.path() + "/velmora.crt");
        ASSERT_TRUE(QFile::copy(source, m_dir.path() + "/velmora.crt"));
    }

    // Constructed before SetUp changes the program folder, so it saves the real value. As the
    // first member it is destroyed last, after the temporary folder is gone.
    UploadSettingsGuard m_settings;
    QTemporaryDir m_dir;
    std::string m_file;
};

// The strings start with recognisable text, so a test can tell an output that was left alone from
// one that was cleared.
struct Outputs {
    std::string pcburl = "old pcburl";
    std::string pushdata = "old pushdata";
    std::string result = "old result";
};

// Each call uses a new manager, so nothing kept in one object can pass from one upload to the
// next. The outputs live in the caller's struct and do carry over if the caller passes it again.
int Upload(const std::string& url, const std::string& file, Outputs& out, const std::string& type = "pcbfile") {
    zrHttpUploadManage manager;
    return manager.UploadMultipart("{\"req\":1}", file, url, out.pcburl, out.pushdata, out.result, type);
}

}  // namespace

// Pins how the JSON answer becomes a return value: code 0 gives 0, 5 gives 2 and 10 gives 3. Code
// 4 depends on the message: 1005 gives 4, 1011 gives 5 and neither gives 1. Anything else,
// including text that is not JSON, also gives 1.
TEST_F(UploadManagerTest, AnswerCodesBecomeResults) {
    struct Case {
        const char* answer;
        int expected;
        const char* result;
        const char* pcburl;
        const char* pushdata;
    };
    // The code is compared as whole text, so "00" and " 0" fail while the number 0 passes. With
    // both 1005 and 1011 in the message, 1005 wins. The result object is written anew, compact and
    // with sorted keys, so {"gerber": "1" , "bom":2} comes back as {"bom":2,"gerber":"1"}. The
    // address and push data are taken whenever present, even if the code is missing and the return
    // value is 1.
    const Case cases[] = {
        {R"({"code":"0","msg":"ok"})", 0, "old result", "old pcburl", "old pushdata"},
        {R"({"code":"5"})", 2, "old result", "old pcburl", "old pushdata"},
        {R"({"code":"10","data":{"result":{"gerber": "1" , "bom":2}}})", 3, R"({"bom":2,"gerber":"1"})", "old pcburl",
         "old pushdata"},
        {R"({"code":"4","msg":"error 1011"})", 5, "old result", "old pcburl", "old pushdata"},
        {R"({"code":"4","msg":"errors 1005 and 1011"})", 4, "old result", "old pcburl", "old pushdata"},
        {R"({"code":"4","msg":"error 1007"})", 1, "old result", "old pcburl", "old pushdata"},
        {R"({"code":"00"})", 1, "old result", "old pcburl", "old pushdata"},
        {R"({"code":" 0"})", 1, "old result", "old pcburl", "old pushdata"},
        {R"({"code":0})", 0, "old result", "old pcburl", "old pushdata"},
        {"not JSON {\"code\":\"0\",\"data\":{\"pcburl\":\"u\"}}", 1, "old result", "old pcburl", "old pushdata"},
        {R"({"msg":"no code","data":{"pcburl":"http://files/p.zip"}})", 1, "old result", "http://files/p.zip",
         "old pushdata"},
        {R"({"code":"0","data":{"pcburl":"http://files/b.zip","pushdata":"{\"id\":7}"}})", 0, "old result",
         "http://files/b.zip", "{\"id\":7}"},
        {R"({"code":"10","data":{"result":{"a":1},"pcburl":"http://files/c.zip"}})", 3, R"({"a":1})",
         "http://files/c.zip", "old pushdata"},
    };
    HttpTestServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        server.SetReply("/upload", AnswerWith(c.answer));
        // New for each case, otherwise an address stored by an earlier answer would hide that a
        // later one left it alone.
        Outputs out;
        EXPECT_EQ(Upload((server.BaseUrl() + "/upload").toStdString(), m_file, out), c.expected);
        EXPECT_EQ(out.result, c.result);
        EXPECT_EQ(out.pcburl, c.pcburl);
        EXPECT_EQ(out.pushdata, c.pushdata);
    }
}

TEST_F(UploadManagerTest, TheFormCarriesItsPartsInOrder) {
    HttpTestServer server;
    server.SetReply("/upload", AnswerWith(R"({"code":"0"})"));
    const std::string url = (server.BaseUrl() + "/upload").toStdString();
    Outputs out;
    // Two uploads that differ in the type argument alone. Both must succeed before the recorded
    // requests are compared by index.
    ASSERT_EQ(Upload(url, m_file, out, "pcbfile"), 0);
    ASSERT_EQ(Upload(url, m_file, out, ""), 0);
    ASSERT_EQ(server.Requests().size(), 2);

    const netkit::HttpRequest withType = server.Requests().at(0);
    EXPECT_EQ(withType.Header("User-Agent"), http_transport::kPostUserAgent);
    EXPECT_TRUE(withType.Header("Content-Type").startsWith("multipart/form-data; boundary="));
    ASSERT_EQ(withType.parts.size(), 3);
    EXPECT_EQ(withType.parts[0].name, "req_data");
    EXPECT_EQ(withType.parts[0].data, "{\"req\":1}");
    EXPECT_EQ(withType.parts[1].name, "type");
    EXPECT_EQ(withType.parts[1].data, "pcbfile");
    EXPECT_EQ(withType.parts[2].name, "file");
    // The form carries the path exactly as it was passed in, folders included, and not just the
    // last name.
    EXPECT_EQ(withType.parts[2].fileName, QByteArray::fromStdString(m_file));
    // The bytes hold a line end followed by two dashes, so this also shows that such content does
    // not end the part early.
    EXPECT_EQ(withType.parts[2].data, kBoardBytes);
    // One header per part means that no part announces a content type or transfer encoding of its
    // own.
    for (const netkit::HttpPart& part : withType.parts) EXPECT_EQ(part.headers.size(), 1);

    // An empty type: no type part at all.
    const netkit::HttpRequest withoutType = server.Requests().at(1);
    ASSERT_EQ(withoutType.parts.size(), 2);
    EXPECT_EQ(withoutType.parts[0].name, "req_data");
    EXPECT_EQ(withoutType.parts[1].name, "file");
}

// A file name goes into a quoted header value. A raw quote would end that value and a raw line
// break would begin a new header, so the quote must be escaped and the line breaks dropped.
TEST_F(UploadManagerTest, QuotesAndLineBreaksInTheFileNameKeepTheHeaderWellFormed) {
    HttpTestServer server;
    server.SetReply("/upload", AnswerWith(R"({"code":"0"})"));
    // The name holds a quote, a CR LF pair and a single LF, so both kinds of line break are
    // covered.
    const std::string odd = Write("we\"ird\r\nX-Injected: 1\nname.zip", "odd bytes");
    Outputs out;
    ASSERT_EQ(Upload((server.BaseUrl() + "/upload").toStdString(), odd, out), 0);
    ASSERT_EQ(server.Requests().size(), 1);
    const netkit::HttpRequest seen = server.Requests().at(0);
    ASSERT_EQ(seen.parts.size(), 3);
    const netkit::HttpPart file = seen.parts[2];
    // A second header here would mean that the text after the line break was read as a header of
    // its own.
    ASSERT_EQ(file.headers.size(), 1);
    const std::string folder = m_dir.path().toStdString();
    EXPECT_EQ(file.headers[0].second.toStdString(),
              "form-data; name=\"file\"; filename=\"" + folder + "/we\\\"irdX-Injected: 1name.zip\"");
    EXPECT_EQ(file.data, "odd bytes");
}

TEST_F(UploadManagerTest, TransportFailuresGiveOneAndTouchNothing) {
    HttpTestServer server;
    server.SetReply("/drop", Behaving(HttpReply::Behaviour::Drop));
    server.SetReply("/stall", Behaving(HttpReply::Behaviour::Progress));
    // The body alone would count as success with an address. The 500 status must win, so neither
    // the code nor the address "x" may be used.
    HttpReply failing = AnswerWith(R"({"code":"0","data":{"pcburl":"x"}})");
    failing.status = 500;
    failing.reason = "Internal Server Error";
    server.SetReply("/error", failing);
    const QString base = server.BaseUrl();
    IdleLimitGuard limit(500);
    // The last address has a port on which nothing listens, so that connection is refused, while
    // the other three reach the server.
    const std::string urls[] = {
        (base + "/drop").toStdString(),
        (base + "/error").toStdString(),
        (base + "/stall").toStdString(),
        QString("http://127.0.0.1:%1/upload").arg(UnusedLoopbackPort()).toStdString(),
    };
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        Outputs out;
        EXPECT_EQ(Upload(url, m_file, out), 1);
        EXPECT_EQ(out.pcburl, "old pcburl");
        EXPECT_EQ(out.result, "old result");
    }
    // A file that cannot be opened: nothing is sent.
    const int sent = server.Requests().size();
    Outputs out;
    EXPECT_EQ(Upload((base + "/ok").toStdString(), m_file + ".missing", out), 1);
    EXPECT_EQ(server.Requests().size(), sent);
}

TEST_F(UploadManagerTest, AnswersAreLoggedWithSecretsMasked) {
    HttpTestServer server;
    server.SetReply("/upload", AnswerWith(R"({"code":"0","token":"T0KEN","data":{"password":"pw"}})"));
    server.SetReply("/drop", Behaving(HttpReply::Behaviour::Drop));
    // Must exist before the uploads, because the test reads their log lines from it afterwards.
    ServiceLogRecorder log;
    Outputs out;
    ASSERT_EQ(Upload((server.BaseUrl() + "/upload").toStdString(), m_file, out), 0);
    EXPECT_EQ(Upload((server.BaseUrl() + "/drop").toStdString(), m_file, out), 1);
    const std::string text = log.Text();
    // The key stays readable and just its value becomes "***". The next two checks show that
    // neither secret is left anywhere in the text, including the password nested inside "data".
    EXPECT_NE(text.find("uploadfile recvdata {\"code\":\"0\",\"token\":\"***\""), std::string::npos) << text;
    EXPECT_EQ(text.find("T0KEN"), std::string::npos);
    EXPECT_EQ(text.find("\"pw\""), std::string::npos);
    EXPECT_NE(text.find("uploadfile web code 0"), std::string::npos);
    EXPECT_NE(text.find("uploadfile web code 2"), std::string::npos) << text;  // RemoteHostClosedError
}

// The JSON posts return the number of the QNetworkReply error, 0 for none, whereas the multipart
// upload turns every transport failure it meets here into 1.
TEST_F(UploadManagerTest, JsonPostsReportTheExchange) {
    HttpTestServer server;
    server.SetReply("/usage", AnswerWith(R"({"code":"0"})"));
    server.SetReply("/slow", Behaving(HttpReply::Behaviour::Silence));
    server.SetReply("/impedance", AnswerWith(R"({"code":"0","data":{"z":"50.1"}})", 500));
    const QString base = server.BaseUrl();
    zrHttpUploadManage manager;
    EXPECT_EQ(manager.PostJson("{\"optrecord\":null}", (base + "/usage").toStdString()), 0);
    // 4 is QNetworkReply::TimeoutError: the server accepts the request but never answers.
    EXPECT_EQ(manager.PostJson("{}", (base + "/slow").toStdString()), 4);
    std::string answer = "untouched";
    EXPECT_EQ(manager.PostJsonReply("{}", (base + "/slow").toStdString(), answer, 700), 4);
    // On a timeout the answer string keeps its old value, so a caller has to look at the return
    // value before using it.
    EXPECT_EQ(answer, "untouched");
    EXPECT_EQ(manager.PostJsonReply("{\"w\":1}", (base + "/impedance").toStdString(), answer, kAnsweredLimitMs), 0);
    EXPECT_EQ(answer, R"({"code":"0","data":{"z":"50.1"}})");
    // Guards the access to the first element below. That first request belongs to the "/usage"
    // post, as the calls run one after another.
    ASSERT_GE(server.Requests().size(), 1);
    const netkit::HttpRequest first = server.Requests().at(0);
    EXPECT_EQ(first.body, "{\"optrecord\":null}");
    EXPECT_EQ(first.Header("Content-Type"), "application/json");
    EXPECT_EQ(first.Header("User-Agent"), http_transport::kPostUserAgent);
}

// Goes through three states of the program folder in turn: no CA file, a foreign CA and the right
// CA. Each state builds on the recorded requests of the one before, so the steps cannot be
// reordered.
TEST_F(UploadManagerTest, HttpsUsesTheCaFileOfTheProgramFolder) {
    const LoopbackHttp& kit = LoopbackHttp::Get();
    if (!kit.Ok()) GTEST_SKIP() << kit.Ca().Error().toStdString();
    auto server = kit.TrustedServer();
    server->SetReply("/upload", AnswerWith(R"({"code":"0"})"));
    server->SetReply("/usage", AnswerWith(R"({"code":"0"})"));
    const std::string upload = (server->BaseUrl() + "/upload").toStdString();
    const std::string usage = (server->BaseUrl() + "/usage").toStdString();
    zrHttpUploadManage manager;
    std::string answer = "untouched";
    Outputs out;

    // No "velmora.crt": nothing is sent, although the system roots (of this
    // process) would trust the server.
    EXPECT_EQ(Upload(upload, m_file, out), 1);
    // The exact error number is left open here; what counts is a failure and, below, that no
    // request arrived.
    EXPECT_NE(manager.PostJson("{}", usage), 0);
    EXPECT_NE(manager.PostJsonReply("{}", usage, answer, 2000), 0);
    EXPECT_EQ(answer, "untouched");
    EXPECT_TRUE(server->Requests().isEmpty());

    // A CA file without the server's CA: the TLS handshake fails.
    InstallCaFile(kit.Ca().OtherCaCertificatePath());
    EXPECT_EQ(Upload(upload, m_file, out), 1);
    // The handshake comes before any HTTP bytes, which is why the server still has no request on
    // record.
    EXPECT_EQ(manager.PostJson("{}", usage), QNetworkReply::SslHandshakeFailedError);
    EXPECT_TRUE(server->Requests().isEmpty());

    // With the server's CA, over TLS, the scheme in any letter case.
    InstallCaFile(kit.Ca().CaCertificatePath());
    EXPECT_EQ(Upload(upload, m_file, out), 0);
    QString upper = QString::fromStdString(usage);
    // URL schemes ignore letter case. A check that compared the text with "https" exactly would
    // treat this address as plain HTTP.
    upper.replace("https", "HTTPS");
    EXPECT_EQ(manager.PostJsonReply("{}", upper.toStdString(), answer, kAnsweredLimitMs), 0);
    EXPECT_EQ(answer, R"({"code":"0"})");
    // Just the two calls made with the right CA are recorded, which confirms once more that the
    // earlier five never got through.
    ASSERT_EQ(server->Requests().size(), 2);
    EXPECT_TRUE(server->Requests().at(0).tls);

    // The CA file trusts its CA only, never a server for another host name.
    auto wrongHost = kit.Server(kit.Ca().WrongHostCertificatePath(), kit.Ca().WrongHostKeyPath());
    EXPECT_EQ(manager.PostJson("{}", (wrongHost->BaseUrl() + "/usage").toStdString()),
              QNetworkReply::SslHandshakeFailedError);
}

TEST_F(UploadManagerTest, RetryUploadsOnceMoreOnlyAfterATransportFailure) {
    HttpTestServer server;
    const std::string url = (server.BaseUrl() + "/upload").toStdString();
    std::string pcburl, pushdata, result;

    // Without an upload address the function returns 1 before it sends anything. The count of
    // requests therefore starts at zero for the table below.
    ServiceClientSettings::Instance().SetUploadUrl("");
    EXPECT_EQ(uploadFileWithRetry("{}", m_file, pcburl, pushdata, result, "pcbfile"), 1);
    EXPECT_TRUE(server.Requests().isEmpty());

    ServiceClientSettings::Instance().SetUploadUrl(url);
    struct Case {
        const char* name;
        QList<HttpReply> replies;
        int expected;
        int uploads;
    };
    // A server error is a transport failure to the upload (a dropped
    // connection would be sent again by Qt itself, which counts twice).
    HttpReply drop = AnswerWith("busy");
    drop.status = 503;
    drop.reason = "Service Unavailable";
    // The retry shifts each non-zero upload result up by one, since 1 already means a missing
    // address: code 5 gives 2 from the upload and 3 here. An upload result of 1 is tried once
    // more, so an unknown code such as 7 is sent twice as well. Results with a meaning of their
    // own return after one upload.
    const Case cases[] = {
        {"network failure, then code 0", {drop, AnswerWith(R"({"code":"0"})")}, 0, 2},
        {"two network failures", {drop, drop}, 2, 2},
        {"code 5 at once", {AnswerWith(R"({"code":"5"})")}, 3, 1},
        {"code 10 at once", {AnswerWith(R"({"code":"10","data":{"result":{"r":1}}})")}, 4, 1},
        {"1005", {AnswerWith(R"({"code":"4","msg":"1005"})")}, 5, 1},
        {"1011", {AnswerWith(R"({"code":"4","msg":"1011"})")}, 6, 1},
        {"unknown code twice", {AnswerWith(R"({"code":"7"})"), AnswerWith(R"({"code":"7"})")}, 2, 2},
    };
    // The server is shared by the cases and its list of requests keeps growing, so each case
    // counts from where the last one ended.
    int before = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case queues exactly as many replies as it expects uploads, so none is left over for
        // the next case.
        for (const HttpReply& reply : c.replies) server.QueueReply("/upload", reply);
        EXPECT_EQ(uploadFileWithRetry("{\"envelope\":1}", m_file, pcburl, pushdata, result, "pcbfile"), c.expected);
        const int after = server.Requests().size();
        EXPECT_EQ(after - before, c.uploads);
        before = after;
    }
    // The strings are shared by all the cases. This value was stored by the code 10 case, and the
    // three cases after it must not have changed it.
    EXPECT_EQ(result, R"({"r":1})");
    EXPECT_EQ(server.Requests().at(0).parts.at(0).data, "{\"envelope\":1}");
}
