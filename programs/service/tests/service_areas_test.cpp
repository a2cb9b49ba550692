// The web shop and the design conversion of a started PelloraService,
// through the desktop's own client: the part lookup and cart count of the
// BOM window, and the conversion upload with its result poll.
#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "deskshell/bom/WebShopRules.h"
#include "deskshell/bom/zrBomFileAnalysis.h"
#include "deskshell/boardview/ZrGLWidget.h"
#include "deskshell/net/NetFacadeSettings.h"
#include "deskshell/net/ServiceRecords.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/net/zrDataTransManagement.h"
#include "programs/service/tests/service_client_fixture.h"

namespace {

using clientfix::ReadAll;
using clientfix::WriteAll;

const char* const kKiCadPython = "/usr/bin/python3";
const char* const kDemoBoard = "/usr/share/kicad/demos/ecc83/ecc83-pp.kicad_pcb";

// A page of the shop port as a browser asks for it (a form body when
// given), verified against the service's own authority.
QString Page(const QString& url, const QString& caFile, const QByteArray& form = QByteArray()) {
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(caFile));
    request.setSslConfiguration(tls);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QNetworkReply* reply = form.isNull() ? manager.get(request) : manager.post(request, form);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QString text = QString::fromUtf8(reply->readAll());
    reply->deleteLater();
    return text;
}

class ServiceAreas : public clientfix::ServiceClientTest {
protected:
    // The desktop's settings for the service's shop port and authority.
    void PointShopAtService() {
        WriteAll(AppDir() + "/DataTransManagement.ini",
                 ("[service]\napi_host=" + m_service.HttpBase() + "\nshop_api_host=https://127.0.0.1:" +
                  QString::number(m_service.shopPort) + "\nca_bundle=" + m_service.DataDir() + "/ca.pem\n")
                     .toUtf8());
    }
    // Sends the design for conversion and waits for its result (false when
    // the upload did not go through; `code` holds updateFile's result).
    static bool Convert(const QString& path, int& code, ResultData& result) {
        QSignalSpy results(zrDataTransManagement::GetInstance(), &zrDataTransManagement::processResult);
        QString md5, tool;
        code = zrDataTransManagement::GetInstance()->updateFile(path, 7, md5, tool);
        if (code != 0) return false;
        for (int waited = 0; waited < 90 && results.isEmpty(); ++waited) results.wait(1000);
        if (results.isEmpty()) return false;
        result = results.takeFirst().at(0).value<ResultData>();
        return result.md5 == md5;
    }
};

TEST_F(ServiceAreas, PartLookupAnswersFromThePackageDatabase) {
    StartService();
    LogIn();
    PointShopAtService();
    const struct {
        const char* part;
        int code;
        const char* package;
    } cases[] = {
        {"RC0603FR-0710KL", 0, "0603"},  // the package's pattern in a resistor's part number
        {"BAT54-SOT23", 0, "SOT-23"},    // an alias
        {"LM358DR SOIC-8", 0, "SOIC-8"},
        {"XYZ-UNKNOWN-1", 404, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        std::string package = "untouched", description;
        EXPECT_EQ(onSearchPartNumber(c.part, package, description), c.code);
        if (c.code == 0) {
            EXPECT_EQ(package, c.package);
            EXPECT_NE(description.find(c.package), std::string::npos) << description;
        } else {
            EXPECT_EQ(package, "untouched");
        }
    }
    // A request with a wrong signature is refused (HTTP 403: no reply the
    // lookup reads).
    QString reply;
    ZrNetConnect::HttpPost(webshop::SignedBody("partnum", "0603", "another key"),
                           net_facade_settings::ShopApiHost() + webshop::packageInfoPath(), reply,
                           clientlimits::kIdleMs);
    EXPECT_EQ(webshop::ReadPackageReply(reply).code, -2);
}

TEST_F(ServiceAreas, CartAndSearchesAreKeptPerAccount) {
    StartService();
    LogIn();
    PointShopAtService();
    const QString me = ZrNetConnect::GetInstance()->GetUserId();
    const QString key = net_facade_settings::ShopSignKey();
    const QString page = net_facade_settings::ShopApiHost();
    // The pages as the BOM window opens them for the logged-in user.
    const auto mine = [&](const QString& address) { return webshop::AccountPageUrl(address, page, me, key); };
    const auto cartCount = [&](const QString& id) {
        QString reply;
        ZrNetConnect::HttpPost(webshop::SignedBody("unionid", id, key), page + webshop::cartCountPath(), reply,
                               clientlimits::kIdleMs);
        int count = -1;
        return webshop::ReadCartCount(reply, count) ? count : -1;
    };
    EXPECT_EQ(cartCount(me), 0);
    // The search page (its text encoded three times, as the BOM window
    // sends it) finds the package; its form adds to the account's cart.
    const QString ca = m_service.DataDir() + "/ca.pem";
    const QString found = Page(mine(webshop::SearchPageUrl(page + "/search/", "SOT-23")), ca);
    EXPECT_TRUE(found.contains("SOT-23") && found.contains("Add to cart")) << found.toStdString();
    for (int i = 0; i < 2; ++i) {
        const QString cart = Page(mine(page + "/cart.html"), ca, "partnum=BAT54&quantity=5");
        EXPECT_TRUE(cart.contains("BAT54")) << cart.toStdString();
    }
    EXPECT_EQ(cartCount(me), 10);
    EXPECT_EQ(cartCount("999"), 0);  // another account's cart is its own
    EXPECT_EQ(m_service.Count("SELECT COUNT(*) FROM shop_searches WHERE text = 'SOT-23'"), 1);
    // Without the account's signature nothing is kept.
    Page(page + "/cart.html?unionid=" + me + "&sign=00", ca, "partnum=X&quantity=1");
    EXPECT_EQ(cartCount(me), 10);
    const QString ordered = Page(mine(page + "/bom.html"), ca, "fileurl=http%3A%2F%2Fexample%2Fbom.xls&note=first");
    EXPECT_TRUE(ordered.contains("BOM order 1 is placed")) << ordered.toStdString();
    EXPECT_EQ(m_service.Count("SELECT COUNT(*) FROM shop_bom_orders"), 1);
}

bool KiCadPresent() {
    QProcess probe;
    probe.start(kKiCadPython, {"-c", "import pcbnew"});
    return probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0 &&
           QFile::exists(kDemoBoard);
}

// The files of a folder, each without the lines that carry the plot's
// date, by name.
QMap<QString, QByteArray> Plotted(const QString& folder) {
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        QByteArray kept;
        for (const QByteArray& line : ReadAll(folder + "/" + name).split('\n'))
            if (!line.contains("CreationDate") && !line.contains("Created by") && !line.contains("DRILL file"))
                kept += line + '\n';
        files[name] = kept;
    }
    return files;
}

