// Jobs of the online service in the audit window, against the loopback job
// server: the job of a valid order in a new tab named after the order (with
// and without a board outline), the server's failure with its message and
// the tab closed again, a tab that stays while its job loads, and job
// addresses that are refused before anything is asked.
#include <QUrl>

#include "auditcore/framework/AuditResultInfo.h"
#include "boardkit/model/Attribute.h"
#include "boardkit/model/ZrLayer.h"
#include "deskshell/auditwindow/CTabWidget.h"
#include "deskshell/auditwindow/tests/audit_window_files_fixture.h"
#include "deskshell/boardview/ZrLoadFileProgress.h"
#include "fetchagent/tests/fetch_job_fixture.h"
#include "deskshell/testsupport/EventWaits.h"

namespace auditwin {
namespace {

using fetchtest::fs::path;

constexpr const char* kTop =
    "G04 top copper*\n%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,0.2*%\n%ADD11R,1.0X0.5*%\n"
    "D10*\nX0Y0D02*\nX100000Y0D01*\nX100000Y50000D01*\nD11*\nX50000Y25000D03*\nM02*\n";
constexpr const char* kBottom =
    "G04 bottom copper*\n%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,0.3*%\nD10*\nX0Y0D02*\nX0Y50000D01*\nM02*\n";
constexpr const char* kDrill = "M48\nMETRIC,TZ\nT1C0.8\n%\nT1\nX5.0Y2.5\nX7.5Y2.5\nM30\n";
constexpr const char* kOutline =
    "G04 outline*\n%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\n"
    "X-10000Y-10000D02*\nX110000Y-10000D01*\nX110000Y60000D01*\nX-10000Y60000D01*\nX-10000Y-10000D01*\nM02*\n";

const char* const kFailure = "The file cannot be loaded please manually import \t\t\tthe file into DFM !";

netkit::HttpReply BodyReply(const std::string& body) {
    netkit::HttpReply reply;
    reply.body = QByteArray::fromStdString(body);
    return reply;
}

// The audit window with a program folder for the loader (its settings file
// names the loopback server as the job server) and two prepared jobs of the
// service: "job-1" without a board outline, "job-2" with one.
class AuditWebJobTest : public AuditFilesTest {
protected:
    void SetUp() override {
        AuditFilesTest::SetUp();
        for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
            unsetenv(name);
        setenv("no_proxy", "*", 1);
        ASSERT_TRUE(server.Listening());
        root = path(m_work.path().toStdString()) / "webjob";
        fetchagent::SetProgramFolderForTests((root / "program").string());
        fetchtest::WriteBytes(root / "program" / "clientConfig.ini",
                              "[Client]\ndomainUrl=" + Base() + "\nthreadCount=3\n");
        const path source = root / "source";
        fetchtest::WriteBytes(source / "top.gtl", kTop);
        fetchtest::WriteBytes(source / "bottom.gbl", kBottom);
        fetchtest::WriteBytes(source / "board.drl", kDrill);
        fetchtest::WriteBytes(source / "edge.gko", kOutline);
        ASSERT_TRUE(fetchtest::PrepareJob(source, {"board.drl", "bottom.gbl", "top.gtl"}, root / "one", plain));
        ASSERT_TRUE(fetchtest::PrepareJob(source, {"board.drl", "bottom.gbl", "edge.gko", "top.gtl"}, root / "two",
                                          outlined));
        ServeFiles("/one", plain);
        ServeFiles("/two", outlined);
    }
    void TearDown() override {
        fetchagent::SetProgramFolderForTests("");
        AuditFilesTest::TearDown();
    }

    std::string Base() const { return server.BaseUrl().toStdString(); }
    // Every file of the prepared job under `prefix`.
    void ServeFiles(const QByteArray& prefix, const fetchtest::PreparedJob& job) {
        for (const auto& entry : fetchtest::fs::directory_iterator(job.served))
            server.SetReply(prefix + '/' + QByteArray::fromStdString(entry.path().filename().string()),
                            BodyReply(fetchtest::ReadAll(entry.path())));
    }
    // The job service answers the next query with the job `key` served under
    // `folder`.
    void ServeJob(const std::string& key, const fetchtest::PreparedJob& job, const std::string& folder, int delayMs = 0) {
        netkit::HttpReply reply = BodyReply(fetchtest::QueryReply(key, Base() + folder, "result.zip", job.layers));
        reply.delayMs = delayMs;
        server.SetReply("/cam/queryResult", reply);
    }
    // The address the service hands over for an order.
    QString JobAddress(const char* query = "key=7&sign=abc") const {
        return server.BaseUrl() + QStringLiteral("/cam/order?") + QLatin1String(query);
    }
    static bool WaitJob(ZrAuditWidget* w) {
        return QTest::qWaitFor([w] { return !w->WebJobLoading(); }, 60000);
    }
    int Queries() const { return fetchtest::RequestsUnder(server, "/cam/queryResult"); }

