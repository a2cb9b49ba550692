/*
 * Pins the JSON text of service requests and replies: what the body, data, tip and envelope
 * records write, and what their readers make of replies, broken text and very deep nesting. Writer
 * tests mostly compare whole strings, so the order of members and the absence of unset ones count
 * as behaviour. A signed envelope carries its body as an escaped string inside the outer object,
 * and the readers unpack the same two layers. Tests that build requests or set the clock offset,
 * token or user name hold a ServiceStateGuard first, because request building reads that shared
 * state.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

#include "deskshell/net/ServiceEnvelope.h"
#include "deskshell/net/ServiceJson.h"
#include "deskshell/net/ServiceRequests.h"
#include "net_test_support.h"

namespace {

// Cuts off to whole seconds as a ten-digit timestamp does, so a stamp taken between two calls must
// lie between their values, both ends included.
std::int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// An empty text also passes, so callers check the length separately.
bool OnlyDigitsOf(const std::string& text, const char* alphabet) {
    return text.find_first_not_of(alphabet) == std::string::npos;
}

}  // namespace

// A fresh body writes only backurl, which goes out even when empty. Reset gives the three result
// members "-1", and being set they then appear in the text.
TEST(ServiceBodyWriter, FreshAndResetBodies) {
    EXPECT_EQ(ServiceBody().ToJson(), R"({"backurl":""})");
    ServiceBody reset;
    reset.Reset();
    EXPECT_EQ(reset.ToJson(), R"({"backurl":"","bomresult":"-1","coordresult":"-1","gerberresult":"-1"})");

    ServiceBody embedded;
    // orderinfo holds JSON as plain text, so it is written as a string with its quotes escaped,
    // not as a nested object.
    embedded.orderinfo = R"({"tid":"354"})";
    EXPECT_EQ(embedded.ToJson(), R"({"backurl":"","orderinfo":"{\"tid\":\"354\"}"})");
}

// Reset splits the members into two groups: those describing the request survive, while userid,
// token, code and level are emptied. The nested data record follows the same pattern, keeping
// pushdata and clearing token.
TEST(ServiceBodyWriter, ResetKeepsTheCallersMembers) {
    ServiceBody body;
    for (std::string* member : {&body.loginmode, &body.areacode, &body.updatetype, &body.pushflag, &body.dbmd5,
                                &body.orderinfo, &body.userid, &body.token, &body.code, &body.level})
        *member = "x";
    body.data.pushdata = "kept";
    body.data.token = "cleared";
    body.Reset();
    // Joining the members checks six at once: a single cleared one would shorten the "xxxxxx".
    EXPECT_EQ(body.loginmode + body.areacode + body.updatetype + body.pushflag + body.dbmd5 + body.orderinfo, "xxxxxx");
    EXPECT_EQ(body.userid + body.token + body.code + body.level, "");
    EXPECT_EQ(body.data.pushdata, "kept");
    EXPECT_EQ(body.data.token, "");
    EXPECT_EQ(body.data.firstlogin, "0");
}

TEST(ServiceDataWriter, WrittenOnlyWhenADecidingMemberIsSet) {
    ServiceData data;
    // target and syncurl are set but do not decide: the record still gives an empty text, and a
    // body holding it leaves out "data" altogether.
    data.target = "t";
    data.syncurl = "https://sync.invalid";
    EXPECT_EQ(data.ToJson(), "");
    ServiceBody body;
    body.data = data;
    EXPECT_EQ(body.ToJson(), R"({"backurl":""})");

    // token alone is enough to get the record written. An empty tipinfo then shows up as null
    // instead of being left out.
    ServiceData token;
    token.token = "ABC";
    EXPECT_EQ(token.ToJson(), R"({"tipinfo":null,"token":"ABC"})");

    // Once written, every set member goes out; result never does.
    data.pcburl = "u";
    data.result = R"({"a":1})";
    data.valuationinfo = R"({"total":"1"})";
    data.tipinfo.contents = {"one", "二"};
    EXPECT_EQ(data.ToJson(), R"({"pcburl":"u","syncurl":"https://sync.invalid","target":"t",)"
                             R"("tipinfo":{"contents":["one","二"]},"valuationinfo":"{\"total\":\"1\"}"})");

    EXPECT_TRUE(ServiceTipInfo().ToValue().isNull());
    ServiceTipInfo tip;
    tip.status = "1";
    EXPECT_EQ(ServiceJsonWrite(tip.ToValue()), R"({"status":"1"})");
}

// A login request has only body and version, with neither sign nor timestamp, while a signed one
// has all four members in alphabetical order.
TEST(ServiceEnvelopeWriter, LoginAndSignedEnvelopes) {
    ServiceStateGuard guard;
    LoginRequestFields fields;
    fields.type = 2;
    const std::string login = MakeLoginRequest(fields).ToJson();
    Json::Value root;
    ASSERT_TRUE(ServiceJsonRead(login, root));
    EXPECT_EQ(root.getMemberNames(), (std::vector<std::string>{"body", "version"}));

    ServiceEnvelope signed_ = MakeUploadRequest();
    SignEnvelope(signed_);
    const std::string text = signed_.ToJson();
    // Looks for the body's opening quote followed by an escaped one, which proves that the body is
    // a string and not an object. Position 1 is directly after the outer brace.
    const std::size_t body = text.find("\"body\":\"{\\\"");
    const std::size_t sign = text.find("\"sign\":\"");
    const std::size_t timestamp = text.find("\"timestamp\":\"");
    const std::size_t version = text.find("\"version\":\"V1.5\"}");
    EXPECT_EQ(body, 1u) << text;
    EXPECT_LT(body, sign);
    EXPECT_LT(sign, timestamp);
    EXPECT_LT(timestamp, version);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.find(' '), std::string::npos);
    // Ten timestamp digits and a 16-character nonce make 26 bytes, which fill up to two 16-byte
    // blocks. Those 32 bytes written as hex give 64 characters.
    EXPECT_EQ(signed_.sign.size(), 64u) << "26 bytes of timestamp and nonce";
    EXPECT_TRUE(OnlyDigitsOf(signed_.sign, "0123456789ABCDEF"));
    // Right after start the request carries the configured default token.
    EXPECT_EQ(signed_.body.token, service_settings::kAccessTokenDefault);
}

TEST(ServiceEnvelopeWriter, TimestampFollowsTheServiceClock) {
    ServiceStateGuard guard;
    ServiceStateGuard::State().SetClockOffset(0);
    // Reading the clock before and after the stamp brackets it, so a second that ticks over in
    // between cannot fail the test.
    const std::int64_t before = NowSeconds();
    const std::int64_t stamp = std::stoll(MakeTimestamp());
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, NowSeconds());
    EXPECT_EQ(MakeTimestamp().size(), 10u);

    // The offset is subtracted from the local clock: with 100, a local time of 1700000100 gives
    // the stamp 1700000000. The earlier reading still serves as the lower bound because time has
    // only moved on.
    ServiceStateGuard::State().SetClockOffset(100);
    const std::int64_t behind = std::stoll(MakeTimestamp());
    EXPECT_GE(behind, before - 100);
    EXPECT_LE(behind, NowSeconds() - 100);
}

// A length of zero or less gives an empty nonce instead of an error.
TEST(ServiceEnvelopeWriter, NonceAndSign) {
    EXPECT_EQ(MakeNonce(0), "");
    EXPECT_EQ(MakeNonce(-3), "");
    std::set<std::string> nonces;
    for (int i = 0; i < 20; ++i) {
        const std::string nonce = MakeNonce(16);
        EXPECT_EQ(nonce.size(), 16u);
        EXPECT_TRUE(OnlyDigitsOf(nonce, "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"));
        nonces.insert(nonce);
    }
    // Twenty nonces are made well within a second, so a generator seeded anew from the current
    // second would repeat one value and leave the set with a single entry. Chance repeats among
    // them are allowed.
    EXPECT_GT(nonces.size(), 1u) << "nonces of one second differ";

    const std::string key = "P94K2M7N3B8v5d6h";
    // With timestamp, nonce and key all fixed the sign is one exact value, so any change to the
    // way it is computed shows here.
    EXPECT_EQ(MakeSign("1700000000", "abcdefghijklmnop", key),
              "E3E4E9AFB6DA8A559F06784AAD5D6FABDC9DD8264C0254A30D422C5910C4C90B");
    // Ten digits and 22 characters fill exactly 32 bytes. The sign stays at 64 hex characters, so
    // a full last block gets no extra block of padding.
    EXPECT_EQ(MakeSign("1700000000", "abcdefghijklmnopqrstuv", key).size(), 64u) << "32 bytes: two blocks";
}

TEST(ServiceEnvelopeWriter, ClearedTokenLeavesTokenAndUserOut) {
    ServiceStateGuard guard;
    ServiceStateGuard::State().SetAccessToken("T0KEN");
    ServiceStateGuard::State().SetUserName("alice");
    // The offset is set before ClearToken to show that clearing drops the token and the user name
    // but leaves the clock correction alone.
    ServiceStateGuard::State().SetClockOffset(5);
    ServiceStateGuard::State().ClearToken();
    EXPECT_EQ(ServiceStateGuard::State().ClockOffset(), 5);
    const std::string body = MakeUploadRequest().body.ToJson();
    EXPECT_EQ(body, R"({"backurl":"","updatetype":"1"})");
}

TEST(ServiceEnvelopeReader, ReadsAndFallsBackToDefinedValues) {
    ServiceEnvelope envelope;
    // The body is an object here, not the string a request carries, so its code is not taken. The
    // envelope still reads with 0, and the body keeps its reset values.
    EXPECT_EQ(envelope.FromJson(R"({"body":{"code":"0"},"version":"V1.5"})"), 0);
    EXPECT_EQ(envelope.body.code, "");
    EXPECT_EQ(envelope.body.gerberresult, "-1") << "the body stays reset";

    // Text that does not parse returns -1 and leaves the version at "V1.5". Text that parses
    // returns 0, and a missing version becomes empty, even when the root is an array or a number.
    // Whole-number timestamps become their digits, so 1700000000.0 reads as "1700000000", while
    // 1.5 and true read as empty.
    const struct {
        const char* text;
        int result;
        const char* version;
        const char* timestamp;
    } cases[] = {
        {"", -1, "V1.5", ""},
        {"not json", -1, "V1.5", ""},
        {"{\"version\":", -1, "V1.5", ""},
        {R"({"timestamp":1700000000})", 0, "", "1700000000"},
        {R"({"timestamp":1.5,"version":"V2"})", 0, "V2", ""},
        {R"({"timestamp":true})", 0, "", ""},
        {R"({"timestamp":1700000000.0})", 0, "", "1700000000"},
        {R"({"timestamp":-5})", 0, "", "-5"},
        {R"(/* a comment */ {"timestamp":"17"})", 0, "", "17"},
        {"[1,2]", 0, "", ""},
        {"42", 0, "", ""},
    };
    for (const auto& c : cases) {
        // Stale values are planted before each case, so an empty result proves that the reader
        // cleared them, on failure as well.
        envelope.timestamp = "old";
        envelope.body.code = "old";
        EXPECT_EQ(envelope.FromJson(c.text), c.result) << c.text;
        EXPECT_EQ(envelope.version, c.version) << c.text;
        EXPECT_EQ(envelope.timestamp, c.timestamp) << c.text;
        EXPECT_EQ(envelope.body.code, "") << c.text;
    }
}

