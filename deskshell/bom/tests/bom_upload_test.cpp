// The analysis window reports fully checked BOMs to the loopback service:
// the file upload ("/upload") and the signed record ("/bominfo") once per
// file content, the retry, overlapping checks, the user number and a window
// that goes while its upload runs.
#include <atomic>

#include <QJsonDocument>
#include <QJsonObject>

#include "deskshell/bom/tests/bom_check_fixture.h"
#include "deskshell/bom/tests/bom_sign_support.h"
#include "deskshell/net/ServiceState.h"
#include "deskshell/net/tests/facade_test_support.h"
#include "deskshell/net/tests/http_test_support.h"
#include "deskshell/net/tests/result_test_support.h"
#include "deskshell/testsupport/ReleaseGate.h"

namespace {

const std::string kTestKey = "T3stK3yT3stK3y16";
const QByteArray kStoredAddress = "https://files.example.test/bom/42.xlsx";

QJsonObject ObjectOf(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

}  // namespace

class BomUploadTest : public FacadeFixture {
protected:
    void SetUp() override
    {
        FacadeFixture::SetUp();
        savedKey = ServiceState::Instance().ServiceKey();
        ServiceState::Instance().SetServiceKey(kTestKey);
        bridge.appDir = dir();
        bridge.dataDir = dir();
        window = std::make_unique<zrBomFileAnalysis>();
        window->winMsg = &bridge;
        window->usageRecorder = [](const ZrOperationInfo&) {};
        // The record is posted with a limit that a loaded machine meets: at
        // the window's own 2 s a slow answer of the loopback server counts
        // as none, and the record is posted a second time.
        window->uploadServices.post = [](const QString& body, const QString& url, QString& reply) {
            return ZrNetConnect::HttpPost(body, url, reply, kAnsweredLimitMs);
        };
        m_http.SetReply("/upload", AnswerWith(R"({"code":"0","data":{"pcburl":")" + kStoredAddress + "\"}}"));
        m_http.SetReply("/bominfo", AnswerWith(R"({"status":"0","msg":"ok"})"));
        ASSERT_EQ(LogInUser(UserData("42")), 0);
        bomFile = dir() + "/board.csv";
        WriteFileBytes(bomFile, "Designator,Quantity,Value\nR1 R2,2,10k\nC1,1,100nF\n");
    }
    void TearDown() override
    {
        window.reset();
        ServiceState::Instance().SetServiceKey(savedKey);
        FacadeFixture::TearDown();
    }

    static Json::Value UserData(const char* userId)
    {
        Json::Value data(Json::objectValue);
        data["usernum"] = userId;
        return data;
    }
    QString dir() const { return m_dir.path(); }
    // What the full check hands on, and the wait for the workers.
    void report(int components, int errors)
    {
        window->uploadStarter(bomFile, components, errors);
        waitForUploads();
    }
    void waitForUploads()
    {
        // The workers' network calls may need this thread's events.
        ASSERT_TRUE(WaitUntil([&] { return !window->uploadsRunning(); }));
    }
    // Checks the envelope's signature with the test key and returns its body.
    static QJsonObject SignedBody(const netkit::HttpRequest& post)
    {
        EXPECT_EQ(post.Header("Content-Type"), "application/json");
        const QJsonObject envelope = ObjectOf(post.body);
        EXPECT_EQ(envelope.keys(), (QStringList{"body", "sign", "timestamp", "version"}));
        const QString text = "body=" + envelope.value("body").toString() + "&timestamp=" +
                             envelope.value("timestamp").toString() + "&version=V1.1&Key=" +
                             QString::fromStdString(kTestKey);
        EXPECT_EQ(envelope.value("sign").toString(), IndependentMd5(text));
        return ObjectOf(QByteArray::fromBase64(envelope.value("body").toString().toLatin1()));
    }

    std::string savedKey;
    ZrWinMsg bridge;
    std::unique_ptr<zrBomFileAnalysis> window;
    QString bomFile;
};

TEST_F(BomUploadTest, FullCheckReportsAFileContentOnce)
{
    WriteFileBytes(dir() + "/sys.json", BomCheckParts::RulesWith({{"Dosage_check", 1}}));
    window->loadFile(bomFile);
    ASSERT_EQ(window->ui()->tableWidgetExcelDisplay->rowCount(), 3);  // the heading row too
    window->checkAllBom();
    waitForUploads();
    int components = 0;
    int errors = 0;
    for (STUFILEDATA* record : window->displayedRecords()) {
        components += record->result.designatorCount;
        errors += record->result.flags > 1 ? 1 : 0;
    }
    window->checkAllBom();
    waitForUploads();

    const QList<netkit::HttpRequest> uploads = Posts("/upload");
    ASSERT_EQ(uploads.size(), 1);
    ASSERT_GE(uploads[0].parts.size(), 3);
    EXPECT_EQ(uploads[0].parts.at(1).data, "xls");
    EXPECT_EQ(uploads[0].parts.at(2).data, ReadFileBytes(bomFile));
    const QList<netkit::HttpRequest> posts = Posts("/bominfo");
    ASSERT_EQ(posts.size(), 1);
    const QString md5 = ZrNetConnect::GetFileMd5(bomFile);
    const QJsonObject body = SignedBody(posts[0]);
    EXPECT_EQ(body.value("usernum").toVariant(), QVariant(42));
    EXPECT_GE(components, 3);
    EXPECT_EQ(body.value("componentcount").toInt(), components);
    EXPECT_EQ(body.value("errorcount").toInt(), errors);
    EXPECT_EQ(body.value("md5").toString(), md5);
    EXPECT_EQ(body.value("originalbom").toString(), QString::fromUtf8(kStoredAddress));
    EXPECT_TRUE(window->isUploaded(md5));
}

