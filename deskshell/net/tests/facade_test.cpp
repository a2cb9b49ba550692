// The network facade's login, orders, impedance calculations and the
// hand-over of conversion results, against the loopback kit.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "deskshell/boardview/ZrLoadJobThread.h"
#include "deskshell/net/ServiceEnvelope.h"
#include "deskshell/net/tests/facade_test_support.h"

namespace {

// Neither entry qualifies. The first has the loopback flag (the third) set, and the second has all
// its flags off, so its ordinary-looking address must not be taken.
QVector<ZrNetInterfaceInfo> LoopbackAndDownOnly() {
    ZrNetInterfaceInfo loopback{true, true, true, "00:00:00:00:00:00"};
    ZrNetInterfaceInfo down{false, false, false, "52:54:00:12:34:56"};
    return {loopback, down};
}

QVector<ZrNetInterfaceInfo> OneEthernet() {
    return {ZrNetInterfaceInfo{true, true, false, "52:54:00:AB:CD:EF"}};
}

// With no recorded call this gives a default envelope instead of calling back() on an empty
// vector, so a request that was never sent shows up as a failed field comparison and not as a
// crash.
ServiceEnvelope LastEnvelope(const std::vector<netkit::DispatchCall>& calls) {
    ServiceEnvelope request;
    if (!calls.empty()) request.FromJson(calls.back().argument);
    return request;
}

class FacadeTest : public FacadeFixture {
protected:
    // A design file uploaded through the facade on a worker thread, as the
    // loading thread does; its MD5 (the one the facade now awaits). The
    // client's own result poll is dropped: results come from the test.
    QString UploadDesign(const QString& name) {
        AcceptUploads();
        const QString design = WriteDesign(name);
        QString md5, tool;
        // -100 differs from the expected 0, so an upload that never ran on the worker cannot pass
        // for a success.
        int code = -100;
        OnWorker([&] { code = Net()->UpLoadFile(design, md5, tool); });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(md5, ZrNetConnect::GetFileMd5(design));
        Client()->ClearGetResultCmd(md5);
        return md5;
    }
    void TearDown() override {
        // The facade is one instance for the whole process, so a test's interface source would
        // reach into later tests. The source is taken away before the addresses are read again; in
        // the other order the read would pick up the test's MAC once more.
        ZrNetConnect::SetInterfaceSource(nullptr);
        Net()->ReadMachineAddresses();
        FacadeFixture::TearDown();
    }
};

}  // namespace

TEST(FacadeAddresses, TheFirstUpRunningInterfaceThatIsNoLoopbackGivesTheMac) {
    // In the third row the first entry is up but not running and is passed over. In the fourth
    // both entries qualify and the earlier one wins. The expected value is the address without its
    // colons, and an empty string when no entry qualifies.
    const struct {
        QVector<ZrNetInterfaceInfo> interfaces;
        const char* mac;
    } cases[] = {
        {{}, ""},
        {LoopbackAndDownOnly(), ""},
        {{{true, false, false, "11:11:11:11:11:11"}, {true, true, false, "AA:BB:CC:00:11:22"}}, "AABBCC001122"},
        {{{true, true, false, "AA:BB:CC:00:11:22"}, {true, true, false, "11:11:11:11:11:11"}}, "AABBCC001122"},
    };
    for (const auto& c : cases) EXPECT_EQ(ZrNetConnect::MacAddressOf(c.interfaces), c.mac);
}

TEST_F(FacadeTest, AMachineLoginWithoutAMacSendsNothing) {
    ZrNetConnect::SetInterfaceSource(&LoopbackAndDownOnly);
    Net()->ReadMachineAddresses();
    // Arbitrary non-zero values: the login gives up before there is a reply, so both must come
    // back unchanged.
    ZrLoginAttempts attempts{7, 8};
    ServiceLogRecorder log;
    EXPECT_EQ(Net()->LoginIn("0", "86", "", "", attempts, 0), -10000);
    EXPECT_NE(log.Text().find("Login Fail:-10000"), std::string::npos);
    EXPECT_EQ(Net()->GetLoginState(), 0);
    EXPECT_EQ(DispatchCallsSinceStart(), 0);
    EXPECT_EQ(attempts.remainingAttempts, 7);
    EXPECT_EQ(attempts.remainingLockTime, 8);
}