TEST(ServiceEnvelopeReader, RoundTripOfASignedRequest) {
    ServiceStateGuard guard;
    ServiceStateGuard::State().SetUserName("张三");
    ServiceEnvelope sent = MakeConversionRequest(7, "AD", "0123456789abcdef0123456789abcdef");
    // Passing the timestamp and nonce in makes the sign repeatable and lets the timestamp be
    // compared exactly after reading.
    SignEnvelope(sent, "1700000000", "abcdefghijklmnop");
    ServiceEnvelope read;
    ASSERT_EQ(read.FromJson(sent.ToJson()), 0);
    EXPECT_EQ(read.version, "V1.5");
    EXPECT_EQ(read.timestamp, "1700000000");
    EXPECT_EQ(read.sign, sent.sign);
    EXPECT_EQ(read.body.userid, "张三");
    EXPECT_EQ(read.body.transTool, "AD");
    EXPECT_EQ(read.body.transtype, "7");
    EXPECT_EQ(read.body.pushflag, "1");
    // Once the body string has been read, an absent member becomes empty; the reset value "-1"
    // survives only when there was no body to read.
    EXPECT_EQ(read.body.gerberresult, "") << "a reply without the member leaves it empty";
}

// Strings and whole numbers are taken as text, so 0 gives "0" and 2.0 gives "2". Fractions,
// booleans, null, arrays and objects give an empty member, and none of them makes the read fail.
TEST(ServiceBodyReader, MemberRules) {
    ServiceBody body;
    ASSERT_EQ(body.FromJson(R"({"code":0,"msg":"成功","level":3,"gerbercount":-2,"md5":null,"check":[1],)"
                            R"("fileurl":{"a":1},"pcbcount":2.0,"bomresult":0.5,"token":false,)"
                            R"("orderinfo":"{\"x\":1}"})"),
              0);
    EXPECT_EQ(body.code, "0");
    EXPECT_EQ(body.msg, "成功");
    EXPECT_EQ(body.level, "3");
    EXPECT_EQ(body.gerbercount, "-2");
    EXPECT_EQ(body.pcbcount, "2");
    EXPECT_EQ(body.md5 + body.check + body.fileurl + body.bomresult + body.token, "");
    EXPECT_EQ(body.gerberresult, "");
    EXPECT_EQ(body.orderinfo, R"({"x":1})");

    // Whole numbers beyond 32 bits keep their 64-bit digits.
    const struct {
        const char* json;
        const char* text;
    } wide[] = {
        {R"({"code":4294967296})", "4294967296"},
        {R"({"code":-9223372036854775808})", "-9223372036854775808"},
        {R"({"code":18446744073709551615})", "18446744073709551615"},
        {R"({"code":1e300})", ""},
        {R"({"code":0.5})", ""},
        {R"({"code":"0"})", "0"},
    };
    for (const auto& c : wide) {
        // One body serves all the cases, so each read must replace the code before it: 1e300 fits
        // no 64-bit number and has to leave "", not the digits of the case above.
        ASSERT_EQ(body.FromJson(c.json), 0) << c.json;
        EXPECT_EQ(body.code, c.text) << c.json;
    }

    // An embedded member of another type keeps its value.
    body.orderinfo = "kept";
    body.FromJson(R"({"orderinfo":{"x":1}})");
    EXPECT_EQ(body.orderinfo, "kept");
}

