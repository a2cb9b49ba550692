// The service client's login and order operations over the dispatch
// service.
#include <charconv>
#include <chrono>

#include "deskshell/net/LogMasking.h"
#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/net/ServiceOrder.h"
#include "deskshell/net/ServiceRequests.h"
#include "deskshell/net/ServiceState.h"
#include "deskshell/net/ServiceText.h"
#include "deskshell/net/ThriftDispatch.h"
#include "deskshell/net/zrDataTransManagement.h"

namespace {

// Results of a dispatch exchange shared by both order operations.
enum OrderExchange { kAnswered = 0, kNotSent = 1, kUnreadable = 2 };

// Signs the order request, sends it through ValuationOrder and reads the
// answer.
int ExchangeOrder(const std::string& orderJson, ServiceEnvelope& reply) {
    ServiceEnvelope request = MakeOrderRequest(orderJson);
    // Signing has to come before ToJson, which writes the timestamp and signature into the text
    // that is sent.
    SignEnvelope(request);
    std::string answer;
    if (!SendThriftData(request.ToJson(), answer, kDispatchValuation)) return kNotSent;
    return reply.FromJson(answer) == 0 ? kAnswered : kUnreadable;
}

// A whole decimal number (optional sign, digits, nothing else); false for
// anything else, the value untouched.
bool WholeNumber(const std::string& text, std::int64_t& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars accepts a minus sign but no plus, so a leading plus is stepped over: "+12" reads
    // as 12.
    if (first != last && *first == '+') ++first;
    std::int64_t parsed = 0;
    const auto read = std::from_chars(first, last, parsed);
    // The error code catches empty text, text without digits and values beyond 64 bits; the end
    // pointer catches trailing characters, as in "12a", where reading stops at the "a".
    if (read.ec != std::errc() || read.ptr != last) return false;
    value = parsed;
    return true;
}

// The clock offset from the service time of the login: local seconds minus
// service seconds. A missing or malformed service time keeps the previous
// offset: taking it as 0 would put every later signed request at the dawn
// of 1970.
void SetServiceClock(const std::string& severtime) {
    std::int64_t server = 0;
    if (!WholeNumber(severtime, server)) return;
    const std::int64_t local =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // With local time 1000 and service time 940 the offset is 60, and MakeTimestamp, which
    // subtracts it, then gives 940 for that same moment.
    ServiceState::Instance().SetClockOffset(local - server);
}

// Runs before loginIn tests the token, so a refused login also hands its code and remaining counts
// to the caller. The level and the PCB and Gerber counts are filled later, on success.
void CopyLoginData(const ServiceBody& body, ResultData& result) {
    const ServiceData& data = body.data;
    result.code = TextToInt(body.code);
    result.remainlogingcnt = TextToInt(data.remainlogingcnt);
    result.remainlocktime = TextToInt(data.remainlocktime);
    result.firstlogin = TextToInt(data.firstlogin);
    result.customer = AnsiStringToQString(data.customer);
    result.qq = AnsiStringToQString(data.qq);
    result.technical = AnsiStringToQString(data.technical);
    result.usernum = AnsiStringToQString(data.usernum);
    result.username = AnsiStringToQString(data.username);
    result.wx = AnsiStringToQString(data.wx);
    result.dburl = AnsiStringToQString(data.dburl);
    result.orderurl = AnsiStringToQString(data.orderurl);
    result.syncurl = AnsiStringToQString(data.syncurl);
}

void CopyTip(const ServiceTipInfo& tip, ResultData& result) {
    // Without a version there is no tip, and the tip members keep what they held. Otherwise the
    // old lines are cleared first, so a reused result does not collect them.
    if (tip.appver.empty()) return;
    result.tipAppver = AnsiStringToQString(tip.appver);
    result.tipStatus = TextToInt(tip.status);
    result.tipContents.clear();
    for (const std::string& line : tip.contents) result.tipContents.append(AnsiStringToQString(line));
}

// Reached only once a login has brought a token, so a refused login leaves the stored times alone.
void SetTransTimes(const ServiceData& data) {
    ServiceClientSettings& settings = ServiceClientSettings::Instance();
    settings.SetTransTime("AD", TextToInt(data.adtranstime));
    settings.SetTransTime("PADS", TextToInt(data.padstranstime));
    settings.SetTransTime("Protel", TextToInt(data.proteltranstime));
    settings.SetTransTime("Allegro", TextToInt(data.allegrotranstime));
}

}  // namespace