TEST_F(FacadeTest, AMachineLoginSendsTheMacAndBecomesTheMachinesAccount) {
    ZrNetConnect::SetInterfaceSource(&OneEthernet);
    // Read after the source is in place and before the login, which sends the MAC found here.
    Net()->ReadMachineAddresses();
    Json::Value data(Json::objectValue);
    data["token"] = "TOKEN-M";
    data["usernum"] = "u-77";
    data["username"] = "kept out";
    m_dispatch.SetAnswer("LoginIn", FacadeLoginReply("0", data));
    ZrLoginAttempts attempts;
    EXPECT_EQ(Net()->LoginIn("0", "86", "machine", "", attempts, 0), 0);
    EXPECT_EQ(Net()->GetLoginState(), 1);
    EXPECT_EQ(Net()->GetUserId(), "u-77");
    const ServiceEnvelope request = LastEnvelope(CallsOf("LoginIn"));
    EXPECT_EQ(request.body.userid, "machine");
    EXPECT_EQ(request.body.mac, "525400ABCDEF");
    EXPECT_EQ(request.body.type, "0");
    // The machine is the account of the usage records and orders.
    ZrNetOrderInfoData form;
    // No answer is set for the valuation and its return code is ignored, since only the order that
    // was sent matters here.
    ZrNetOrderValuationResult result;
    QString message;
    Net()->GetOrderValuation(form, result, message);
    const Json::Value order = JsonOf(LastEnvelope(CallsOf("ValuationOrder")).body.orderinfo);
    // Neither the login name "machine" nor the reply's "kept out" becomes the account; the MAC
    // does.
    EXPECT_EQ(order["union_user"].asString(), "525400ABCDEF");
}

TEST_F(FacadeTest, TheAccessTokenIsTheTextAfterTheLastMarker) {
    // The first URL holds the marker twice. Cutting at the first one would give
    // "first&next=1&token=second", cutting at the last gives "second". A URL without the marker
    // gives an empty token.
    const struct {
        const char* orderUrl;
        const char* token;
    } cases[] = {
        {"http://orders/?token=first&next=1&token=second", "second"},
        {"http://orders/plain", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orderUrl);
        Json::Value data(Json::objectValue);
        data["orderurl"] = c.orderUrl;
        // LogInUser adds "TOKEN-F" to the data, so the login succeeds in every row, even with an
        // empty order URL. That value is never the access token expected below, which comes from
        // the URL alone.
        EXPECT_EQ(LogInUser(data), 0);
        EXPECT_EQ(Net()->GetLoginState(), 1);
        EXPECT_EQ(Net()->GetAccessToken(), c.token);
        EXPECT_EQ(Net()->GetOrderUrl(), c.orderUrl);
    }
    // The login's own usage record (id 2) goes out at once.
    ASSERT_EQ(Posts("/operation").size(), 3);
    const Json::Value records = UsageRecordsOf(Posts("/operation").last().body);
    // Three logins made three posts, and the last one holds a single record, so records that have
    // already gone out are not sent again.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["operationtype"].asString(), "2");
    EXPECT_EQ(records[0]["desc"].asString(), "登陆");
}

TEST_F(FacadeTest, ARefusedLoginFillsTheAttemptsAndLogsOut) {
    // Logged in first, so that the state 0 checked below is a change made by the refusal and not
    // just the state SetUp left behind.
    EXPECT_EQ(LogInUser(), 0);
    Json::Value data(Json::objectValue);
    // The service sends both counts as text, and they arrive in the attempts as the integers 2 and
    // 300. The body code "1004" likewise becomes the return value.
    data["remainlogingcnt"] = "2";
    data["remainlocktime"] = "300";
    m_dispatch.SetAnswer("LoginIn", FacadeLoginReply("1004", data));
    ZrLoginAttempts attempts;
    EXPECT_EQ(Net()->LoginIn("0", "86", "carol", "wrong", attempts, 1), 1004);
    EXPECT_EQ(Net()->GetLoginState(), 0);
    EXPECT_EQ(attempts.remainingAttempts, 2);
    EXPECT_EQ(attempts.remainingLockTime, 300);
}

