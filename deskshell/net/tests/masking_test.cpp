/*
 * Pins down MaskSecrets: the value of a secret member becomes ***, while the rest of a log text
 * stays as it was. The first test builds real envelopes, in which JSON is nested as text inside
 * JSON, and derives the expected text by replacing the secrets it knows. The second is a table of
 * single member forms. The last feeds damaged text, on which the masker must neither throw nor
 * grow its input by more than one mask.
 */
#include <gtest/gtest.h>

#include <string>

#include "deskshell/net/LogMasking.h"
#include "deskshell/net/ServiceJson.h"
#include "deskshell/net/ServiceOrder.h"
#include "deskshell/net/ServiceRequests.h"
#include "net_test_support.h"

namespace {

// The search resumes behind the inserted text, so a replacement that holds the value is not
// replaced again. The value must not be empty: find would match at every position and the loop
// would not end.
std::string ReplacedEverywhere(std::string text, const std::string& value, const std::string& by) {
    for (std::size_t at = text.find(value); at != std::string::npos; at = text.find(value, at + by.size()))
        text.replace(at, value.size(), by);
    return text;
}

}  // namespace

TEST(LogMasking, OrderEnvelopesKeepNoSecretAtAnyDepth) {
    ServiceStateGuard guard;
    ServiceStateGuard::State().SetAccessToken("TOKENVALUE42");
    ServiceStateGuard::State().SetUserName("alice");

    OrderInfoData order;
    order.union_user = QStringLiteral("alice");
    order.union_pwd = QStringLiteral("order secret");
    // Secret words as a plain value. The expected text keeps this note, so only a member's name
    // may trigger the mask.
    order.note = QStringLiteral("password token union_pwd");
    ServiceOrderInfo wire;
    wire.FromOrderInfoData(order);
    ServiceEnvelope valuation = MakeOrderRequest(wire.ToJson());
    SignEnvelope(valuation, "1700000000", "abcdefghijklmnop");
    const std::string text = valuation.ToJson();
    // Without the encrypted password in the text its replacement below would prove nothing, and an
    // empty signature would keep ReplacedEverywhere looping.
    ASSERT_NE(text.find(wire.union_pwd), std::string::npos);
    ASSERT_FALSE(valuation.sign.empty());
    const std::string expected = ReplacedEverywhere(
        ReplacedEverywhere(ReplacedEverywhere(text, wire.union_pwd, "***"), "TOKENVALUE42", "***"), valuation.sign,
        "***");
    EXPECT_EQ(MaskSecrets(text), expected);
    // Words ahead of the JSON, as a log line has them, must not hide the envelope from the masker.
    EXPECT_EQ(MaskSecrets("start ordervaluation " + text), "start ordervaluation " + expected);

    LoginRequestFields login;
    login.userid = "alice";
    login.password = "login secret";
    login.redirect = "https://example.invalid";
    const ServiceEnvelope loginEnvelope = MakeLoginRequest(login);
    const std::string loginText = loginEnvelope.ToJson();
    // Only the password is replaced in the expected text, since a login request carries neither
    // token nor signature.
    EXPECT_EQ(MaskSecrets(loginText), ReplacedEverywhere(loginText, loginEnvelope.body.password, "***"));

    // One level deeper still: the envelope text itself embedded in a reply.
    Json::Value outer(Json::objectValue);
    // Stored as a string, not as parsed JSON, so writing it escapes the envelope once more: the
    // order password now lies under three layers of quoting.
    outer["request"] = text;
    outer["token"] = "OUTER";
    const std::string nested = ServiceJsonWrite(outer);
    const std::string masked = MaskSecrets(nested);
    for (const std::string& secret : {wire.union_pwd, std::string("TOKENVALUE42"), std::string("OUTER")})
        EXPECT_EQ(masked.find(secret), std::string::npos) << secret;
    // This holds because the secrets here are strings, whose quotes the mask keeps. A masked
    // number turns into a bare ***, which JSON does not allow.
    Json::Value back;
    EXPECT_TRUE(ServiceJsonRead(masked, back)) << "the masked text stays JSON";
}

TEST(LogMasking, MemberForms) {
    // An escaped name is matched by its decoded letters yet written back as it stood, and an empty
    // value stays empty.
    const struct {
        const char* text;
        const char* masked;
    } cases[] = {
        {R"({"password":"x","a":"password"})", R"({"password":"***","a":"password"})"},
        {R"({"a":{"b":[{"token":"t1"}]},"union_pwd":"ABCD"})", R"({"a":{"b":[{"token":"***"}]},"union_pwd":"***"})"},
        {R"({ "token" :  "spaced" , "x":1})", R"({ "token" :  "***" , "x":1})"},
        {R"({"password":"a\"b\\"})", R"({"password":"***"})"},
        {R"({"p\u0061ssword":"x"})", R"({"p\u0061ssword":"***"})"},
        {R"({"token":12345,"n":1})", R"({"token":***,"n":1})"},
        {R"({"token":""})", R"({"token":""})"},
        // Any name holding a secret word, in any letter case, at any depth.
        {R"({"tokens":"x","Token":"y","mytoken":"z"})", R"({"tokens":"***","Token":"***","mytoken":"***"})"},
        {R"({"access_token":"a","data":{"pwd":"b","PassWord":"c"},"sign":"d"})",
         R"({"access_token":"***","data":{"pwd":"***","PassWord":"***"},"sign":"***"})"},
        {R"({"client_secret":"e","apiKey":"f","signature":7,"user":"alice"})",
         R"({"client_secret":"***","apiKey":"***","signature":***,"user":"alice"})"},
        {R"(["{\"token\":\"in array\"}"])", R"(["{\"token\":\"***\"}"])"},
        {R"({"body":"{\"password\":\"p\",\"md5\":\"m\"}"})", R"({"body":"{\"password\":\"***\",\"md5\":\"m\"}"})"},
        {R"({"body":"{\"password\":\"\\u00e9t\\u00e9\"}"})", R"({"body":"{\"password\":\"***\"}"})"},
        {R"({"msg":"not {json"})", R"({"msg":"not {json"})"},
        {"no json at all", "no json at all"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(MaskSecrets(c.text), c.masked) << c.text;
}

TEST(LogMasking, BrokenInputNeverBreaksTheMasker) {
    // The last input needs its explicit length of 18, because its zero byte would end a plain C
    // string right after the letter a.
    const std::string inputs[] = {
        std::string(100000, '"'),
        std::string(100000, '\\'),
        "{\"token\":\"unterminated",
        "{\"token\":",
        "{\"body\":\"{\\\"token\\\":\\\"x",
        "\"\\u12",
        std::string("{\"password\":\"a\0b\"}", 18),
    };
    for (const std::string& input : inputs) {
        std::string masked;
        EXPECT_NO_THROW(masked = MaskSecrets(input));
        // No input here has more than one secret value, so a mask can add at most its own three
        // characters.
        EXPECT_LE(masked.size(), input.size() + 3);
    }
    // The masked value runs to the end of the text, and no closing quote is made up for it.
    EXPECT_EQ(MaskSecrets("{\"token\":\"unterminated"), "{\"token\":\"***");
    EXPECT_EQ(MaskSecrets(std::string("{\"password\":\"a\0b\"}", 18)), "{\"password\":\"***\"}");
}
