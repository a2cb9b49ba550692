/*
 * Fixes the exact JSON that the client sends to its services and the way it reads their replies.
 * Most tests fill a plain data structure, convert it to its wire form and compare the text with a
 * literal, so a change of member order, escaping or number format shows at once. Keys and tokens
 * live in shared state reached through ServiceStateGuard::State(), so they must be set before a
 * request is built or signed. The impedance signature is also recomputed by a Python script,
 * independent of the C++ code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QFile>

#include "deskshell/net/ServiceImpedance.h"
#include "deskshell/net/ServiceJson.h"
#include "deskshell/net/ServiceOrder.h"
#include "deskshell/net/ServiceRequests.h"
#include "deskshell/net/ServiceUsage.h"
#include "net_test_support.h"

namespace {

// The sign of timestamp "1700000000" and nonce "abcdefghijklmnop" under the
// default service key, from openssl enc -aes-128-ecb -nopad over the
// zero-filled 26 bytes.
const char kSign[] = "E3E4E9AFB6DA8A559F06784AAD5D6FABDC9DD8264C0254A30D422C5910C4C90B";

// The client-wide values of a logged-in user "alice".
class ServiceRequestTest : public ::testing::Test {
protected:
    // The expected texts below depend on these values: kSign holds for this service key only, and
    // the token and the user name appear in the request bodies.
    void SetUp() override {
        ServiceStateGuard::State().SetServiceKey("P94K2M7N3B8v5d6h");
        ServiceStateGuard::State().SetAccessToken("T0KEN123");
        ServiceStateGuard::State().SetUserName("alice");
    }

    // Fixed timestamp and nonce make the signature repeatable. One kSign fits requests with quite
    // different bodies, because the signature covers only these two: 10 + 16 = 26 bytes,
    // zero-filled to 32, give 64 hex digits. The timestamp is sent along, while the nonce does not
    // show in the JSON. EXPECT is used because ASSERT cannot return from a function that has a
    // result.
    static std::string Signed(ServiceEnvelope envelope) {
        SignEnvelope(envelope, "1700000000", "abcdefghijklmnop");
        EXPECT_EQ(envelope.sign, kSign);
        return envelope.ToJson();
    }

    static OrderInfoData SampleOrder() {
        OrderInfoData order;
        order.union_user = QStringLiteral("alice");
        order.union_pwd = QStringLiteral("pa55word");
        order.union_id = QStringLiteral("10086");
        order.union_type = QStringLiteral("1");
        order.bwidth = QStringLiteral("100");
        order.blength = QStringLiteral("80");
        order.bcount = QStringLiteral("5");
        order.blayer = QStringLiteral("2");
        order.color = QStringLiteral("绿色");
        order.note = QStringLiteral("急件");
        // A path on the user's machine. The expected requests do not contain it, so it must stay
        // local.
        order.pcbLocalPath = QStringLiteral("/home/alice/board.zip");
        return order;
    }

    ServiceStateGuard m_guard;
};

}  // namespace

TEST_F(ServiceRequestTest, LoginRequest) {
    LoginRequestFields fields;
    fields.loginmode = "1";
    fields.areacode = "86";
    fields.userid = "alice";
    fields.password = "secret";
    fields.mac = "00-11-22-33-44-55";
    fields.appver = "2.1.0";
    fields.type = 1;
    fields.salesman = "web";
    fields.redirect = "https://example.invalid/order";
    fields.dbmd5 = "d41d8cd98f00b204e9800998ecf8427e";
    // An unsigned envelope leaves out sign and timestamp altogether, while an empty backurl inside
    // the body is still written. The body is JSON kept as a string and orderinfo is a string
    // within it, hence the doubled escapes. The order part consists of the defaults of
    // ServiceOrderInfo plus redirect, tid and union_type, and the number 1 in type goes out as the
    // text "1".
    EXPECT_EQ(
        MakeLoginRequest(fields).ToJson(),
        R"json({"body":"{\"appver\":\"2.1.0\",\"areacode\":\"86\",\"backurl\":\"\",\"dbmd5\":\"d41d8cd98f00b204e9800998ecf8427e\",\"loginmode\":\"1\",\"mac\":\"00-11-22-33-44-55\",\"orderinfo\":\"{\\\"bankong\\\":\\\"0\\\",\\\"bga\\\":\\\"0\\\",\\\"blind\\\":\\\"0\\\",\\\"charcolor\\\":\\\"白色\\\",\\\"cjarea\\\":\\\"0%\\\",\\\"color\\\":\\\"绿色\\\",\\\"copper\\\":\\\"1\\\",\\\"cover\\\":\\\"过孔盖油\\\",\\\"express\\\":\\\"顺丰快递\\\",\\\"impendance\\\":\\\"0\\\",\\\"invoice_type\\\":\\\"不需要\\\",\\\"lineweight\\\":\\\"6\\\",\\\"pbnum\\\":\\\"1\\\",\\\"redirect\\\":\\\"https://example.invalid/order\\\",\\\"spray\\\":\\\"有铅喷锡\\\",\\\"testpoint\\\":\\\"0\\\",\\\"tid\\\":\\\"354\\\",\\\"union_type\\\":\\\"2\\\",\\\"units\\\":\\\"1\\\",\\\"vias\\\":\\\"0.3\\\"}\",\"password\":\"CA4248B2F3D69697DACDF74F8A3B9D3F\",\"salesman\":\"web\",\"type\":\"1\",\"userid\":\"alice\"}","version":"V1.5"})json");

    // The password is one block up to 16 bytes, two up to 32; none stays none.
    const struct {
        // Each 16-byte block gives 32 hex digits. A password of exactly 16 bytes stays at one
        // block, so no extra padding block is added as PKCS#7 would do; 17 bytes need a second
        // block and give 64 digits.
        std::string password;
        std::size_t digits;
    } passwords[] = {{"", 0}, {"p", 32}, {std::string(16, 'p'), 32}, {std::string(17, 'p'), 64}};
    for (const auto& c : passwords) {
        fields.password = c.password;
        EXPECT_EQ(MakeLoginRequest(fields).body.password.size(), c.digits) << c.password;
    }
}

TEST_F(ServiceRequestTest, ValuationAndPlacementRequests) {
    ServiceOrderInfo valuation;
    valuation.FromOrderInfoData(SampleOrder());
    // Order texts that SampleOrder leaves empty are missing from the JSON. The password goes out
    // as 32 hex digits, one encrypted block for its 8 bytes.
    EXPECT_EQ(
        Signed(MakeOrderRequest(valuation.ToJson())),
        R"json({"body":"{\"backurl\":\"\",\"orderinfo\":\"{\\\"bcount\\\":\\\"5\\\",\\\"blayer\\\":\\\"2\\\",\\\"blength\\\":\\\"80\\\",\\\"bwidth\\\":\\\"100\\\",\\\"color\\\":\\\"绿色\\\",\\\"note\\\":\\\"急件\\\",\\\"union_id\\\":\\\"10086\\\",\\\"union_pwd\\\":\\\"2174CF5F592FB5319F7DC9626C98BB7C\\\",\\\"union_type\\\":\\\"1\\\",\\\"union_user\\\":\\\"alice\\\"}\",\"token\":\"T0KEN123\",\"userid\":\"alice\"}","sign":"E3E4E9AFB6DA8A559F06784AAD5D6FABDC9DD8264C0254A30D422C5910C4C90B","timestamp":"1700000000","version":"V1.5"})json");

    ServiceOrderInfo placement;
    placement.FromOrderInfoData(SampleOrder());
    // The file members must be set after FromOrderInfoData, which clears whatever they held
    // before. Apart from these two members the placement request equals the valuation request.
    placement.pcb_file_path = "https://files.invalid/a.zip";
    placement.pcb_file_name = "a.zip";
    EXPECT_EQ(
        Signed(MakeOrderRequest(placement.ToJson())),
        R"json({"body":"{\"backurl\":\"\",\"orderinfo\":\"{\\\"bcount\\\":\\\"5\\\",\\\"blayer\\\":\\\"2\\\",\\\"blength\\\":\\\"80\\\",\\\"bwidth\\\":\\\"100\\\",\\\"color\\\":\\\"绿色\\\",\\\"note\\\":\\\"急件\\\",\\\"pcb_file_name\\\":\\\"a.zip\\\",\\\"pcb_file_path\\\":\\\"https://files.invalid/a.zip\\\",\\\"union_id\\\":\\\"10086\\\",\\\"union_pwd\\\":\\\"2174CF5F592FB5319F7DC9626C98BB7C\\\",\\\"union_type\\\":\\\"1\\\",\\\"union_user\\\":\\\"alice\\\"}\",\"token\":\"T0KEN123\",\"userid\":\"alice\"}","sign":"E3E4E9AFB6DA8A559F06784AAD5D6FABDC9DD8264C0254A30D422C5910C4C90B","timestamp":"1700000000","version":"V1.5"})json");
}

TEST_F(ServiceRequestTest, ConversionUploadAndPollRequests) {
    const std::string md5 = "0123456789abcdef0123456789abcdef";
    // The numeric conversion type is written as the text "7". The token and user name come from
    // the shared state, not from the arguments.
    EXPECT_EQ(
        Signed(MakeConversionRequest(7, "AD", md5)),
        R"json({"body":"{\"backurl\":\"\",\"md5\":\"0123456789abcdef0123456789abcdef\",\"pushflag\":\"1\",\"token\":\"T0KEN123\",\"transTool\":\"AD\",\"transtype\":\"7\",\"userid\":\"alice\"}","sign":"E3E4E9AFB6DA8A559F06784AAD5D6FABDC9DD8264C0254A30D422C5910C4C90B","timestamp":"1700000000","version":"V1.5"})json");
    EXPECT_EQ(
        Signed(MakeUploadRequest()),
        R"json({"body":"{\"backurl\":\"\",\"token\":\"T0KEN123\",\"updatetype\":\"1\",\"userid\":\"alice\"}","sign":"E3E4E9AFB6DA8A559F06784AAD5D6FABDC9DD8264C0254A30D422C5910C4C90B","timestamp":"1700000000","version":"V1.5"})json");
    // The poll carries the token stored with the conversion, not the current one.
    ServiceStateGuard::State().SetAccessToken("NEWER");
    // With "NEWER" as the current token, the old one can only come from the argument. Unlike the
    // two requests above, a poll has no userid member.
    EXPECT_EQ(
        Signed(MakePollRequest("T0KEN123", md5)),
        R"json({"body":"{\"backurl\":\"\",\"md5\":\"0123456789abcdef0123456789abcdef\",\"token\":\"T0KEN123\"}","sign":"E3E4E9AFB6DA8A559F06784AAD5D6FABDC9DD8264C0254A30D422C5910C4C90B","timestamp":"1700000000","version":"V1.5"})json");
}

TEST(ServiceOrderInfo, DefaultsAndFilling) {
    ServiceStateGuard guard;
    EXPECT_EQ(
        ServiceOrderInfo().ToJson(),
        R"json({"bankong":"0","bga":"0","blind":"0","charcolor":"白色","cjarea":"0%","color":"绿色","copper":"1","cover":"过孔盖油","express":"顺丰快递","impendance":"0","invoice_type":"不需要","lineweight":"6","pbnum":"1","spray":"有铅喷锡","testpoint":"0","units":"1","vias":"0.3"})json");

    // A new object starts with the defaults checked above, but filling it copies empty texts as
    // well. An empty order therefore wipes both the defaults and the path set beforehand, and as
    // empty members are not written, "{}" remains.
    ServiceOrderInfo empty;
    empty.pcb_file_path = "set before";
    empty.FromOrderInfoData(OrderInfoData());
    EXPECT_EQ(empty.ToJson(), "{}");

    // The last password has two characters that take six bytes in UTF-8, which still fit one
    // block.
    const struct {
        const char* password;
        std::size_t digits;
    } passwords[] = {{"", 0}, {"x", 32}, {"0123456789abcdef", 32}, {"0123456789abcdefg", 64}, {"口令", 32}};
    for (const auto& c : passwords) {
        OrderInfoData order;
        order.union_pwd = QString::fromUtf8(c.password);
        ServiceOrderInfo wire;
        wire.FromOrderInfoData(order);
        EXPECT_EQ(wire.union_pwd.size(), c.digits) << c.password;
        EXPECT_EQ(wire.union_pwd.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        // An absent password must leave no member at all, rather than one with an empty text.
        EXPECT_EQ(wire.ToJson().find("union_pwd") != std::string::npos, c.digits > 0);
    }
}

// A table of member pointers pairs each order text with its JSON name. Each member is given a
// value that contains its own name, so two members exchanged in the conversion would show up,
// which equal sample values would hide. A new order text needs a row here.
TEST(ServiceOrderInfo, EveryOrderTextGoesUnderItsOwnName) {
    const struct {
        QString OrderInfoData::*member;
        const char* name;
    } fields[] = {
        {&OrderInfoData::union_user, "union_user"},
        {&OrderInfoData::union_id, "union_id"},
        {&OrderInfoData::union_type, "union_type"},
        {&OrderInfoData::bwidth, "bwidth"},
        {&OrderInfoData::blength, "blength"},
        {&OrderInfoData::bcount, "bcount"},
        {&OrderInfoData::bheight, "bheight"},
        {&OrderInfoData::blayer, "blayer"},
        {&OrderInfoData::lineweight, "lineweight"},
        {&OrderInfoData::pbnum, "pbnum"},
        {&OrderInfoData::testpoint, "testpoint"},
        {&OrderInfoData::color, "color"},
        {&OrderInfoData::charcolor, "charcolor"},
        {&OrderInfoData::spray, "spray"},
        {&OrderInfoData::cover, "cover"},
        {&OrderInfoData::copper, "copper"},
        {&OrderInfoData::test, "test"},
        {&OrderInfoData::deltime, "deltime"},
        {&OrderInfoData::vias, "vias"},
        {&OrderInfoData::bankong, "bankong"},
        {&OrderInfoData::impendance, "impendance"},
        {&OrderInfoData::bga, "bga"},
        {&OrderInfoData::blind, "blind"},
        {&OrderInfoData::address, "address"},
        {&OrderInfoData::express, "express"},
        {&OrderInfoData::invoice_type, "invoice_type"},
        {&OrderInfoData::insidecopper, "insidecopper"},
        {&OrderInfoData::board_tg, "board_tg"},
        {&OrderInfoData::zknum, "zknum"},
        {&OrderInfoData::cjh, "cjh"},
        {&OrderInfoData::cjarea, "cjarea"},
        {&OrderInfoData::units, "units"},
        {&OrderInfoData::layoutx, "layoutx"},
        {&OrderInfoData::layouty, "layouty"},
        {&OrderInfoData::redirect, "redirect"},
        {&OrderInfoData::tid, "tid"},
        {&OrderInfoData::note, "note"},
    };
    OrderInfoData order;
    for (const auto& field : fields) order.*field.member = QStringLiteral("值 ") + QString::fromLatin1(field.name);
    order.pcbLocalPath = QStringLiteral("/local/board.zip");
    ServiceOrderInfo wire;
    wire.FromOrderInfoData(order);
    const std::string text = wire.ToJson();
    Json::Value root;
    ASSERT_TRUE(ServiceJsonRead(text, root));
    for (const auto& field : fields) EXPECT_EQ(TextMember(root, field.name), std::string("值 ") + field.name);
    // The count catches members that are sent without being in the table. The password is not set,
    // so it adds none.
    EXPECT_EQ(root.size(), std::size(fields)) << text;
    EXPECT_EQ(text.find("/local/board.zip"), std::string::npos);
    // None of the names in the table contains "pcb", so a match could only come from the file
    // members or the local path.
    EXPECT_EQ(text.find("pcb"), std::string::npos);
}

TEST(ServiceValuationInfo, NumberMemberRuleAndCopy) {
    ServiceValuationInfo valuation;
    // The two raw literals join into one JSON text. A string is taken as it is, so "100.456" keeps
    // its three decimals, while the number 100.456 is rounded to 100.46. A whole number gets no
    // decimals, even when written as 1e2; other numbers get exactly two, so 12.5 becomes 12.50 and
    // -3.999 becomes -4.00. The return value is 0 on success and -1 for text that is not JSON.
    ASSERT_EQ(valuation.FromJson(R"({"total":100.456,"weight":"100.456","testfee":12,"plate":12.5,)"
                                 R"("gch":1e2,"clc":null,"bgafee":[1],"discount_amount":"九折","deltime":-3.999})"),
              0);
    EXPECT_EQ(valuation.total, "100.46");
    EXPECT_EQ(valuation.weight, "100.456");
    EXPECT_EQ(valuation.testfee, "12");
    EXPECT_EQ(valuation.plate, "12.50");
    EXPECT_EQ(valuation.gch, "100");
    // The joined text is empty only if all three are: null, an array and a member that is missing
    // each give an empty text.
    EXPECT_EQ(valuation.clc + valuation.bgafee + valuation.m, "");
    EXPECT_EQ(valuation.deltime, "-4.00");

    OrderValuationResult result;
    result.m = QStringLiteral("overwritten");
    // The copy also carries over empty texts, so a result that is used again keeps nothing of an
    // earlier valuation.
    valuation.ToOrderValuationResult(result);
    EXPECT_EQ(result.total, QStringLiteral("100.46"));
    EXPECT_EQ(result.testfee, QStringLiteral("12"));
    EXPECT_EQ(result.plate, QStringLiteral("12.50"));
    EXPECT_EQ(result.discount_amount, QStringLiteral("九折"));
    EXPECT_EQ(result.deltime, QStringLiteral("-4.00"));
    EXPECT_TRUE(result.m.isEmpty());

    // A failed read leaves the members as they were, here empty.
    ServiceValuationInfo bad;
    EXPECT_EQ(bad.FromJson(""), -1);
    EXPECT_EQ(bad.FromJson("total=1"), -1);
    EXPECT_EQ(bad.total, "");
}

TEST(ServiceImpedance, ZeroRequestCarriesEveryMemberAndOneLineFeed) {
    ServiceStateGuard guard;
    // An empty constant still leaves "key=" at the end of the signed text, so the sign below can
    // be checked by hand.
    ServiceStateGuard::State().SetImpedanceSignKey("");
    ServiceImpedanceRequest request;
    request.FromImpedanceRequest(ImpedanceRequest());
    // sign = MD5 of "C1=0.0000&...&version=1.0&key=" (md5sum).
    EXPECT_EQ(request.ToJson(),
              "{\"C1\":\"0.0000\",\"C2\":\"0.0000\",\"C3\":\"0.0000\",\"CEr\":\"0.0000\",\"D1\":\"0.0000\","
              "\"Er1\":\"0.0000\",\"Er2\":\"0.0000\",\"Er3\":\"0.0000\",\"Er4\":\"0.0000\",\"H1\":\"0.0000\","
              "\"H2\":\"0.0000\",\"H3\":\"0.0000\",\"H4\":\"0.0000\",\"S1\":\"0.0000\",\"T1\":\"0.0000\","
              "\"W1\":\"0.0000\",\"W2\":\"0.0000\",\"calcutype\":1,\"impedance\":\"0.0000\",\"incerse\":0,"
              "\"sign\":\"f7fbb14443d0012deba66bcab6969793\",\"unionuser\":\"\",\"version\":\"1.0\"}\n");
}

namespace {

// Values that try the number format: a whole one, a fraction, a negative one, and in W2 five
// decimals where the wire form has room for four. The user name is not ASCII, so the signature has
// to agree on the encoding too. Sizes not set here stay zero but are still sent.
ImpedanceRequest SampleImpedance() {
    ImpedanceRequest request;
    request.calcutype = 3;
    request.incerse = 1;
    request.CEr = 4.2;
    request.T1 = 35;
    request.W1 = 0.1;
    request.W2 = 127.00005;
    request.H1 = -2.5;
    request.impedance = 50;
    request.unionuser = QStringLiteral("张三");
    return request;
}

}  // namespace

TEST(ServiceImpedance, FilledRequestAndItsSignature) {
    ServiceStateGuard guard;
    ServiceStateGuard::State().SetImpedanceSignKey("0123456789abcdef0123456789abcdef");
    ServiceImpedanceRequest request;
    request.FromImpedanceRequest(SampleImpedance());
    EXPECT_EQ(request.T1, "35.0000");
    EXPECT_EQ(request.W1, "0.1000");
    EXPECT_EQ(request.H1, "-2.5000");
    EXPECT_EQ(request.unionuser, "张三");
    EXPECT_EQ(request.version, "1.0");

    const std::string text = request.ToJson();
    // The check two lines down reads the character before the last, so a shorter text must end the
    // test here.
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_NE(text[text.size() - 2], '\n');
    Json::Value sent;
    ASSERT_TRUE(ServiceJsonRead(text, sent));
    // 17 measures and 6 others: calcutype, impedance, incerse, sign, unionuser and version.
    EXPECT_EQ(sent.size(), 23u);
    const std::string sign = sent["sign"].asString();
    EXPECT_EQ(sign.size(), 32u);
    EXPECT_EQ(sign.find_first_not_of("0123456789abcdef"), std::string::npos);

    // The service recomputes the signature from the members it received, in
    // whatever order they came.
    std::string reversed = "{";
    // The member names come back sorted, so walking them from the end gives the opposite order to
    // the one that was sent.
    const std::vector<std::string> names = sent.getMemberNames();
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        // A length above 1 means that a member already follows the brace and a comma is due.
        if (reversed.size() > 1) reversed += ",";
        reversed += "\"" + *name + "\":" + ServiceJsonWrite(sent[*name]);
    }
    reversed += "}";
    Json::Value reordered;
    ASSERT_TRUE(ServiceJsonRead(reversed, reordered));
    // The object passed in still holds its sign member. The result matches only because
    // ImpedanceSignature leaves that member out and puts the others in an order of its own.
    EXPECT_EQ(ImpedanceSignature(reordered), sign);

    // Changing any member, or exchanging two values, changes it.
    for (const std::string& name : names) {
        // The signature does not cover itself, so changing this member would leave the result the
        // same.
        if (name == "sign") continue;
        Json::Value changed = sent;
        // A text gets one more digit, "35.0000" becoming "35.00001". A number becomes 9, which
        // differs from both numbers in the sample, calcutype 3 and incerse 1.
        changed[name] = sent[name].isString() ? Json::Value(sent[name].asString() + "1") : Json::Value(9);
        EXPECT_NE(ImpedanceSignature(changed), sign) << name;
    }
    Json::Value swapped = sent;
    // Both values are read from the untouched original, so the first assignment cannot spoil the
    // second. The same set of values under other names must give another signature.
    swapped["T1"] = sent["W1"];
    swapped["W1"] = sent["T1"];
    EXPECT_NE(ImpedanceSignature(swapped), sign);
    // The constant takes part.
    ServiceStateGuard::State().SetImpedanceSignKey("");
    EXPECT_NE(ImpedanceSignature(sent), sign);
}

TEST(ServiceImpedance, SignatureEqualsAnIndependentRecomputation) {
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFile::exists(python)) GTEST_SKIP() << "/usr/bin/python3 is not installed";
    // The script takes the sign out, sorts the names by their bytes, joins them as name=value& and
    // appends key= with the constant. The test for bool comes before the one for int because a
    // Python bool is also an int. Standard input is decoded as UTF-8 explicitly, so the locale of
    // the machine has no say. It prints its own digest first and the received sign second.
    const char* script = R"py(
import sys, json, hashlib
sent = json.loads(sys.stdin.buffer.read().decode("utf-8"))
sign = sent.pop("sign")
def text(v):
    if isinstance(v, bool): return ""
    if isinstance(v, int): return "%d" % v
    if isinstance(v, float): return "%0.6f" % v
    if isinstance(v, str): return v
    return ""
digested = "".join(k + "=" + text(sent[k]) + "&" for k in sorted(sent, key=lambda k: k.encode()))
digested += "key=" + sys.argv[1]
print(hashlib.md5(digested.encode("utf-8")).hexdigest() + " " + sign)
)py";
    ServiceStateGuard guard;
    // Both constants are tried with both requests, which makes four runs of the script. The
    // constant has to be set before ToJson, which computes the sign.
    for (const std::string constant : {"", "0123456789abcdef0123456789abcdef"}) {
        ServiceStateGuard::State().SetImpedanceSignKey(constant);
        for (const ImpedanceRequest& source : {ImpedanceRequest(), SampleImpedance()}) {
            ServiceImpedanceRequest request;
            request.FromImpedanceRequest(source);
            const std::string json = request.ToJson();
            QByteArray out;
            // Python receives the constant as argv[1], since argv[0] is "-c", and reads the
            // request from standard input.
            ASSERT_TRUE(RunTool(python,
                                {QStringLiteral("-c"), QString::fromUtf8(script), QString::fromStdString(constant)},
                                QByteArray::fromStdString(json), out));
            const QList<QByteArray> parts = out.trimmed().split(' ');
            // A wrong number of parts ends the test before parts[1] is read, and the message shows
            // what the script printed.
            ASSERT_EQ(parts.size(), 2) << out.constData();
            EXPECT_EQ(parts[0], parts[1]) << json;
        }
    }
}

TEST(ServiceImpedance, ReplyReader) {
    ServiceImpedanceReply reply;
    ASSERT_TRUE(reply.FromJson(R"({"status":"0","msg":"计算成功","data":{"impedance":"50.25",)"
                               R"("incersevalue":["49.5","50.5","51"]}})"));
    EXPECT_EQ(reply.status, "0");
    EXPECT_EQ(reply.msg, "计算成功");
    EXPECT_EQ(reply.impedance, "50.25");
    EXPECT_EQ(reply.incersevalue, (std::vector<std::string>{"49.5", "50.5", "51"}));

    ServiceImpedanceReply numbers;
    // List entries may be texts or numbers, and a number keeps its short form: 49.5 and 50, not
    // the two decimals of a valuation. Outside the list only texts are taken, so the numeric
    // impedance is dropped without an error.
    ASSERT_TRUE(numbers.FromJson(R"({"status":0,"data":{"impedance":50.25,"incersevalue":[49.5,50]}})"));
    EXPECT_EQ(numbers.status, "") << "a status number is not taken";
    EXPECT_EQ(numbers.impedance, "");
    EXPECT_EQ(numbers.incersevalue, (std::vector<std::string>{"49.5", "50"}));

    ServiceImpedanceReply object;
    // Well-formed JSON counts as read even if its members have the wrong type. Here the list is an
    // object, so it stays empty although it contains a text, and below even data itself may be a
    // string.
    ASSERT_TRUE(object.FromJson(R"({"data":{"incersevalue":{"a":"1"}},"msg":7})"));
    EXPECT_TRUE(object.incersevalue.empty());
    EXPECT_EQ(object.msg, "");
    ASSERT_TRUE(object.FromJson(R"({"data":"not an object"})"));

    // Only text that does not parse makes the reader return false: nothing at all, a web page, or
    // JSON that is cut off.
    for (const char* text : {"", "<html>", "{\"status\":"}) {
        ServiceImpedanceReply bad;
        EXPECT_FALSE(bad.FromJson(text)) << text;
    }
}

TEST(ServiceUsageRecord, BatchDocuments) {
    OperationRecorde full;
    full.unionuser = QStringLiteral("alice");
    full.ip = QStringLiteral("127.0.0.1");
    full.operationtype = QStringLiteral("1001");
    full.desc = QStringLiteral("打开");
    full.layercnt = QStringLiteral("4");
    full.firstlogin = 1;
    full.mac = QStringLiteral("00-11");
    full.boardthick = 16;
    full.impecalculation = 2;
    full.impeexport = 3;
    full.creattime = QStringLiteral("2026-12-16 03:00:00");
    std::vector<ServiceUsageRecord> list;
    // The second record is empty on purpose: its empty texts are left out, but its four numbers
    // are written as 0.
    ServiceUsageRecord::FromOperationRecordes({full, OperationRecorde()}, list);
    EXPECT_EQ(
        ServiceUsageRecord::ListToJson(list),
        R"json({"optrecord":[{"boardthick":16,"creattime":"2026-12-16 03:00:00","desc":"打开","firstlogin":1,"impecalculation":2,"impeexport":3,"ip":"127.0.0.1","layercnt":"4","mac":"00-11","operationtype":"1001","unionuser":"alice"},{"boardthick":0,"firstlogin":0,"impecalculation":0,"impeexport":0}]})json");

    std::vector<ServiceUsageRecord> none;
    ServiceUsageRecord::FromOperationRecordes({}, none);
    EXPECT_TRUE(none.empty());
    // An empty batch is written as null, not as an empty array.
    EXPECT_EQ(ServiceUsageRecord::ListToJson(none), R"({"optrecord":null})");

    QVector<OperationRecorde> fifty;
    for (int i = 0; i < 50; ++i) {
        OperationRecorde record;
        // The index goes into one text and one number, so a lost, doubled or misplaced record
        // would show in the check below.
        record.bommd5 = QString::number(i);
        record.impeexport = i;
        fifty.append(record);
    }
    std::vector<ServiceUsageRecord> batch(1);  // appended after what is there
    ServiceUsageRecord::FromOperationRecordes(fifty, batch);
    ASSERT_EQ(batch.size(), 51u);
    // Drops the element that was there before, so that record i stands at index i again.
    batch.erase(batch.begin());
    Json::Value root;
    ASSERT_TRUE(ServiceJsonRead(ServiceUsageRecord::ListToJson(batch), root));
    // The size must be right before the loop, which goes through 50 entries by index.
    ASSERT_EQ(root["optrecord"].size(), 50u);
    for (Json::ArrayIndex i = 0; i < 50; ++i) {
        EXPECT_EQ(root["optrecord"][i]["bommd5"].asString(), std::to_string(i));
        EXPECT_EQ(root["optrecord"][i]["impeexport"].asInt(), static_cast<int>(i));
    }
}
