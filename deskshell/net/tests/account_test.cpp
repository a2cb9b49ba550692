/*
 * Tests the service client's account calls: login, order valuation and placement, impedance
 * calculation and usage upload. A test first sets an answer on the dispatch or HTTP recorder, then
 * calls the client, then checks both the returned values and the request that was recorded. The
 * answer therefore has to be set before the call it is meant for. Token, user name and clock
 * offset live in the ServiceState singleton and address and time estimates in
 * ServiceClientSettings, so an earlier call in a test shapes later ones. The tests count on
 * starting as user "alice" with token "TOKEN-A".
 */
#include <gtest/gtest.h>

#include <chrono>

#include "deskshell/net/ServiceCipher.h"
#include "deskshell/net/ServiceEnvelope.h"
#include "deskshell/net/tests/service_test_support.h"

namespace {

// Whole seconds since the epoch, the unit in which the login answer's "severtime" is given below.
std::int64_t NowSecondsForLogin() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A login answer with the given body code and data members.
std::string LoginReply(const char* code, const Json::Value& data) {
    // Code and level go out as text, as the client has to turn them into numbers itself: "3" here
    // is read back as result.level 3. The same shape serves refusals, with a code other than "0".
    Json::Value body(Json::objectValue);
    body["code"] = code;
    body["level"] = "3";
    body["data"] = data;
    return ServiceReply(body);
}

class AccountTest : public ServiceFixture {
protected:
    // Varies just the arguments the tests care about and fixes the rest; the fixed redirect and
    // "dbmd5" values are looked for again in the recorded request.
    bool Login(int type, const QString& user, const QString& password, const QString& mac, ResultData& result) {
        return Client()->loginIn("mode", "86", user, password, mac, "2.0.1", type, "sales", "http://redirect",
                                 "dbmd5", result);
    }
    ServiceEnvelope LastRequest(const std::string& method) const {
        ServiceEnvelope request;
        const auto calls = CallsOf(method);
        // With no recorded call the envelope stays default-built, so the caller's checks fail
        // normally instead of back() reading from an empty list.
        if (!calls.empty()) request.FromJson(calls.back().argument);
        return request;
    }
};

// An order that goes through the service. OrderPlacement changes the union type to "2", clears the
// password and sets a redirect to get the path that sends nothing.
OrderInfoData Order() {
    OrderInfoData order;
    order.union_user = "alice";
    order.union_pwd = "secret";
    order.union_type = "1";
    order.bcount = "5";
    return order;
}

// The order travels as JSON text inside the body, so it needs a parse of its own after the
// envelope's.
Json::Value OrderInfoOf(const ServiceEnvelope& request) {
    return JsonOf(request.body.orderinfo);
}

}  // namespace

