/*
 * Takes design files through the whole conversion against local HTTP and dispatch servers: the
 * archive is uploaded, the prepared request is forwarded, the result is polled, and the result
 * archives are fetched and unpacked. Server answers have to be set before the client call that
 * needs them. UpdateFile returns a code at once, while results arrive later from the worker
 * threads in m_collector, so tests wait for them. The MD5 of the design file ties upload, poll and
 * result together. Other tests cover the failure codes, the token check of the slot, and plain
 * uploads and downloads.
 */
#include <gtest/gtest.h>

#include "deskshell/net/ServiceEnvelope.h"
#include "deskshell/net/tests/service_test_support.h"

namespace {

// The result files the service serves for one kind, made into an archive
// with the service key as zip password.
struct ServedKind {
    // The folder with the unpacked files, kept to compare with what the client unpacks.
    QString source;
    QString archive;
};

// Sources and archives go into separate folders under the root, so the folder that is served holds
// nothing but archives. The service key is read here, so it must already be the one the client
// will unpack with.
ServedKind ServeKind(const QString& root, const QString& kind) {
    ServedKind served{root + "/made/" + kind, root + "/served/" + kind + ".zip"};
    // The kind's name is part of the content, so files of different kinds have different digests
    // and a mix-up would show. The second file sits in a subfolder to check that the folder
    // structure survives.
    WriteFileBytes(served.source + "/" + kind + ".dat", QByteArray(3000, '\x7f') + kind.toUtf8());
    WriteFileBytes(served.source + "/sub/" + kind + "-2.txt", "second file of " + kind.toUtf8() + "\r\n");
    // The archive's folder has to exist before the archive is written into it.
    QDir().mkpath(root + "/served");
    ZipWithPassword(served.source, served.archive, QString::fromStdString(ServiceState::Instance().ServiceKey()));
    return served;
}

class ConversionTest : public ServiceFixture {};

}  // namespace