TEST(ServiceBodyReader, DataAsObjectOrEscapedStringGivesTheSameRecord) {
    const std::string data = R"({"token":"T","severtime":1700000000,"firstlogin":1,"pushdata":{"no":1},)"
                             R"("result":{"z":1,"a":[true,null],"m":"中"},"username":"李四",)"
                             R"("tipinfo":{"appver":"2.0","status":3,"contents":["a","b","c"]}})";
    Json::Value dataValue;
    ASSERT_TRUE(ServiceJsonRead(data, dataValue));
    Json::Value asObject(Json::objectValue);
    asObject["data"] = dataValue;
    Json::Value asString(Json::objectValue);
    // Storing the raw text makes the writer escape it as a string, whereas the other reply nests
    // the parsed value.
    asString["data"] = data;

    for (const Json::Value& reply : {asObject, asString}) {
        ServiceBody body;
        ASSERT_EQ(body.FromJson(ServiceJsonWrite(reply)), 0);
        const ServiceData& d = body.data;
        EXPECT_EQ(d.token, "T");
        EXPECT_EQ(d.severtime, "1700000000");
        EXPECT_EQ(d.firstlogin, "1");
        EXPECT_EQ(d.pushdata, "") << "pushdata as an object is not taken";
        // result is an object in the reply but is kept as text written anew from the parsed value.
        // Its keys are therefore sorted, and "z", first in the reply, ends up last.
        EXPECT_EQ(d.result, R"({"a":[true,null],"m":"中","z":1})");
        EXPECT_EQ(d.username, "李四");
        EXPECT_EQ(d.tipinfo.appver, "2.0");
        EXPECT_EQ(d.tipinfo.status, "3");
        EXPECT_EQ(d.tipinfo.contents, (std::vector<std::string>{"a", "b", "c"}));
    }

    // Comments of a reply are read over and never written again.
    ServiceData commented;
    ASSERT_EQ(commented.FromJson("{\"result\": /* first */ {\"b\": 2, // line\n \"a\": 1}}"), 0);
    EXPECT_EQ(commented.result, R"({"a":1,"b":2})");

    ServiceBody other;
    other.FromJson(R"({"data":[1,2]})");
    EXPECT_EQ(other.data.firstlogin, "0") << "data of another type leaves the reset values";
}