// Type 0 with an empty mac, and type 1 with an empty password or user, are refused before anything
// is sent, while type 2 goes out with all three empty. The check for no calls has to stand before
// the type 2 login, which is the first to be recorded.
TEST_F(AccountTest, LoginPreconditionsAndEnvelope) {
    ResultData result;
    EXPECT_FALSE(Login(0, "u", "p", "", result));
    EXPECT_FALSE(Login(1, "u", "", "mac", result));
    EXPECT_FALSE(Login(1, "", "p", "mac", result));
    EXPECT_TRUE(m_dispatch.Calls().empty());
    EXPECT_FALSE(Login(2, "", "", "", result));  // sent; the default answer is no envelope
    EXPECT_EQ(CallsOf("LoginIn").size(), 1u);

    // Expected length of the enciphered password in hex digits, two for each byte of the 16-byte
    // AES blocks. 1 byte fills up to one block, 32 digits; 16 bytes fit exactly and get no extra
    // padding block, still 32; 17 bytes need two blocks, 64.
    const struct {
        const char* password;
        size_t digits;
    } cases[] = {{"p", 32}, {"sixteen-bytes-pw", 32}, {"seventeen-bytes-p", 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        // The result is ignored because the default answer is no envelope; only the recorded
        // request matters here.
        Login(1, "bob", c.password, "mac", result);
        const std::string text = CallsOf("LoginIn").back().argument;
        const Json::Value envelope = JsonOf(text);
        // Checked on the raw JSON, which tells an absent member from an empty one. Order requests,
        // by contrast, do carry a sign.
        EXPECT_FALSE(envelope.isMember("timestamp"));
        EXPECT_FALSE(envelope.isMember("sign"));
        const ServiceBody body = LastRequest("LoginIn").body;
        EXPECT_EQ(body.password.size(), c.digits);
        EXPECT_EQ(body.password.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        // Deciphering must give back the exact password, so the padding may not show up in the
        // text.
        EXPECT_EQ(AesEcbDecryptHex(body.password, ServiceState::Instance().ServiceKey()), c.password);
        EXPECT_EQ(body.userid, "bob");
        EXPECT_EQ(body.type, "1");
        EXPECT_EQ(body.mac, "mac");
        EXPECT_EQ(body.dbmd5, "dbmd5");
        const Json::Value order = JsonOf(body.orderinfo);
        EXPECT_EQ(order["redirect"].asString(), "http://redirect");
        // The client supplies these two itself: the union type is "2" although the login type
        // passed in is 1.
        EXPECT_EQ(order["union_type"].asString(), "2");
        EXPECT_EQ(order["tid"].asString(), "354");
    }
}

TEST_F(AccountTest, SuccessfulLoginSetsTokenClockEstimatesAndUser) {
    Json::Value data(Json::objectValue);
    data["token"] = "TOKEN-NEW";
    data["severtime"] = std::to_string(NowSecondsForLogin() - 100);
    data["adtranstime"] = "30";
    data["padstranstime"] = "40";
    data["proteltranstime"] = "50";
    data["allegrotranstime"] = "60";
    data["pcbcount"] = "7";
    data["gerbercount"] = "8";
    data["username"] = "Bob B.";
    data["orderurl"] = "http://orders";
    data["tipinfo"]["appver"] = "2.1";
    data["tipinfo"]["status"] = "1";
    data["tipinfo"]["contents"].append("line one");
    data["tipinfo"]["contents"].append("line two");
    m_dispatch.SetAnswer("LoginIn", LoginReply("0", data));
    ResultData result;
    // Old tip lines must be replaced, not added to; the check below expects just the two new ones.
    result.tipContents = {"old line"};
    ASSERT_TRUE(Login(1, "bob", "pw", "mac", result));
    EXPECT_EQ(ServiceState::Instance().AccessToken(), "TOKEN-NEW");
    // The state keeps the name typed at login, "bob", while the answer's display name "Bob B."
    // goes only into the result.
    EXPECT_EQ(ServiceState::Instance().UserName(), "bob");
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.level, 3);
    EXPECT_EQ(result.pcbcount, 7);
    EXPECT_EQ(result.gerbercount, 8);
    EXPECT_EQ(result.username, "Bob B.");
    EXPECT_EQ(result.orderurl, "http://orders");
    EXPECT_EQ(result.tipAppver, "2.1");
    EXPECT_EQ(result.tipStatus, 1);
    EXPECT_EQ(result.tipContents, (QVector<QString>{"line one", "line two"}));
    const ServiceClientSettings& settings = ServiceClientSettings::Instance();
    EXPECT_EQ(settings.TransTime("AD"), 30);
    EXPECT_EQ(settings.TransTime("PADS"), 40);
    EXPECT_EQ(settings.TransTime("Protel"), 50);
    EXPECT_EQ(settings.TransTime("Allegro"), 60);
    // Later timestamps run on the service's clock, 100 s behind.
    const std::int64_t stamp = std::stoll(MakeTimestamp());
    // Both sides are cut to whole seconds and the clock is read again after the login, so they may
    // differ by a second or so; the tolerance of 2 absorbs that.
    EXPECT_NEAR(static_cast<double>(stamp), static_cast<double>(NowSecondsForLogin() - 100), 2.0);
}

// The client's log of a login whose answer carries "access_token", "pwd"
// and "token" members (and whose request carries the enciphered password)
// holds none of their values, while the rest of the texts stay readable.
TEST_F(AccountTest, LoginLogKeepsNoSecret) {
    Json::Value data(Json::objectValue);
    data["token"] = "TOKEN-IN-LOG";
    data["access_token"] = "ACCESS-IN-LOG";
    // Nested one level deeper than the tokens, so hiding only the top members of the data would
    // not be enough.
    data["account"]["pwd"] = "PWD-IN-LOG";
    data["username"] = "Bob B.";
    m_dispatch.SetAnswer("LoginIn", LoginReply("0", data));
    ServiceLogRecorder log;
    ResultData result;
    ASSERT_TRUE(Login(1, "bob", "pw", "mac", result));
    const std::string password = LastRequest("LoginIn").body.password;
    // An empty text is found at position 0 of every string, so without this check the loop below
    // would fail for the wrong reason.
    ASSERT_FALSE(password.empty());
    const std::string text = log.Text();
    // These two checks prove that the exchange was logged at all; an empty log would pass the
    // search for secrets.
    EXPECT_NE(text.find("sendthriftdata recv"), std::string::npos) << text;
    EXPECT_NE(text.find("Bob B."), std::string::npos) << text;
    for (const std::string& secret : {std::string("TOKEN-IN-LOG"), std::string("ACCESS-IN-LOG"),
                                      std::string("PWD-IN-LOG"), password})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << "\n" << text;
}

TEST_F(AccountTest, RefusedLoginsAndKeptValues) {
    // 42 and the tip values below are markers: the test later checks that they survive answers
    // which must not change them.
    ServiceState::Instance().SetClockOffset(42);
    ResultData result;
    result.tipStatus = 9;
    result.tipContents = {"as given"};

    // Code 1004 without a token: the token is gone, so later requests carry none.
    Json::Value refused(Json::objectValue);
    refused["remainlogingcnt"] = "2";
    m_dispatch.SetAnswer("LoginIn", LoginReply("1004", refused));
    EXPECT_FALSE(Login(1, "bob", "wrong", "mac", result));
    EXPECT_EQ(result.code, 1004);
    EXPECT_EQ(result.remainlogingcnt, 2);
    EXPECT_EQ(ServiceState::Instance().AccessToken(), "");
    // The refused login drops the token but leaves the user name of the earlier session in place.
    EXPECT_EQ(ServiceState::Instance().UserName(), "alice");
    OrderValuationResult valuation;
    QString message;
    // Called only to get a request recorded after the token was dropped; its own outcome is not
    // checked.
    Client()->OrderValuation(Order(), valuation, message);
    EXPECT_EQ(JsonOf(JsonOf(CallsOf("ValuationOrder").back().argument)["body"].asString()).isMember("token"),
              false);

    // A token without a service time (or with a malformed one) keeps the offset.
    for (const char* severtime : {"", "12abc", "1e9"}) {
        SCOPED_TRACE(severtime);
        Json::Value data(Json::objectValue);
        data["token"] = "TOKEN-B";
        // The empty text stands for leaving the member out. The other two begin with digits, so a
        // parser that stops at the first odd character would read 12 or 1 and move the offset.
        if (*severtime) data["severtime"] = severtime;
        data["tipinfo"]["appver"] = "";
        data["tipinfo"]["status"] = "1";
        data["tipinfo"]["contents"].append("ignored");
        m_dispatch.SetAnswer("LoginIn", LoginReply("0", data));
        EXPECT_TRUE(Login(1, "bob", "pw", "mac", result));
        EXPECT_EQ(ServiceState::Instance().ClockOffset(), 42);
        // An empty tip version leaves the tip as the caller gave it.
        EXPECT_EQ(result.tipStatus, 9);
        EXPECT_EQ(result.tipContents, QVector<QString>{"as given"});
    }

    // No service, or an answer that is no envelope.
    m_dispatch.SetAnswer("LoginIn", "not an envelope");
    EXPECT_FALSE(Login(1, "bob", "pw", "mac", result));
    // Points the client at a port where nothing listens. The setting holds for the calls that
    // follow, so this case comes last.
    ServiceClientSettings::Instance().SetService("127.0.0.1", UnusedLoopbackPort(), 1000, 5000);
    EXPECT_FALSE(Login(1, "bob", "pw", "mac", result));
}

// The return value tells the failures apart: the service's own code when it refuses, 3 when the
// valuation text is not JSON, 2 when the answer is no envelope and 1 when the service cannot be
// reached. A refusal leaves the result as it was.
TEST_F(AccountTest, OrderValuationResults) {
    OrderValuationResult result;
    result.total = "untouched";
    QString message;
    Json::Value body(Json::objectValue);
    body["code"] = "1005";
    body["msg"] = "invalid token";
    m_dispatch.SetAnswer("ValuationOrder", ServiceReply(body));
    EXPECT_EQ(Client()->OrderValuation(Order(), result, message), 1005);
    EXPECT_EQ(message, "invalid token");
    EXPECT_EQ(result.total, "untouched");
    const ServiceEnvelope request = LastRequest("ValuationOrder");
    EXPECT_FALSE(request.sign.empty());
    EXPECT_EQ(request.body.token, "TOKEN-A");
    const Json::Value order = OrderInfoOf(request);
    EXPECT_EQ(order["bcount"].asString(), "5");
    EXPECT_EQ(AesEcbDecryptHex(order["union_pwd"].asString(), ServiceState::Instance().ServiceKey()), "secret");

    body["code"] = "0";
    body["data"]["valuationinfo"] = "not JSON";
    m_dispatch.SetAnswer("ValuationOrder", ServiceReply(body));
    EXPECT_EQ(Client()->OrderValuation(Order(), result, message), 3);

    // The valuation is JSON text held in a string member, so the answer can be a good envelope and
    // still fail at this second parse, as in the case before.
    body["data"]["valuationinfo"] = R"({"total":"120.50","weight":"0.30","shipdate":"3"})";
    m_dispatch.SetAnswer("ValuationOrder", ServiceReply(body));
    EXPECT_EQ(Client()->OrderValuation(Order(), result, message), 0);
    EXPECT_EQ(result.total, "120.50");
    EXPECT_EQ(result.shipdate, "3");

    m_dispatch.SetAnswer("ValuationOrder", "no envelope");
    EXPECT_EQ(Client()->OrderValuation(Order(), result, message), 2);
    ServiceClientSettings::Instance().SetService("127.0.0.1", UnusedLoopbackPort(), 1000, 5000);
    EXPECT_EQ(Client()->OrderValuation(Order(), result, message), 1);
}

// An order of union type "2" without a password takes its address from its own redirect and sends
// nothing. Otherwise the order goes out as "ValuationOrder", and an order address in the answer
// decides success: code 1002 with one gives 0, without one it gives 1002.
TEST_F(AccountTest, OrderPlacement) {
    QString url;
    QString target;
    QString message;
    OrderInfoData shortcut = Order();
    shortcut.union_type = "2";
    shortcut.union_pwd.clear();
    shortcut.redirect = "http://order.page/direct";
    EXPECT_EQ(Client()->OrderMake(shortcut, url, target, message), 0);
    EXPECT_EQ(url, "http://order.page/direct");
    EXPECT_TRUE(m_dispatch.Calls().empty());

    Json::Value body(Json::objectValue);
    body["code"] = "1002";
    body["msg"] = "too many requests";
    body["data"]["orderurl"] = "http://order.page/42";
    body["data"]["target"] = "_blank";
    m_dispatch.SetAnswer("ValuationOrder", ServiceReply(body));
    EXPECT_EQ(Client()->OrderMake(Order(), url, target, message), 0);
    EXPECT_EQ(url, "http://order.page/42");
    EXPECT_EQ(target, "_blank");

    body["data"] = Json::Value(Json::objectValue);
    m_dispatch.SetAnswer("ValuationOrder", ServiceReply(body));
    EXPECT_EQ(Client()->OrderMake(Order(), url, target, message), 1002);
    EXPECT_EQ(message, "too many requests");
}

TEST_F(AccountTest, OrderPcbDataIsUploadedAsArchive) {
    m_http.SetReply("/upload", AnswerWith(R"({"code":"0","data":{"pcburl":"http://files.example/pcb"}})"));
    Json::Value body(Json::objectValue);
    body["code"] = "0";
    body["data"]["orderurl"] = "http://order.page/1";
    m_dispatch.SetAnswer("ValuationOrder", ServiceReply(body));
    // The upper-case extension checks that archives are recognised whatever the case of their
    // ending.
    WriteFileBytes(Path("board.RAR"), "rar bytes");
    WriteFileBytes(Path("board.pcb"), "pcb bytes");
    WriteFileBytes(Path("b1/top.gbr"), "G04 top*");
    const struct {
        QString path;
        const char* name;      // pcb_file_name of the order, "" for none
        const char* uploaded;  // file name of the uploaded part
    } cases[] = {
        {Path("board.RAR"), "board.RAR", "board.RAR"},
        {Path("board.pcb"), "board.zip", "board.zip"},
        {Path("b1"), "b1.zip", "b1.zip"},
        {Path("missing.pcb"), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int uploadsBefore = m_http.Requests().size();
        OrderInfoData order = Order();
        order.pcbLocalPath = c.path;
        QString url;
        QString target;
        QString message;
        ASSERT_EQ(Client()->OrderMake(order, url, target, message), 0);
        const Json::Value sent = OrderInfoOf(LastRequest("ValuationOrder"));
        EXPECT_FALSE(sent.isMember("pcbLocalPath"));
        // A path that does not exist does not stop the order: the call still returns 0, but
        // nothing is uploaded and the order names no file.
        if (*c.name == '\0') {
            EXPECT_EQ(m_http.Requests().size(), uploadsBefore);
            EXPECT_FALSE(sent.isMember("pcb_file_name"));
            EXPECT_FALSE(sent.isMember("pcb_file_path"));
            continue;
        }
        // Must stop the test on failure, since the lines below read the last request and its parts
        // by position.
        ASSERT_EQ(m_http.Requests().size(), uploadsBefore + 1);
        const netkit::HttpRequest upload = m_http.Requests().last();
        EXPECT_TRUE(upload.parts.at(2).fileName.endsWith(c.uploaded)) << upload.parts.at(2).fileName.constData();
        EXPECT_EQ(upload.parts.at(1).data, "pcbfile");
        EXPECT_EQ(sent["pcb_file_name"].asString(), c.name);
        EXPECT_EQ(sent["pcb_file_path"].asString(), "http://files.example/pcb");
    }
    // The archive itself travels unchanged; files and folders are zipped.
    EXPECT_EQ(m_http.Requests().at(0).parts.at(2).data, "rar bytes");
    // Requests are numbered in the order of the cases, so 1 is the board file; "PK" are the first
    // bytes of a zip archive.
    EXPECT_TRUE(m_http.Requests().at(1).parts.at(2).data.startsWith("PK"));
    EXPECT_TRUE(QFile::exists(Cache() + "/tmpUpdateDir/b1.zip"));
}

TEST_F(AccountTest, ImpedanceCalculation) {
    ImpedanceRequest request;
    request.W1 = 5.5;
    ImpedanceResponse response;
    // The value given here stays and the answer's are added behind it, giving 1.0, 49.5, 50.5,
    // unlike the tip lines of a login, which are replaced.
    response.incersevalue = {1.0};
    const QString url = m_http.BaseUrl() + "/impedance";
    m_http.SetReply("/impedance",
                    AnswerWith(R"({"status":"0","msg":"ok","data":{"impedance":"50.25","incersevalue":["49.5","50.5"]}})"));
    EXPECT_EQ(Client()->CalculationImpedance(request, url, response, kAnsweredLimitMs), 0);
    EXPECT_EQ(response.status, 0);
    EXPECT_EQ(response.msg, "ok");
    EXPECT_DOUBLE_EQ(response.impedance, 50.25);
    EXPECT_EQ(response.incersevalue, (QVector<double>{1.0, 49.5, 50.5}));
    const Json::Value posted = JsonOf(m_http.Requests().last().body.toStdString());
    // Numbers are posted as text with four decimals, so 5.5 becomes "5.5000".
    EXPECT_EQ(posted["W1"].asString(), "5.5000");
    EXPECT_EQ(posted["sign"].asString().size(), 32u);

    m_http.SetReply("/impedance", AnswerWith("not JSON"));
    EXPECT_EQ(Client()->CalculationImpedance(request, url, response, kAnsweredLimitMs), -2);
    EXPECT_EQ(response.msg, "parse response error");
    // Still the value of the first call: a failed parse changes the message but not the impedance,
    // so callers have to go by the return code.
    EXPECT_EQ(response.impedance, 50.25);

    const QString nowhere = QString("http://127.0.0.1:%1/impedance").arg(UnusedLoopbackPort());
    EXPECT_EQ(Client()->CalculationImpedance(request, nowhere, response, 3000), -1);
    EXPECT_EQ(response.status, -1);
    EXPECT_EQ(response.msg, "post data error");
}

TEST_F(AccountTest, UsageRecordsPlainOrEnciphered) {
    QVector<OperationRecorde> records(2);
    records[0].unionuser = "alice";
    records[0].operationtype = "audit";
    records[1].desc = "second";
    const QString url = m_http.BaseUrl() + "/usage";
    // Only 1 enciphers; 2 is sent as plainly as 0. The flag is handed over in a copy to check that
    // the call leaves it unchanged.
    for (int encrypt : {0, 1, 2}) {
        SCOPED_TRACE(encrypt);
        int flag = encrypt;
        EXPECT_EQ(Client()->UploadOperationdata(records, url, flag), 0);
        EXPECT_EQ(flag, encrypt);
        const QByteArray posted = m_http.Requests().last().body;
        const Json::Value document = JsonOf(posted.toStdString());
        if (encrypt != 1) {
            ASSERT_TRUE(document["optrecord"].isArray());
            EXPECT_EQ(document["optrecord"].size(), 2u);
            EXPECT_EQ(document["optrecord"][0]["unionuser"].asString(), "alice");
            continue;
        }
        EXPECT_EQ(document.getMemberNames(), std::vector<std::string>{"log"});
        EXPECT_TRUE(posted.startsWith("{\"log\":\""));
        const QByteArray cipher = QByteArray::fromBase64(QByteArray::fromStdString(document["log"].asString()));
        // Needed beside the next check, as an empty cipher text would pass it: 0 % 16 is 0.
        EXPECT_GT(cipher.size(), 0);
        EXPECT_EQ(cipher.size() % 16, 0);
    }
    // The same records serve all three uploads, so the call may not use them up.
    EXPECT_EQ(records.size(), 2);
}