TEST_F(FacadeTest, ASuccessCodeWithoutATokenIsAFailedLogin) {
    // The data has a user number but no token. The code "0" alone must not count as a login, so
    // the result is -1, the state stays 0 and no usage record is posted.
    Json::Value data(Json::objectValue);
    data["usernum"] = "u-1";
    m_dispatch.SetAnswer("LoginIn", FacadeLoginReply("0", data));
    ZrLoginAttempts attempts;
    ServiceLogRecorder log;
    EXPECT_EQ(Net()->LoginIn("0", "86", "carol", "pw", attempts, 1), -1);
    EXPECT_NE(log.Text().find("Login Fail:-1"), std::string::npos);
    EXPECT_EQ(log.Text().find("Login Success"), std::string::npos);
    EXPECT_EQ(Net()->GetLoginState(), 0);
    EXPECT_TRUE(Posts("/operation").isEmpty());
}

TEST_F(FacadeTest, AnOrderPageRequestOfModeOneIsAnsweredWithoutTraffic) {
    m_dispatch.SetAnswer("LoginIn", FacadeLoginReply("0", [] {
                             Json::Value d(Json::objectValue);
                             d["token"] = "T";
                             return d;
                         }()));
    ZrLoginAttempts attempts;
    ASSERT_EQ(Net()->LoginIn("1", "86", "carol", "pw", attempts, 1), 0);
    ZrNetOrderInfoData form;
    form.union_type = "2";
    form.redirect = "http://shop/redirect";
    QString address, target, message;
    // Counted after the login, which is itself a dispatch call, so that the comparison below
    // covers GetOrderMake alone.
    const int before = DispatchCallsSinceStart();
    EXPECT_EQ(Net()->GetOrderMake(form, address, target, message), 0);
    EXPECT_EQ(address, "http://shop/redirect");
    EXPECT_EQ(DispatchCallsSinceStart(), before);

    // The same form again, but with "0" as the first login argument. Now the order goes to the
    // service: the address comes from the reply's order URL, and the form's redirect travels
    // inside the order instead of being handed straight back.
    ASSERT_EQ(Net()->LoginIn("0", "86", "carol", "pw", attempts, 1), 0);
    Json::Value body(Json::objectValue);
    body["code"] = "0";
    body["data"]["orderurl"] = "http://orders/7";
    m_dispatch.SetAnswer("ValuationOrder", ServiceReply(body));
    address.clear();
    EXPECT_EQ(Net()->GetOrderMake(form, address, target, message), 0);
    EXPECT_EQ(address, "http://orders/7");
    const Json::Value order = JsonOf(LastEnvelope(CallsOf("ValuationOrder")).body.orderinfo);
    EXPECT_EQ(order["union_user"].asString(), "carol");
    EXPECT_EQ(order["redirect"].asString(), "http://shop/redirect");
    EXPECT_EQ(order["tid"].asString(), "354");
}

TEST_F(FacadeTest, TheValuationHandsBackTheFormsQuantityAndSurfaceCode) {
    ASSERT_EQ(LogInUser(), 0);
    Json::Value body(Json::objectValue);
    body["code"] = "0";
    // The valuation is JSON text inside a JSON string, so it has to be parsed a second time. Its
    // bcount of 999 differs from the form's 25 to show which of the two ends up in the result.
    body["data"]["valuationinfo"] = R"({"total":"120.50","bcount":"999","discount_amount":"3"})";
    m_dispatch.SetAnswer("ValuationOrder", ServiceReply(body));
    ZrNetOrderInfoData form;
    form.union_type = "3";
    form.bcount = "25";
    form.color = "Green";
    form.surfaceCode = 14;
    form.redirect = "not sent";
    ZrNetOrderValuationResult result;
    QString message;
    EXPECT_EQ(Net()->GetOrderValuation(form, result, message), 0);
    EXPECT_EQ(result.total, "120.50");
    EXPECT_EQ(result.bcount, "25");
    EXPECT_EQ(result.discount_amount, "3");
    EXPECT_EQ(result.surfaceCode, 14);
    const Json::Value order = JsonOf(LastEnvelope(CallsOf("ValuationOrder")).body.orderinfo);
    EXPECT_EQ(order["bcount"].asString(), "25");
    EXPECT_EQ(order["color"].asString(), "Green");  // sent as the form gives it
    // LogInUser passes " carol " with blanks around it, so the name has been trimmed before it is
    // sent.
    EXPECT_EQ(order["union_user"].asString(), "carol");
    // A missing member reads as an empty string, so this holds whether the redirect is left out or
    // sent empty. GetOrderMake uses the same ValuationOrder call but does send it.
    EXPECT_NE(order["redirect"].asString(), "not sent");
}

