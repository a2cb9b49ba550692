/*
 * Builds the envelopes of the dispatch and upload requests, still unsigned; signing is left to the
 * caller, as the order exchange does. Each starts from a fresh envelope with cleared results.
 * Order, conversion and upload requests also take the token and user name from ServiceState, so
 * they need a login first.
 */
#include "deskshell/net/ServiceRequests.h"

#include "deskshell/net/ServiceCipher.h"
#include "deskshell/net/ServiceOrder.h"
#include "deskshell/net/ServiceState.h"
#include "deskshell/net/ServiceText.h"

namespace {

// A fresh envelope whose three results are cleared, as every request wants.
ServiceEnvelope FreshRequest() {
    ServiceEnvelope envelope;
    envelope.body.gerberresult.clear();
    envelope.body.bomresult.clear();
    envelope.body.coordresult.clear();
    return envelope;
}

// A request of the logged-in user: the access token and the stored user name.
ServiceEnvelope UserRequest() {
    ServiceEnvelope envelope = FreshRequest();
    envelope.body.token = ServiceState::Instance().AccessToken();
    envelope.body.userid = ServiceState::Instance().UserName();
    return envelope;
}

}  // namespace

ServiceEnvelope MakeLoginRequest(const LoginRequestFields& fields) {
    ServiceEnvelope envelope = FreshRequest();
    ServiceBody& body = envelope.body;
    body.loginmode = fields.loginmode;
    body.areacode = fields.areacode;
    body.userid = fields.userid;
    // Only the enciphered form of the password enters the body; the plain text stays in the
    // fields.
    body.password = AesEcbEncryptHex(fields.password, ServiceState::Instance().ServiceKey());
    body.mac = fields.mac;
    body.appver = fields.appver;
    body.type = IntToText(fields.type);
    body.salesman = fields.salesman;
    body.dbmd5 = fields.dbmd5;
    // A fresh order record keeps its defaults, so the login also sends values such as lineweight
    // "6" and pbnum "1"; an empty redirect is left out.
    ServiceOrderInfo order;
    order.redirect = fields.redirect;
    order.union_type = "2";
    order.tid = "354";
    body.orderinfo = order.ToJson();
    return envelope;
}

ServiceEnvelope MakeOrderRequest(const std::string& orderInfoJson) {
    ServiceEnvelope envelope = UserRequest();
    envelope.body.orderinfo = orderInfoJson;
    return envelope;
}

ServiceEnvelope MakeConversionRequest(int kind, const std::string& tool, const std::string& md5) {
    ServiceEnvelope envelope = UserRequest();
    envelope.body.transtype = IntToText(kind);
    envelope.body.transTool = tool;
    envelope.body.md5 = md5;
    envelope.body.pushflag = "1";
    return envelope;
}

ServiceEnvelope MakeUploadRequest() {
    ServiceEnvelope envelope = UserRequest();
    envelope.body.updatetype = "1";
    return envelope;
}

// Uses the caller's token instead of the stored one, so a poll can keep its token even if a new
// login replaces the session's.
ServiceEnvelope MakePollRequest(const std::string& token, const std::string& md5) {
    ServiceEnvelope envelope = FreshRequest();
    envelope.body.token = token;
    envelope.body.md5 = md5;
    return envelope;
}