// False covers refused arguments, a failed exchange, an unreadable reply and a reply without a
// token. In the first three cases result and the stored session stay untouched; in the last,
// result already holds the service's code and counts, so a caller can show why the login was
// turned down.
bool zrDataTransManagement::loginIn(QString loginMode, QString areaCode, QString userId, QString password,
                                    QString mac, QString appVersion, int loginType, QString salesman,
                                    QString redirect, QString dbMd5, ResultData& result) {
    // Type 0 identifies itself by mac, type 1 by user id and password; other types pass without a
    // check here.
    if (loginType == 0 && mac.isEmpty()) return false;
    if (loginType == 1 && (userId.isEmpty() || password.isEmpty())) return false;
    LoginRequestFields fields;
    fields.loginmode = QStringToAnsi(loginMode);
    fields.areacode = QStringToAnsi(areaCode);
    fields.userid = QStringToAnsi(userId);
    fields.password = QStringToAnsi(password);
    fields.mac = QStringToAnsi(mac);
    fields.appver = QStringToAnsi(appVersion);
    fields.type = loginType;
    fields.salesman = QStringToAnsi(salesman);
    fields.redirect = QStringToAnsi(redirect);
    fields.dbmd5 = QStringToAnsi(dbMd5);
    // SignEnvelope is not called for a login, so ToJson leaves timestamp and sign out. The clock
    // offset that signing relies on is set from this very reply.
    const std::string text = MakeLoginRequest(fields).ToJson();
    // The request text carries the enciphered password, so it goes through MaskSecrets before it
    // reaches the log.
    ServiceLog("start loginIn " + MaskSecrets(text));

    std::string answer;
    if (!SendThriftData(text, answer, kDispatchLogin)) return false;
    ServiceEnvelope reply;
    if (reply.FromJson(answer) != 0) return false;
    const ServiceData& data = reply.body.data;
    CopyLoginData(reply.body, result);
    // The token is taken whatever the code says; none leaves it empty.
    ServiceState::Instance().SetAccessToken(data.token);
    CopyTip(data.tipinfo, result);
    // The token, not the code, decides success. Leaving here keeps the clock offset, transfer
    // times and user name of an earlier login.
    if (data.token.empty()) return false;

    SetServiceClock(data.severtime);
    result.level = TextToInt(reply.body.level);
    result.pcbcount = TextToInt(data.pcbcount);
    result.gerbercount = TextToInt(data.gerbercount);
    SetTransTimes(data);
    // Keeps the user id given by the caller, not the username of the reply; later requests send it
    // as their userid.
    ServiceState::Instance().SetUserName(fields.userid);
    return true;
}

// Returns 0 with result filled, 1 when nothing was sent, 2 for an unreadable reply, 3 for an
// unreadable valuation, or else the service's own code. message is written only together with a
// service code, and result only on 0.
int zrDataTransManagement::OrderValuation(OrderInfoData order, OrderValuationResult& result, QString& message) {
    ServiceLog("start ordervaluation");
    ServiceOrderInfo wire;
    wire.FromOrderInfoData(order);
    ServiceEnvelope reply;
    // Relies on kAnswered being 0: any other outcome is returned at once as the method's result.
    if (const int exchange = ExchangeOrder(wire.ToJson(), reply)) return exchange;
    const int code = TextToInt(reply.body.code);
    if (code != 0) {
        message = AnsiStringToQString(reply.body.msg);
        return code;
    }
    ServiceValuationInfo valuation;
    // The valuation is JSON text held in a string of the reply, so it needs a second parse; when
    // it is missing the text is empty, which also ends in 3.
    if (valuation.FromJson(reply.body.data.valuationinfo) != 0) return 3;
    valuation.ToOrderValuationResult(result);
    return 0;
}

// An order URL in the reply means success, whatever the code says; the code and message are passed
// on only when there is none.
int zrDataTransManagement::OrderMake(OrderInfoData order, QString& orderUrl, QString& target, QString& message) {
    ServiceLog("start ordermake");
    // An order of type "2" without credentials goes to its own order page.
    if (order.union_type == QLatin1String("2") && (order.union_user.isEmpty() || order.union_pwd.isEmpty())) {
        // Nothing is uploaded or sent on this path, and target and message stay as the caller
        // passed them.
        orderUrl = order.redirect;
        return 0;
    }
    ServiceOrderInfo wire;
    wire.FromOrderInfoData(order);
    if (!order.pcbLocalPath.isEmpty()) {
        QString url;
        QString name;
        // A failed upload does not stop the order: both file members stay empty and ToJson drops
        // them. They have to be set after FromOrderInfoData, which empties them.
        if (uploadPcbFileServer(order.pcbLocalPath, url, name) == 0) {
            wire.pcb_file_path = QStringToAnsi(url);
            wire.pcb_file_name = QStringToAnsi(name);
        }
    }
    ServiceEnvelope reply;
    if (const int exchange = ExchangeOrder(wire.ToJson(), reply)) return exchange;
    const ServiceData& data = reply.body.data;
    if (!data.orderurl.empty()) {
        orderUrl = AnsiStringToQString(data.orderurl);
        target = AnsiStringToQString(data.target);
        return 0;
    }
    message = AnsiStringToQString(reply.body.msg);
    return TextToInt(reply.body.code);
}