TEST(ServiceDataReader, ResetValuesAndWrongTypes) {
    ServiceData data;
    data.pushdata = "kept";
    data.result = "kept";
    // Both failed reads return -1 and still apply the reset, which sets firstlogin to "0" and
    // spares pushdata.
    EXPECT_EQ(data.FromJson(""), -1);
    EXPECT_EQ(data.FromJson("{oops"), -1);
    EXPECT_EQ(data.firstlogin, "0");
    // pushdata is taken only as a string and result only as an object; with the types swapped both
    // keep what they had.
    EXPECT_EQ(data.FromJson(R"({"pushdata":{"a":1},"result":"text","tipinfo":"x"})"), 0);
    EXPECT_EQ(data.pushdata, "kept");
    EXPECT_EQ(data.result, "kept");
    EXPECT_EQ(data.firstlogin, "") << "a reply without firstlogin leaves it empty";
    EXPECT_EQ(data.FromJson(R"({"pushdata":"{\"req\":1}"})"), 0);
    EXPECT_EQ(data.pushdata, R"({"req":1})");

    ServiceTipInfo tip;
    tip.contents = {"old"};
    // A value that is not an object is no error: the call returns 0, and the old contents are
    // emptied.
    EXPECT_EQ(tip.FromValue(Json::Value("contents")), 0);
    EXPECT_TRUE(tip.contents.empty());
    Json::Value value;
    ASSERT_TRUE(ServiceJsonRead(R"({"contents":"one line","status":"1"})", value));
    tip.FromValue(value);
    EXPECT_TRUE(tip.contents.empty());
    EXPECT_EQ(tip.status, "1");
    // Entries of an array are converted one by one, and null becomes an empty line instead of
    // being skipped, so three entries stay three.
    ASSERT_TRUE(ServiceJsonRead(R"({"contents":["a",7,null]})", value));
    tip.FromValue(value);
    EXPECT_EQ(tip.contents, (std::vector<std::string>{"a", "7", ""}));
}

// JsonCpp throws when nesting passes its stack limit, so the readers have to turn that into a
// return value. In deepBody the outer object is shallow and the nesting sits in the body string,
// which reaches the limit only when that inner text is parsed.
TEST(ServiceReaders, NeverThrowOnMalformedOrDeepInput) {
    const std::string deepArray(100000, '[');
    std::string deepObject;
    for (int i = 0; i < 20000; ++i) deepObject += "{\"a\":";
    std::string deepBody = R"({"body":")";
    for (int i = 0; i < 5000; ++i) deepBody += "[";
    deepBody += "\"}";
    // The explicit length of 15 keeps the zero byte inside the last input; without it the string
    // would end after the "a".
    const std::string inputs[] = {deepArray,   deepObject,     deepBody, "{\"body\":\"{\\\"data\\\":\\\"[[[[\\\"}\"}",
                                  "\xFF\xFE{", "{\"a\":1}}}}", "nul",    std::string("{\"code\":\"a\0b\"}", 15)};
    for (const std::string& input : inputs) {
        ServiceEnvelope envelope;
        ServiceBody body;
        ServiceData data;
        EXPECT_NO_THROW(envelope.FromJson(input));
        EXPECT_NO_THROW(body.FromJson(input));
        EXPECT_NO_THROW(data.FromJson(input));
    }
    ServiceEnvelope envelope;
    EXPECT_EQ(envelope.FromJson(deepArray), -1);
    ServiceBody body;
    EXPECT_EQ(body.FromJson(deepObject), -1);
}

TEST(ServiceErrors, TableOfTheServiceNumbers) {
    ASSERT_EQ(kServiceErrors.size(), 9u);
    EXPECT_EQ(kServiceErrors.front().code, 1001);
    EXPECT_STREQ(kServiceErrors.front().text, "incorrect data format");
    // Index and number run together up to index 4 for 1005 but not to the end: index 7 holds 1009,
    // where code minus 1001 would give 8. An entry has to be found by its code, not by arithmetic.
    EXPECT_EQ(kServiceErrors[4].code, 1005);
    EXPECT_STREQ(kServiceErrors[4].text, "invalid token");
    EXPECT_EQ(kServiceErrors[7].code, 1009);
    EXPECT_EQ(kServiceErrors.back().code, 1010);
    EXPECT_STREQ(kServiceErrors.back().text, "sync url error");
}