TEST_F(ConversionTest, DesignFileComesBackAsThreeLocalFolders) {
    if (!QFile::exists("/usr/bin/zip")) GTEST_SKIP() << "zip is not installed";
    const QString design = WriteDesign("board.pcb", QByteArray(5000, '\x01'));
    const std::string md5 = FileMd5(design).toStdString();
    const QString kinds[] = {"gerber", "bom", "coord"};
    QMap<QString, ServedKind> served;
    // The archives must be made before the poll answer names them, since the download can start as
    // soon as the poll has returned.
    for (const QString& kind : kinds) served.insert(kind, ServeKind(m_dir.path(), kind));
    m_http.ServeFolder("/results", m_dir.path() + "/served");
    AcceptUploads("{\"job\":\"conv-1\"}");
    ResultMessage message;
    // The slot takes a result only if its token is the current one; with another token the message
    // would come back as rejected and nothing would be downloaded.
    message.token = "TOKEN-A";
    message.md5 = md5;
    // The value "0" marks a result as ready, and each ready result comes with an address to fetch
    // it from.
    message.gerberresult = message.bomresult = message.coordresult = "0";
    message.gerberurl = (m_http.BaseUrl() + "/results/gerber.zip").toStdString();
    message.bomurl = (m_http.BaseUrl() + "/results/bom.zip").toStdString();
    message.coordurl = (m_http.BaseUrl() + "/results/coord.zip").toStdString();
    m_dispatch.SetAnswer("GetTransResultRequest", message.ToJson());

    QString md5Out;
    QString tool;
    ASSERT_EQ(UpdateFile(design, md5Out, tool), 0);
    EXPECT_EQ(md5Out.toStdString(), md5);
    EXPECT_EQ(tool, "AD");

    // The upload: the signed request, the type and the archive of the file.
    ASSERT_GE(m_http.Requests().size(), 1);
    // The downloads go to the same server and may already have begun, so there can be more than
    // one request; the upload is the first.
    const netkit::HttpRequest upload = m_http.Requests().at(0);
    ASSERT_EQ(upload.parts.size(), 3);
    EXPECT_EQ(upload.parts.at(0).name, "req_data");
    ServiceEnvelope request;
    ASSERT_EQ(request.FromJson(upload.parts.at(0).data.toStdString()), 0);
    EXPECT_FALSE(request.sign.empty());
    EXPECT_EQ(request.body.token, "TOKEN-A");
    EXPECT_EQ(request.body.userid, "alice");
    EXPECT_EQ(request.body.transtype, "7");
    EXPECT_EQ(request.body.transTool, "AD");
    EXPECT_EQ(request.body.md5, md5);
    EXPECT_EQ(request.body.pushflag, "1");
    EXPECT_EQ(upload.parts.at(1).name, "type");
    EXPECT_EQ(upload.parts.at(1).data, "pcbfile");
    // The archive is named after the design file without its extension, followed by the MD5 of its
    // content, so a changed file gets a new archive.
    const QString archive = Cache() + "/tmpUpdateDir/board_" + QString::fromStdString(md5) + ".zip";
    EXPECT_TRUE(upload.parts.at(2).fileName.endsWith(("board_" + md5 + ".zip").c_str()));
    // The bytes received must be those of the archive on disk, compared by digest.
    EXPECT_EQ(FileMd5(archive), QCryptographicHash::hash(upload.parts.at(2).data, QCryptographicHash::Md5).toHex());

    // The prepared request went on as it was, then the poll.
    ASSERT_TRUE(WaitUntil([&] { return m_collector.results.size() == 1; }));
    ASSERT_EQ(CallsOf("PcbTransRequest").size(), 1u);
    EXPECT_EQ(CallsOf("PcbTransRequest").at(0).argument, "{\"job\":\"conv-1\"}");
    // The first poll already brings the finished result, so there must be no second one.
    ASSERT_EQ(CallsOf("GetTransResultRequest").size(), 1u);
    ServiceEnvelope poll;
    poll.FromJson(CallsOf("GetTransResultRequest").at(0).argument);
    EXPECT_EQ(poll.body.md5, md5);
    EXPECT_EQ(poll.body.token, "TOKEN-A");

    const ResultData result = m_collector.results.at(0);
    EXPECT_EQ(result.md5.toStdString(), md5);
    EXPECT_EQ(result.code, 0);
    // The three kinds share one parent folder, which is named "gerber" for the other two as well.
    const QString down = Cache() + "/tmpDownDir/gerber/";
    EXPECT_EQ(result.gerberurl, down + "gerber");
    EXPECT_EQ(result.bomurl, down + "bom");
    EXPECT_EQ(result.coordurl, down + "coord");
    for (const QString& kind : kinds) {
        SCOPED_TRACE(kind.toStdString());
        const QMap<QString, QByteArray> expected = TreeDigests(served[kind].source);
        // Each source has two files. Without this check two empty trees would also compare equal.
        EXPECT_EQ(expected.size(), 2);
        EXPECT_EQ(TreeDigests(down + kind), expected);
    }
}

// These failures are found before anything is sent. They differ in what they leave in the output
// arguments, so a caller must look at the code before using them.
TEST_F(ConversionTest, LocalFailuresOfUpdateFile) {
    ServiceLogRecorder log;
    QString md5 = "old md5";
    QString tool = "old tool";
    // An empty path is turned down with 1 before either output is touched.
    EXPECT_EQ(UpdateFile(QString(), md5, tool), 1);
    EXPECT_EQ(md5, "old md5");
    EXPECT_EQ(tool, "old tool");

    WriteFileBytes(Path("notes.txt"), "just text");
    // A file that no design tool is recognised for gives 2, and the old tool name is cleared so
    // that it can't be taken for an answer.
    EXPECT_EQ(UpdateFile(Path("notes.txt"), md5, tool), 2);
    EXPECT_EQ(tool, "");
    EXPECT_NE(log.Text().find("updatefile code 2"), std::string::npos);

    // Without an upload address: the archive is made, nothing is sent.
    ServiceClientSettings::Instance().SetUploadUrl(std::string());
    const QString design = WriteDesign("nourl.pcb");
    // Code 5 comes late: the MD5 is already filled in and the archive is on disk.
    EXPECT_EQ(UpdateFile(design, md5, tool), 5);
    EXPECT_EQ(md5, FileMd5(design));
    EXPECT_TRUE(QFile::exists(Cache() + "/tmpUpdateDir/nourl_" + md5 + ".zip"));
    EXPECT_TRUE(m_http.Requests().isEmpty());
}

