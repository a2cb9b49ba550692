// Prices, orders and the jobs of orders against a started PelloraService,
// through the desktop's own client and its job loader.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TSocket.h>

#include <algorithm>
#include <fstream>

#include "AuditDispatchService.h"
#include "auditcore/framework/AuditResultInfo.h"
#include "auditcore/intake/GerberSetIntake.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"
#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/net/ServiceEnvelope.h"
#include "deskshell/net/ServiceJson.h"
#include "deskshell/net/ServiceOrder.h"
#include "deskshell/net/ServiceState.h"
#include "deskshell/net/ZrNetConnect.h"
#include "deskshell/net/zrDataTransManagement.h"
#include "fetchagent/ClientLoadFile.h"
#include "fetchagent/FetchCommon.h"
#include "programs/service/tests/service_client_fixture.h"

namespace {

using clientfix::ReadAll;
using clientfix::WriteAll;
using ServiceOrders = clientfix::ServiceClientTest;

// One board's order options as the order form sends them.
struct Board {
    const char* layers;
    const char* lengthCm;
    const char* widthCm;
    const char* quantity;
    const char* thickness;
    const char* copper;
    const char* finish;
    const char* mask;
    const char* vias;
    bool halfHoles, blind, impedance;
    // Hand-computed from the default table.
    const char* total;
    const char* engineering;
    const char* board;
    const char* deltime;
};

OrderInfoData OrderOf(const Board& b) {
    OrderInfoData o;
    o.union_type = QStringLiteral("0");
    o.blayer = QString::fromUtf8(b.layers);
    o.blength = QString::fromUtf8(b.lengthCm);
    o.bwidth = QString::fromUtf8(b.widthCm);
    o.bcount = QString::fromUtf8(b.quantity);
    o.bheight = QString::fromUtf8(b.thickness);
    o.copper = QString::fromUtf8(b.copper);
    o.spray = QString::fromUtf8(b.finish);
    o.color = QString::fromUtf8(b.mask);
    o.charcolor = QStringLiteral("白色");
    o.vias = QString::fromUtf8(b.vias);
    o.bankong = b.halfHoles ? "1" : "0";
    o.blind = b.blind ? "1" : "0";
    o.impendance = b.impedance ? "1" : "0";
    o.cover = QStringLiteral("过孔盖油");
    o.lineweight = o.pbnum = QStringLiteral("1");
    o.testpoint = QStringLiteral("0");
    o.units = o.layoutx = o.layouty = QStringLiteral("1");
    return o;
}

// The boards of the price table's cases (see each line's sums).
int Value(const OrderInfoData& order, OrderValuationResult& result, QString& message) {
    return zrDataTransManagement::GetInstance()->OrderValuation(order, result, message);
}

const Board kBoards[] = {
    // 0.1 m2: 10 + 0.1*40 + test minimum 3
    {"1", "10.00", "10.00", "10", "1.6", "1", "有铅喷锡", "绿色", "0.3", false, false, false, "17.00", "10.00", "4.00", "3 days"},
    // 0.1 m2 at the 100-piece break 0.9: 15 + 5.40 + copper 3.50 + finish 0.80 + blue 0.50 + vias 0.80 + 3
    {"2", "5.00", "2.00", "100", "1.6", "2", "无铅喷锡", "蓝色", "0.25", false, false, false, "29.00", "15.00", "5.40",
     "4 days"},
    // 6 m2 at 0.8, 1.0 mm: 40 + 6*(120+5) + ENIG 180 + black 48 + vias 90 + half holes 20+90 + test 30
    {"4", "20.00", "15.00", "200", "1.0", "1", "沉金", "黑色", "0.2", true, false, false, "1248.00", "40.00", "750.00",
     "7 days"},
    // 0.05 m2: 80 + 16 + vias 1.50 + blind 60+4 + test 3 + impedance 15
    {"8", "10.00", "10.00", "5", "1.6", "1", "有铅喷锡", "绿色", "0.15", false, true, true, "179.50", "80.00", "16.00",
     "14 days"},
};

TEST_F(ServiceOrders, PricesFollowTheTableAndItsEdits) {
    StartService();
    LogIn();
    // Written on the first start with the documented defaults.
    const QByteArray defaults = ReadAll(PricesPath());
    ASSERT_FALSE(defaults.isEmpty());
    Json::Value table;
    ASSERT_TRUE(ServiceJsonRead(defaults.toStdString(), table));
    for (const Board& b : kBoards) {
        SCOPED_TRACE(std::string(b.layers) + " layers");
        OrderValuationResult r;
        QString message;
        ASSERT_EQ(Value(OrderOf(b), r, message), 0) << message.toStdString();
        EXPECT_EQ(r.total.toStdString(), b.total);
        EXPECT_EQ(r.gch.toStdString(), b.engineering);
        EXPECT_EQ(r.clc.toStdString(), b.board);
        EXPECT_EQ(r.deltime.toStdString(), b.deltime);
        EXPECT_EQ(r.discount_amount, QStringLiteral("0"));
        EXPECT_EQ(r.copperfee == QStringLiteral("0"), std::string(b.copper) == "1");  // no fee: "0", not listed
        // The same board always gets the same price.
        OrderValuationResult again;
        ASSERT_EQ(Value(OrderOf(b), again, message), 0);
        EXPECT_EQ(again.total, r.total);
    }
    OrderValuationResult first;
    QString message;
    ASSERT_EQ(Value(OrderOf(kBoards[0]), first, message), 0);
    EXPECT_EQ(first.m, QStringLiteral("1000.00"));  // 0.1 m2 in square centimetres
    EXPECT_EQ(first.weight, QStringLiteral("0.30"));

    // An edit takes effect with the next request: 10 % off 17.00.
    table["discountPercent"] = 10;
    WriteAll(PricesPath(), QByteArray::fromStdString(ServiceJsonWrite(table)));
    OrderValuationResult discounted;
    ASSERT_EQ(Value(OrderOf(kBoards[0]), discounted, message), 0);
    EXPECT_EQ(discounted.total, QStringLiteral("15.30"));
    EXPECT_EQ(discounted.discount_amount, QStringLiteral("1.70"));

    // A broken table keeps the last good one, and the log says why.
    for (const QByteArray& broken : {QByteArray("{\"layers\": ["), QByteArray("{\"layers\": [{\"layers\": 1}]}")}) {
        WriteAll(PricesPath(), broken);
        OrderValuationResult kept;
        ASSERT_EQ(Value(OrderOf(kBoards[0]), kept, message), 0);
        EXPECT_EQ(kept.total, QStringLiteral("15.30"));
    }
    const QByteArray log = ReadAll(m_service.DataDir() + "/service.log");
    EXPECT_TRUE(log.contains("is no JSON; the last good table stays in force")) << log.toStdString();
    EXPECT_TRUE(log.contains("\"pricePerSquareMetre\" must be a number not below 0")) << log.toStdString();

    // A page link (the BOM window's pages on a machine login) is the page.
    OrderInfoData link;
    link.union_type = QStringLiteral("2");
    link.union_user = QStringLiteral("buyer@example.com");
    link.union_pwd = QStringLiteral("pw");
    link.redirect = QStringLiteral("https://127.0.0.1:8443/cart.html");
    QString address, target;
    EXPECT_EQ(zrDataTransManagement::GetInstance()->OrderMake(link, address, target, message), 0);
    EXPECT_EQ(address, link.redirect);

    // A board without a size cannot be priced; an unknown session is refused.
    OrderInfoData empty = OrderOf(kBoards[0]);
    empty.blength.clear();
    OrderValuationResult none;
    EXPECT_EQ(Value(empty, none, message), 1001);
    ServiceState::Instance().SetAccessToken("0123456789");
    EXPECT_EQ(Value(OrderOf(kBoards[0]), none, message), 1005);
}

std::vector<std::string> LayerBoxes(ZrJob* job);

// The sample board's files, read as one layer set by the intake: each
// layer's name and box.
std::vector<std::string> SampleLayers(const QString& folder) {
    std::wstring list;
    for (const QString& name : QDir(folder).entryList(QStringList{QStringLiteral("arduino-uno.*")}, QDir::Files))
        list += (folder + "/" + name).toStdWString() + L"\n";
    ZrJob* job = ZrJob::Create();
    std::string warning;
    std::vector<std::string> layers;
    if (AutoPrase(job, list, warning, false)) layers = LayerBoxes(job);
    job->Release();
    return layers;
}

// Each layer's name with its box (mm, three decimals), sorted.
std::vector<std::string> LayerBoxes(ZrJob* job) {
    std::vector<std::string> boxes;
    ZrStep* step = job ? job->GetWorkStep() : nullptr;
    if (!step) return boxes;
    for (ZrLayerref* ref : step->GetAllLayerref()) {
        const BoundBox box = ref->GetBoundBox();
        char text[200];
        std::snprintf(text, sizeof text, "%s %.3f %.3f %.3f %.3f", ZrWStringToString(ref->GetLayer()->GetName()).c_str(),
                      box.minx, box.miny, box.maxx, box.maxy);
        boxes.push_back(text);
    }
    std::sort(boxes.begin(), boxes.end());
    return boxes;
}

// The order's job as the audit window's loader fetches it.
int LoadJob(const QString& address, ZrJob* job, std::string& error) {
    ClientLoadFile loader;
    const std::string parameter = "\"" + address.toStdString() + "\"";
    loader.SetParam(job, parameter.c_str());
    const int result = loader.StartWork();
    error = loader.GetErrMessage();
    ReleaseJobAuditResult(job);
    return result;
}

// A raw dispatch call of the methods the desktop never sends.
struct Dispatch {
    explicit Dispatch(int port)
        : socket(std::make_shared<apache::thrift::transport::TSocket>("127.0.0.1", port)),
          transport(std::make_shared<apache::thrift::transport::TBufferedTransport>(socket)),
          client(std::make_shared<apache::thrift::protocol::TBinaryProtocol>(transport)) {
        transport->open();
    }
    ~Dispatch() { transport->close(); }
    std::shared_ptr<apache::thrift::transport::TSocket> socket;
    std::shared_ptr<apache::thrift::transport::TTransport> transport;
    AuditDispatchServiceClient client;
};

TEST_F(ServiceOrders, AnOrderIsStoredSurvivesARestartAndItsJobLoads) {
    StartService();
    LogIn();
    const QString sample = QString::fromUtf8(PELLORA_SOURCE_DIR) + "/samples/arduino-uno";
    const QString design = m_dir.path() + "/arduino-uno";
    QDir().mkpath(design);
    for (const QString& name : QDir(sample).entryList(QStringList{QStringLiteral("arduino-uno.*")}, QDir::Files))
        ASSERT_TRUE(QFile::copy(sample + "/" + name, design + "/" + name));
    OrderInfoData order = OrderOf(kBoards[1]);
    order.union_type = QStringLiteral("1");
    order.pcbLocalPath = design;
    QString address, target, message;
    ASSERT_EQ(zrDataTransManagement::GetInstance()->OrderMake(order, address, target, message), 0)
        << message.toStdString();
    EXPECT_EQ(target, QStringLiteral("1"));
    ASSERT_TRUE(address.startsWith(m_service.HttpBase() + "/cam/queryResult?key=1&sign=")) << address.toStdString();
    EXPECT_EQ(m_service.Count("SELECT COUNT(*) FROM orders WHERE price = '29.00' AND quantity = 100 AND layers = 2"
                              " AND job_state = 'ready'"),
              1);
    // The order keeps no password.
    EXPECT_EQ(m_service.Count("SELECT COUNT(*) FROM orders WHERE options LIKE '%union_pwd%'"), 0);

    // The job server of the loader's settings is the service.
    const QString program = m_dir.path() + "/program";
    QDir().mkpath(program);
    WriteAll(program + "/clientConfig.ini", ("[Client]\ndomainUrl=" + m_service.HttpBase() + "\n").toUtf8());
    fetchagent::SetProgramFolderForTests(program.toStdString());

    // After a restart (on the same ports) the order is still there and its
    // job still loads from the address the order placement gave.
    m_service.Stop();
    const QStringList ports{"--port-dispatch", QString::number(m_service.dispatchPort), "--port-http",
                            QString::number(m_service.httpPort), "--port-shop", QString::number(m_service.shopPort)};
    ASSERT_TRUE(m_service.Start(ports)) << m_service.Process().readAllStandardError().toStdString();
    {
        Dispatch dispatch(m_service.dispatchPort);
        std::string answer;
        dispatch.client.OrderQuery(answer, 1);
        ServiceEnvelope reply;
        ASSERT_EQ(reply.FromJson(answer), 0);
        EXPECT_EQ(reply.body.code, "0");
        Json::Value result;
        ASSERT_TRUE(ServiceJsonRead(reply.body.data.result, result));
        EXPECT_EQ(TextMember(result, "price"), "29.00");
        EXPECT_EQ(TextMember(result, "job"), "ready");
        EXPECT_EQ(TextMember(result["options"], "spray"), "无铅喷锡");
        dispatch.client.OrderQuery(answer, 99);
        ASSERT_EQ(reply.FromJson(answer), 0);
        EXPECT_EQ(reply.body.code, "1001");
        // PushOrder takes an unsigned text as no order, and places a signed
        // order request of the logged-in account.
        EXPECT_EQ(dispatch.client.PushOrder("{}"), -1);
        ServiceOrderInfo record;
        record.FromOrderInfoData(OrderOf(kBoards[0]));
        ServiceEnvelope push;
        push.body.token = ServiceState::Instance().AccessToken();
        push.body.orderinfo = record.ToJson();
        SignEnvelope(push);
        EXPECT_EQ(dispatch.client.PushOrder(push.ToJson()), 2);
        EXPECT_EQ(m_service.Count("SELECT COUNT(*) FROM orders WHERE id = 2 AND price = '17.00' AND job_state = 'none'"), 1);
    }
    const QString now = address;
    ZrJob* job = ZrJob::Create();
    std::string error;
    ASSERT_EQ(LoadJob(now, job, error), 0) << error;
    EXPECT_EQ(std::wstring(job->GetJobName()), L"order-1");
    // The same layers, each with the same box, as the files read directly.
    EXPECT_EQ(LayerBoxes(job), SampleLayers(design));
    EXPECT_GE(job->GetLayers().size(), 5u);
    job->Release();

    // A wrong sign gets nothing.
    ZrJob* refused = ZrJob::Create();
    QString wrong = now;
    wrong.replace(wrong.size() - 4, 4, QStringLiteral("0000"));
    EXPECT_EQ(LoadJob(wrong, refused, error), 1);
    refused->Release();
}

}  // namespace