TEST_F(ServiceAreas, AKiCadBoardConvertsIntoTheSetOfADirectPlot) {
    if (!KiCadPresent()) GTEST_SKIP() << "KiCad's pcbnew or its demo boards are not installed";
    StartService();
    LogIn();
    const QString board = m_dir.path() + "/ecc83-pp.kicad_pcb";
    ASSERT_TRUE(QFile::copy(kDemoBoard, board));
    int code = -1;
    ResultData result;
    ASSERT_TRUE(Convert(board, code, result)) << "updateFile " << code;
    ASSERT_EQ(result.gerberresult, 0);
    ASSERT_FALSE(result.gerberurl.isEmpty());
    // The same board plotted directly by the same script.
    QProcess plot;
    plot.start(kKiCadPython, {QString::fromUtf8(PELLORA_PROGRAM_DIR) + "/kicad_plot.py", board, m_dir.path() + "/direct"});
    ASSERT_TRUE(plot.waitForFinished(120000));
    ASSERT_EQ(plot.exitCode(), 0) << plot.readAllStandardError().toStdString();
    const auto converted = Plotted(result.gerberurl);
    const auto direct = Plotted(m_dir.path() + "/direct");
    EXPECT_EQ(converted.keys(), direct.keys());
    EXPECT_TRUE(converted.contains("ecc83-pp.d356"));
    EXPECT_TRUE(converted.contains("ecc83-pp-top_cu.gbr"));  // the board's own copper layer names
    EXPECT_TRUE(converted.contains("ecc83-pp-PTH.drl"));
    for (const QString& name : direct.keys()) EXPECT_EQ(converted.value(name), direct.value(name)) << name.toStdString();

    // A board file KiCad cannot read: the failure is the result, and the
    // desktop has a message for it.
    const QString broken = m_dir.path() + "/broken.kicad_pcb";
    WriteAll(broken, QByteArray("(kicad_pcb (version 20211014) (general (thickness"));
    ResultData failed;
    ASSERT_TRUE(Convert(broken, code, failed)) << "updateFile " << code;
    EXPECT_EQ(failed.gerberresult, 12);
    int width = 0;
    EXPECT_FALSE(ZrGLWidget::ConvertMessage(failed.gerberresult, width).isEmpty());
}

TEST_F(ServiceAreas, OtherFormatsCannotBeConvertedAndTheClientSaysSo) {
    StartService();
    LogIn();
    const QString design = m_dir.path() + "/board.PcbDoc";
    WriteAll(design, QByteArray("not a KiCad board at all"));
    int code = -1;
    ResultData result;
    EXPECT_FALSE(Convert(design, code, result));
    EXPECT_EQ(code, 6);
    int width = 0;
    EXPECT_TRUE(ZrGLWidget::ConvertMessage(code, width).contains("cannot convert"));
}

TEST_F(ServiceAreas, AConversionPastItsTimeLimitIsReported) {
    // An interpreter that answers the KiCad probe and then plots forever.
    const QString slow = m_dir.path() + "/slow-python";
    WriteAll(slow, QByteArray("#!/bin/sh\nif [ \"$1\" = \"-c\" ]; then exit 0; fi\nexec sleep 60\n"));
    QFile::setPermissions(slow, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    StartService({"--kicad-python", slow, "--conversion-limit", "2"});
    LogIn();
    const QString board = m_dir.path() + "/slow.kicad_pcb";
    WriteAll(board, QByteArray("(kicad_pcb (version 20211014))\n"));
    int code = -1;
    ResultData result;
    ASSERT_TRUE(Convert(board, code, result)) << "updateFile " << code;
    EXPECT_EQ(result.gerberresult, 13);
    int width = 0;
    EXPECT_FALSE(ZrGLWidget::ConvertMessage(result.gerberresult, width).isEmpty());
    EXPECT_TRUE(ReadAll(m_service.DataDir() + "/service.log").contains("took longer than 2 s"));
}

}  // namespace