    netkit::HttpTestServer server;
    path root;
    fetchtest::PreparedJob plain;
    fetchtest::PreparedJob outlined;
};

TEST_F(AuditWebJobTest, TheJobOfAnOrderOpensInANewTabNamedAfterTheOrder) {
    ZrAuditWidget* w = Make();
    Show(w);
    const struct {
        const char* order;
        const char* key;
        const char* folder;
        const fetchtest::PreparedJob* job;
        int layers;
        bool outline;
    } orders[] = {{"ORD-1", "job-1", "/one", &plain, 3, false}, {"ORD-2", "job-2", "/two", &outlined, 4, true}};
    int tabs = w->tabWidget->count();
    for (const auto& o : orders) {
        ServeJob(o.key, *o.job, o.folder);
        QSignalSpy home(w, &ZrAuditWidget::returnHome);
        w->openWebPcbFile(QLatin1String(o.order), JobAddress());
        // The load goes on away from the user interface, behind the dialog.
        EXPECT_TRUE(w->WebJobLoading());
        EXPECT_TRUE(w->loadProgress->isVisible());
        EXPECT_EQ(w->tabWidget->count(), ++tabs);
        ASSERT_TRUE(WaitJob(w));
        QCoreApplication::processEvents();
        EXPECT_FALSE(w->loadProgress->isVisible());
        ZrGLWidget* view = View(w);
        ASSERT_EQ(view, w->views.last());
        const int index = w->tabWidget->indexOf(view);
        EXPECT_EQ(index, tabs - 2);
        EXPECT_EQ(w->tabWidget->tabText(index), QLatin1String(o.order));
        ZrJob* job = view->winMsg->workspace->GetCurJob();
        EXPECT_EQ(QString::fromWCharArray(job->GetJobName()), QLatin1String(o.order));
        EXPECT_EQ(Layers(w), o.layers);
        EXPECT_EQ(w->leftPanel->RowCount(), o.layers);
        int signalLayers = 0;
        for (ZrLayer* layer : job->GetLayers()) signalLayers += layer->GetLayerType() == LAYER_SIGNAL ? 1 : 0;
        EXPECT_EQ(w->rightPanel->GetLayerCount(), signalLayers);
        EXPECT_TRUE(view->winMsg->ready);
        EXPECT_FALSE(view->winMsg->workspace->GetBanMsg());
        EXPECT_EQ(home.count(), 1);
        // The size slot: the outline's box, or (-2, -1) without one.
        double width = 0.0;
        double height = 0.0;
        w->rightPanel->GetSize(width, height);
        if (o.outline) {
            EXPECT_EQ(w->BoardSizeState(), 1);
            EXPECT_NEAR(width, 12.0, 0.2);
            EXPECT_NEAR(height, 7.0, 0.2);
        } else {
            EXPECT_EQ(w->BoardSizeState(), 2);
            EXPECT_DOUBLE_EQ(width, -2.0);
            EXPECT_DOUBLE_EQ(height, -1.0);
        }
        // The service's stored result is not kept with the job.
        _variant_t value;
        Attribute* table = job->GetObjectAttribute();
        EXPECT_FALSE(table && table->GetValue(kJobAuditResultKey, value));
    }
    // The loader asked the configured server with the job's key and sign.
    EXPECT_EQ(Queries(), 2);
    for (const netkit::HttpRequest& request : server.Requests())
        if (request.Path() == "/cam/queryResult") EXPECT_EQ(request.target, QByteArray("/cam/queryResult?key=7&sign=abc"));
}

TEST_F(AuditWebJobTest, AFailedJobIsToldAndItsTabClosesAgain) {
    ZrAuditWidget* w = Make();
    Show(w);
    ZrGLWidget* first = View(w);
    const int tabs = w->tabWidget->count();
    BoxAnswerer boxes;
    // The service refuses the query; then a layer file is missing.
    server.SetReply("/cam/queryResult", BodyReply(R"({"code":0,"data":{}})"));
    w->openWebPcbFile(QStringLiteral("ORD-9"), JobAddress());
    ASSERT_TRUE(WaitJob(w));
    ServeJob("job-1", plain, "/one");
    netkit::HttpReply missing;
    missing.status = 404;
    missing.reason = "Not Found";
    server.SetReply("/one/" + QByteArray::fromStdString(plain.layers.front()), missing);
    w->openWebPcbFile(QStringLiteral("ORD-9"), JobAddress());
    ASSERT_TRUE(WaitJob(w));
    ASSERT_TRUE(QTest::qWaitFor([&boxes] { return boxes.texts.size() == 2; }, eventwaits::kHangMs));
    for (const QString& text : boxes.texts) EXPECT_EQ(text, QLatin1String(kFailure));
    EXPECT_EQ(w->tabWidget->count(), tabs);
    EXPECT_EQ(w->views, QList<ZrGLWidget*>{first});
    EXPECT_EQ(View(w), first);
    EXPECT_EQ(w->winMsg, first->winMsg);
}

TEST_F(AuditWebJobTest, ATabWhoseJobLoadsStaysInTheWindow) {
    ZrAuditWidget* w = Make();
    Show(w);
    ServeJob("job-1", plain, "/one", 1500);
    w->openWebPcbFile(QStringLiteral("ORD-3"), JobAddress());
    ASSERT_TRUE(w->WebJobLoading());
    NewTab(w, QStringLiteral("C"));
    const int windows = DeskShell::DocumentWindows().size();
    // Neither closed nor torn off, and no second job meanwhile.
    w->closeTab(1);
    w->slotTabDrag(1, QPoint(10, 10));
    w->openWebPcbFile(QStringLiteral("ORD-4"), JobAddress());
    EXPECT_EQ(w->tabWidget->count(), 4);
    EXPECT_EQ(DeskShell::DocumentWindows().size(), windows);
    ASSERT_TRUE(WaitJob(w));
    QCoreApplication::processEvents();
    EXPECT_EQ(w->tabWidget->tabText(1), QStringLiteral("ORD-3"));
    EXPECT_EQ(Queries(), 1);
    EXPECT_EQ(w->views[1]->winMsg->workspace->GetCurJob()->GetLayers().size(), 3u);
    // A window closed during a load waits for it.
    ServeJob("job-1", plain, "/one", 800);
    w->openWebPcbFile(QStringLiteral("ORD-5"), JobAddress());
    ASSERT_TRUE(w->WebJobLoading());
    window.reset();
    EXPECT_EQ(Queries(), 2);
}

TEST_F(AuditWebJobTest, OnlyAnAddressOfTheConfiguredJobServerIsTaken) {
    const QString server = QString::fromStdString(Base());
    const QString good = JobAddress();
    EXPECT_EQ(ZrAuditWidget::WebJobServer(), server);
    EXPECT_EQ(ZrAuditWidget::WebJobParameter(good, server), '"' + good.toLatin1() + '"');
    const QString port = QString::number(this->server.Port());
    const QString refused[] = {
        QString(),
        QStringLiteral("key=7&sign=abc"),
        good + QStringLiteral("\" x"),
        good + QStringLiteral("'"),
        good + QStringLiteral("%20& calc"),
        QStringLiteral("http://example.com:%1/cam/order?key=7&sign=abc").arg(port),
        QStringLiteral("http://127.0.0.2:%1/cam/order?key=7&sign=abc").arg(port),
        QStringLiteral("http://127.0.0.1:%1/cam/order?key=7&sign=abc").arg(this->server.Port() + 1),
        QStringLiteral("https://127.0.0.1:%1/cam/order?key=7&sign=abc").arg(port),
        QStringLiteral("ftp://127.0.0.1:%1/cam/order?key=7&sign=abc").arg(port),
        QStringLiteral("http://user@127.0.0.1:%1/cam/order?key=7&sign=abc").arg(port),
        JobAddress("key=7"),
        JobAddress("sign=abc"),
        QStringLiteral("http://127.0.0.1:%1\\@example.com/?key=7&sign=abc").arg(port),
    };
    for (const QString& url : refused) EXPECT_TRUE(ZrAuditWidget::WebJobParameter(url, server).isEmpty()) << url.toStdString();
    // Without a configured job server nothing is taken.
    EXPECT_TRUE(ZrAuditWidget::WebJobParameter(good, QString()).isEmpty());

    // In the window: the message, no tab and no request.
    ZrAuditWidget* w = Make();
    Show(w);
    BoxAnswerer boxes;
    const int tabs = w->tabWidget->count();
    w->openWebPcbFile(QStringLiteral("ORD-6"), good + QStringLiteral("\" --evil"));
    EXPECT_FALSE(w->WebJobLoading());
    ASSERT_TRUE(QTest::qWaitFor([&boxes] { return !boxes.texts.isEmpty(); }, eventwaits::kHangMs));
    EXPECT_EQ(boxes.texts.first(), QLatin1String(kFailure));
    EXPECT_EQ(w->tabWidget->count(), tabs);
    EXPECT_EQ(Queries(), 0);
}

}  // namespace
}  // namespace auditwin