TEST_F(BomUploadTest, EditedFileIsReportedAgain)
{
    report(3, 0);
    WriteFileBytes(bomFile, "Designator,Quantity,Value\nR1 R2,2,10k\nC1 C2,1,100nF\n");
    report(4, 1);
    report(4, 1);
    ASSERT_EQ(Posts("/upload").size(), 2);
    const QList<netkit::HttpRequest> posts = Posts("/bominfo");
    ASSERT_EQ(posts.size(), 2);
    EXPECT_EQ(SignedBody(posts[1]).value("md5").toString(), ZrNetConnect::GetFileMd5(bomFile));
    EXPECT_EQ(SignedBody(posts[1]).value("errorcount").toInt(), 1);
}

TEST_F(BomUploadTest, NumberStatusIsARefusalRetriedOnceAndLeavesTheFileUnmarked)
{
    m_http.SetReply("/bominfo", AnswerWith(R"({"status":0})"));
    report(3, 0);
    EXPECT_EQ(Posts("/upload").size(), 1);
    const QList<netkit::HttpRequest> posts = Posts("/bominfo");
    ASSERT_EQ(posts.size(), 2);
    EXPECT_EQ(posts[0].body, posts[1].body);  // the same request sent again
    EXPECT_FALSE(window->isUploaded(ZrNetConnect::GetFileMd5(bomFile)));
    // The next check tries again, the file upload included; an accepted
    // second post marks the file.
    m_http.SetReply("/bominfo", AnswerWith(R"({"status":"0"})"));
    m_http.QueueReply("/bominfo", AnswerWith(R"({"status":"3","msg":"busy"})"));
    report(3, 0);
    EXPECT_EQ(Posts("/upload").size(), 2);
    EXPECT_EQ(Posts("/bominfo").size(), 4);
    EXPECT_TRUE(window->isUploaded(ZrNetConnect::GetFileMd5(bomFile)));
}

TEST_F(BomUploadTest, OverlappingChecksUploadOnce)
{
    // The first check's upload waits, before it goes to the file server,
    // until the second check has taken the content's MD5: the second starts
    // while the first upload runs, however slowly the machine runs.
    ReleaseGate held;
    std::atomic<int> looked{0};
    const BomUploadServices network = window->uploadServices;
    window->uploadServices.fileMd5 = [&looked, network](const QString& path) {
        const QString md5 = network.fileMd5(path);
        ++looked;
        return md5;
    };
    window->uploadServices.uploadFile = [&held, network](const QString& path, QString& address) {
        held.Pass();
        return network.uploadFile(path, address);
    };
    window->uploadStarter(bomFile, 3, 0);
    ASSERT_TRUE(WaitUntil([&] { return held.Arrived() == 1; }));
    window->uploadStarter(bomFile, 3, 0);
    ASSERT_TRUE(WaitUntil([&] { return looked.load() == 2; }));
    held.Open();
    waitForUploads();
    window->uploadServices = network;
    EXPECT_EQ(held.Arrived(), 1);
    EXPECT_EQ(Posts("/upload").size(), 1);
    EXPECT_EQ(Posts("/bominfo").size(), 1);
}

TEST_F(BomUploadTest, UserIdThatIsNoDecimalNumberSendsNothing)
{
    for (const char* id : {"U-77", "", "12a"}) {
        SCOPED_TRACE(id);
        ASSERT_EQ(LogInUser(UserData(id)), 0);
        report(3, 0);
        EXPECT_TRUE(Posts("/upload").isEmpty());
        EXPECT_TRUE(Posts("/bominfo").isEmpty());
    }
    window->markUploaded(QString());
    EXPECT_FALSE(window->isUploaded(QString()));
}

TEST_F(BomUploadTest, WindowThatGoesWaitsForItsUpload)
{
    // The file server answers 800 ms after the upload came: the window goes
    // while it runs (were the machine too slow for that, the upload would
    // have ended before and the test pass without proving the wait).
    m_http.SetReply("/upload", AnswerWith(R"({"code":"0","data":{"pcburl":")" + kStoredAddress + "\"}}", 800));
    window->uploadStarter(bomFile, 5, 2);
    ASSERT_TRUE(WaitUntil([&] { return Posts("/upload").size() == 1; }));
    window.reset();
    // The worker finished with its own copies after the window went.
    const QList<netkit::HttpRequest> posts = Posts("/bominfo");
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(SignedBody(posts[0]).value("componentcount").toInt(), 5);
}