TEST_F(FacadeTest, ImpedanceLengthsGoOutInThousandthsAndInverseValuesComeBackInMillimetres) {
    const QString url = m_http.BaseUrl() + "/impedance";
    // One reply serves both directions: the forward call reads "impedance", the inverse call the
    // list "incersevalue".
    m_http.SetReply("/impedance",
                    AnswerWith(R"({"status":"0","msg":"ok","data":{"impedance":"50.25","incersevalue":["50.5"]}})"));
    // W1 and H1 are lengths and are multiplied by 1000, so 0.1 goes out as "100.0000". Er1 is no
    // length and stays 4.3. The target and inverseTarget are set from the start, yet the forward
    // call must send both as zero.
    ImpedanceCalcParameters p;
    p.W1 = 0.1;
    p.Er1 = 4.3;
    p.H1 = 0.2;
    p.target = 90;
    p.structureCode = 3;
    p.inverseTarget = 2;
    QString message;
    double impedance = 0;
    EXPECT_EQ(Net()->CalculationImpedance(p, url, message, impedance), 0);
    EXPECT_DOUBLE_EQ(impedance, 50.25);
    EXPECT_EQ(message, "ok");
    Json::Value posted = JsonOf(m_http.Requests().last().body.toStdString());
    EXPECT_EQ(posted["W1"].asString(), "100.0000");
    EXPECT_EQ(posted["H1"].asString(), "200.0000");
    EXPECT_EQ(posted["Er1"].asString(), "4.3000");
    EXPECT_EQ(posted["impedance"].asString(), "0.0000");
    EXPECT_EQ(posted["incerse"].asInt(), 0);

    // The value already in the list shows that results are appended and not substituted: 7.0 stays
    // first and 50.5 / 1000 = 0.0505 follows it.
    QVector<double> values{7.0};
    EXPECT_EQ(Net()->CalculationImpedanceInverse(p, url, message, values), 0);
    ASSERT_EQ(values.size(), 2);
    EXPECT_DOUBLE_EQ(values[0], 7.0);
    EXPECT_DOUBLE_EQ(values[1], 0.0505);
    posted = JsonOf(m_http.Requests().last().body.toStdString());
    EXPECT_EQ(posted["impedance"].asString(), "90.0000");
    EXPECT_EQ(posted["incerse"].asInt(), 2);
    EXPECT_EQ(posted["calcutype"].asInt(), 3);
}

// The service answers once it has solved: the calls wait as long as the
// client's settings say, each kind its own limit.
TEST_F(FacadeTest, ImpedanceCallsWaitForTheirOwnLimitOfTheClientSettings) {
    ServiceClientSettings& settings = ServiceClientSettings::Instance();
    // The settings are shared by the whole process, so the old limits are kept and put back at the
    // end. The loop uses only EXPECT checks, which do not leave the test early, so the restoring
    // line is reached even after a failed check.
    const int forward = settings.ImpedanceTimeoutMs(false);
    const int inverse = settings.ImpedanceTimeoutMs(true);
    const QString url = m_http.BaseUrl() + "/impedance";
    const QByteArray slow = R"({"status":"0","msg":"ok","data":{"impedance":"50.25","incersevalue":["50.5"]}})";
    // An answer after 1500 ms is too late for a limit of 300 ms and well in time for one of 60000
    // ms. Each row shortens one limit only, so a call that used the other kind's limit would
    // return the wrong code.
    m_http.SetReply("/impedance", AnswerWith(slow, 1500));
    const struct {
        int forwardMs, inverseMs, forwardCode, inverseCode;
    } cases[] = {{300, 60000, -1, 0}, {60000, 300, 0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.forwardMs);
        settings.SetImpedanceTimeouts(c.forwardMs, c.inverseMs);
        ImpedanceCalcParameters p;
        p.structureCode = 1;
        p.inverseTarget = 1;
        QString message;
        double impedance = 0;
        EXPECT_EQ(Net()->CalculationImpedance(p, url, message, impedance), c.forwardCode) << message.toStdString();
        QVector<double> values;
        EXPECT_EQ(Net()->CalculationImpedanceInverse(p, url, message, values), c.inverseCode) << message.toStdString();
    }
    settings.SetImpedanceTimeouts(forward, inverse);
}