// The spelling returned is the fixed one of the table, whatever was passed in: "ALLEGRO" gives
// "Allegro". A name that is not known gives an empty text, and so does an empty name.
TEST_F(ConversionTest, ToolNamesAreComparedWithoutLetterCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"ad", "AD"},          {"AD", "AD"},      {"pads", "PADS"}, {"protel", "Protel"},
        {"ALLEGRO", "Allegro"}, {"PCAD", ""},      {"Eagle", ""},    {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ConversionTool(c.first), c.second) << c.first;
}

TEST_F(ConversionTest, SameFileTwiceReusesTheArchiveAndQueuesASecondKey) {
    ServiceLogRecorder log;
    AcceptUploads();
    // Not due for an hour: the commands stay queued.
    ServiceClientSettings::Instance().SetTransTime("AD", 3600);
    const QString design = WriteDesign("twice.PcbDoc");
    QString md5;
    QString tool;
    ASSERT_EQ(UpdateFile(design, md5, tool), 0);
    const QString archive = Cache() + "/tmpUpdateDir/twice_" + md5 + ".zip";
    ASSERT_TRUE(QFile::exists(archive));
    // The archive is overwritten with a text that can be recognised. If the second call packed the
    // file again, this text would be gone from the upload.
    WriteFileBytes(archive, "archive kept from the first upload");
    ASSERT_EQ(UpdateFile(design, md5, tool), 0);
    ASSERT_EQ(m_http.Requests().size(), 2);
    EXPECT_EQ(m_http.Requests().at(1).parts.at(2).data, "archive kept from the first upload");
    // The line break belongs to the search: without it the first text would also be found in the
    // line for the key ending in "_1".
    EXPECT_NE(log.Text().find("pushdata : " + md5.toStdString() + "\n"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("pushdata : " + md5.toStdString() + "_1\n"), std::string::npos);
    // Both keys have to be removed one by one, or a command would stay queued beyond this test. As
    // neither was due yet, no poll was ever sent.
    Client()->ClearGetResultCmd(md5);
    Client()->ClearGetResultCmd(md5 + "_1");
    EXPECT_TRUE(CallsOf("GetTransResultRequest").empty());
}

TEST_F(ConversionTest, UploadAnswersBecomeResults) {
    const QString design = WriteDesign("answers.pcb");
    const std::string md5 = FileMd5(design).toStdString();
    // A complete result placed inside the upload answer, so that neither forwarding nor polling is
    // needed.
    ResultMessage immediate;
    immediate.token = "TOKEN-A";
    immediate.md5 = md5;
    immediate.code = "10";
    immediate.gerberresult = "2";
    // The first answer is the upload server's, forwardCode is the dispatch server's reply to the
    // forwarded request, and expected is what UpdateFile returns.
    struct Case {
        const char* name;
        std::string answer;
        std::string forwardCode;
        int expected;
    };
    // Code 4 alone does not decide: the number in its message does, so 1005 gives 8 and 1011 gives
    // 9. Code 5 gives 6 and code 3, which has no case of its own, gives 5. Forwarding matters only
    // after code "0". The last case is the only one that delivers a result, which is why waiting
    // for exactly one is enough after the loop.
    const Case cases[] = {
        {"code 5", R"({"code":"5"})", "0", 6},
        {"invalid token", R"({"code":"4","msg":"error 1005"})", "0", 8},
        {"code 4 with 1011", R"({"code":"4","msg":"error 1011"})", "0", 9},
        {"other code", R"({"code":"3"})", "0", 5},
        {"forward refused", R"({"code":"0","data":{"pushdata":"{\"job\":2}"}})", "7", 7},
        {"immediate result", "{\"code\":\"10\",\"data\":{\"result\":" + immediate.ToJson() + "}}", "0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so the code and the absence of queued commands are checked on
        // this case's text alone.
        ServiceLogRecorder log;
        m_http.SetReply("/upload", AnswerWith(QByteArray::fromStdString(c.answer)));
        Json::Value forwarded(Json::objectValue);
        forwarded["code"] = c.forwardCode;
        m_dispatch.SetAnswer("PcbTransRequest", ServiceReply(forwarded));
        QString md5Out;
        QString tool;
        EXPECT_EQ(UpdateFile(design, md5Out, tool), c.expected);
        EXPECT_NE(log.Text().find("updatefile code " + std::to_string(c.expected)), std::string::npos);
        EXPECT_EQ(log.Text().find("pushdata : "), std::string::npos);
    }
    // The immediate result reached the slot at once and came back without a
    // download: its Gerber code is not 0.
    ASSERT_TRUE(WaitUntil([&] { return m_collector.results.size() == 1; }));
    EXPECT_EQ(m_collector.results.at(0).md5.toStdString(), md5);
    EXPECT_EQ(m_collector.results.at(0).code, 10);
    EXPECT_EQ(m_collector.results.at(0).gerberresult, 2);
    EXPECT_TRUE(CallsOf("GetTransResultRequest").empty());
}

TEST_F(ConversionTest, SlotChecksTheTokenAndReadsTheResultCodes) {
    // The slot is private, so it is called by name through the meta object. The direct connection
    // runs it in this thread before invokeMethod returns, so the pointer to the local reply stays
    // valid and the reply is filled in.
    const auto deliver = [](const std::string& answer) {
        QString reply = "untouched";
        QMetaObject::invokeMethod(Client(), "processHttpData", Qt::DirectConnection,
                                  Q_ARG(QString, QString::fromStdString(answer)), Q_ARG(QString*, &reply));
        return reply;
    };
    // The message claims a ready result and gives an address, so that the checks below can show
    // that a foreign token overrides both.
    ResultMessage foreign;
    foreign.token = "TOKEN-OLD";
    foreign.md5 = "m-foreign";
    foreign.gerberresult = "0";
    foreign.gerberurl = "http://127.0.0.1:1/never.zip";
    EXPECT_EQ(deliver(foreign.ToJson()), "1");
    // Unreadable: no md5, so nothing reaches the view.
    EXPECT_EQ(deliver("not an envelope"), "1");

    ResultMessage accepted;
    accepted.token = "TOKEN-A";
    accepted.md5 = "m-accepted";
    accepted.gerberresult = "0";
    EXPECT_EQ(deliver(accepted.ToJson()), "0");

    // Three messages were delivered but two results are expected, as the unreadable one yields
    // none.
    ASSERT_TRUE(WaitUntil([&] { return m_collector.results.size() == 2; }));
    // The download thread may take the rejected message before the accepted
    // one is queued: the two are told apart by their md5, not their order.
    const int acceptedAt = m_collector.results.at(0).md5 == "m-accepted" ? 0 : 1;
    // With two results the positions are 0 and 1, so 1 minus the accepted one's position gives the
    // other.
    const ResultData rejected = m_collector.results.at(1 - acceptedAt);
    EXPECT_EQ(rejected.md5, "m-foreign");
    // A rejected message still reaches the view, so that it can stop waiting for this MD5, but
    // with code 1, its result reset to -1 and its address removed.
    EXPECT_EQ(rejected.code, 1);
    EXPECT_EQ(rejected.gerberresult, -1);
    EXPECT_EQ(rejected.gerberurl, "");
    const ResultData taken = m_collector.results.at(acceptedAt);
    EXPECT_EQ(taken.md5, "m-accepted");
    EXPECT_EQ(taken.code, 0);
    EXPECT_EQ(taken.gerberresult, 0);
    // The message said nothing about this kind, and a result that is not given reads as -1, which
    // keeps it apart from 0 for ready.
    EXPECT_EQ(taken.bomresult, -1);
    EXPECT_EQ(taken.gerberurl, "");
    EXPECT_TRUE(m_http.Requests().isEmpty());
}

TEST_F(ConversionTest, FileUploadsReturnTheStoredAddress) {
    QString url = "old";
    QString untouched = "kept";
    // A missing file gives 1, and the old address is cleared. The third argument is left alone on
    // failure and on success.
    EXPECT_EQ(Client()->uploadFileServer(Path("missing.xlsx"), url, untouched, "bomfile"), 1);
    EXPECT_EQ(url, "");
    WriteFileBytes(Path("bom.xlsx"), "sheet bytes");
    m_http.SetReply("/upload", AnswerWith(R"({"code":"0","data":{"pcburl":"http://files.example/bom.xlsx"}})"));
    EXPECT_EQ(Client()->uploadFileServer(Path("bom.xlsx"), url, untouched, "bomfile"), 0);
    EXPECT_EQ(url, "http://files.example/bom.xlsx");
    EXPECT_EQ(untouched, "kept");
    const netkit::HttpRequest request = m_http.Requests().last();
    EXPECT_EQ(request.parts.at(1).data, "bomfile");
    // Unlike a design file, this file is sent as it is and not packed into an archive.
    EXPECT_EQ(request.parts.at(2).data, "sheet bytes");
    EXPECT_EQ(BodyOf(QString::fromUtf8(request.parts.at(0).data)).updatetype, "1");
    m_http.SetReply("/upload", AnswerWith(R"({"code":"0"})"));
    // The server reports success but names no address; since the caller needs one, this counts as
    // a failure with its own code.
    EXPECT_EQ(Client()->uploadFileServer(Path("bom.xlsx"), url, untouched, "bomfile"), 2);
}

TEST_F(ConversionTest, FileDownReportsTheSavedPathOnTheClientsThread) {
    m_http.SetReply("/db/package.db", AnswerWith("database bytes"));
    netkit::HttpReply missing;
    missing.status = 404;
    missing.reason = "Not Found";
    m_http.SetReply("/db/missing.db", missing);
    QStringList reports;
    // The lambda is connected without a receiver object, so it runs in the thread that emits the
    // signal. The thread check therefore proves that the client emits it on its own thread and not
    // on that of the download.
    const QMetaObject::Connection connection =
        QObject::connect(Client(), &zrDataTransManagement::fileDownFinish, [&](QString path) {
            EXPECT_EQ(QThread::currentThread(), Client()->thread());
            reports.append(path);
        });
    Client()->FileDown(m_http.BaseUrl() + "/db/package.db", Path("package.db"));
    Client()->FileDown(m_http.BaseUrl() + "/db/missing.db", Path("missing.db"));
    // The two downloads may finish in either order, so the reports are searched and not compared
    // by position. The failed one reports an empty path.
    ASSERT_TRUE(WaitUntil([&] { return reports.size() == 2; }));
    // The lambda refers to local variables of this test, while the client lives on, so the
    // connection must not outlast them.
    QObject::disconnect(connection);
    EXPECT_TRUE(reports.contains(Path("package.db")));
    EXPECT_TRUE(reports.contains(QString()));
    QFile file(Path("package.db"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "database bytes");
}