TEST_F(FacadeTest, TheAwaitedConversionResultReachesTheLoadingThread) {
    const QString md5 = UploadDesign("board.PcbDoc");
    ASSERT_FALSE(md5.isEmpty());

    ZrLoadJobThread thread;
    Net()->SetLoadJobThread(&thread);
    QSignalSpy delivered(&thread, &ZrLoadJobThread::ConvertCount);
    ResultData foreign;
    // A result with another MD5 must not release the loading thread, even though it reports
    // success.
    foreign.md5 = "not-ours";
    foreign.gerberresult = 0;
    // The check follows at once with no event loop run in between, so a matching result has to
    // reach the thread object during the emit itself. The thread is never started.
    Q_EMIT Client()->processResult(foreign);
    EXPECT_FALSE(thread.HasConvertResult());

    ResultData ours;
    ours.md5 = md5;
    ours.code = 0;
    ours.gerberresult = 0;
    ours.gerberurl = "/cache/gerber/";
    ours.bomurl = "/cache/bom.xlsx";
    ours.coordurl = "/cache/pos.txt";
    Q_EMIT Client()->processResult(ours);
    EXPECT_TRUE(thread.HasConvertResult());
    ASSERT_EQ(delivered.count(), 1);
    EXPECT_EQ(delivered[0][0].toInt(), 0);
    // The thread object is a local of this test, so the facade must let go of its pointer before
    // it is destroyed.
    Net()->SetLoadJobThread(nullptr);
}

TEST_F(FacadeTest, StopEndsTheWaitOfThePendingUploadWithMinusOne) {
    const QString md5 = UploadDesign("stop.PcbDoc");
    ASSERT_FALSE(md5.isEmpty());
    ZrLoadJobThread thread;
    Net()->SetLoadJobThread(&thread);
    QSignalSpy delivered(&thread, &ZrLoadJobThread::ConvertCount);
    QSignalSpy emitted(Client(), &zrDataTransManagement::processResult);
    // The stop takes the same route as a real result: processResult is emitted with the pending
    // upload's MD5, and the loading thread receives -1 through ConvertCount. The upload must be
    // pending and the thread set beforehand.
    Net()->StopProcessResult();
    ASSERT_EQ(emitted.count(), 1);
    EXPECT_EQ(emitted[0][0].value<ResultData>().md5, md5);
    ASSERT_EQ(delivered.count(), 1);
    EXPECT_EQ(delivered[0][0].toInt(), -1);
    Net()->SetLoadJobThread(nullptr);
}

TEST_F(FacadeTest, AFailedUploadReturnsTheClientsCode) {
    QString md5, tool;
    int code = -100;
    OnWorker([&] { code = Net()->UpLoadFile(Path("missing.PcbDoc"), md5, tool); });
    EXPECT_EQ(code, 2);  // not a design the service converts
    // Filled beforehand to show that a failed upload empties both output strings, so a caller
    // cannot mistake an old URL for a new one.
    QString url = "stale", second = "stale";
    EXPECT_EQ(Net()->UploadFileServer(Path("missing.zip"), url, second, "pcb"), 1);
    EXPECT_TRUE(url.isEmpty());
    EXPECT_TRUE(second.isEmpty());
}
