// Usage records: the batches of the desktop's usage heartbeat and of the
// install reporter, plain or enciphered, each stored as one transaction.
#include <httplib.h>

#include "deskshell/net/ServiceJson.h"
#include "programs/service/ServiceContext.h"
#include "programs/service/ServiceHttp.h"
#include "programs/service/ServiceLogFile.h"
#include "programs/service/ServiceRoutes.h"
#include "programs/service/ServiceStore.h"
#include "programs/service/ServiceWire.h"
#include "programs/service/areas/ServiceAreaList.h"

namespace {

// Accepts batches of usage records by HTTP POST and passes each batch to the store in a single
// call. The body is parsed, unwrapped first when it carries an enciphered "log", and turned into
// rows before the store is touched, so a malformed batch gets a 400 and stores nothing. The
// reading helpers signal failure by returning false and may leave partly filled output, which the
// handler drops.
int IntegerMember(const Json::Value& record, const char* name) {
    const Json::Value* member = ServiceJsonMember(record, name);
    // A missing member, a string such as "12" or a number outside the range of int gives 0, so a
    // stored 0 can also mean that no usable value came.
    return member && member->isInt() ? member->asInt() : 0;
}

UsageRow RowOf(const Json::Value& record) {
    UsageRow row;
    row.unionuser = TextMember(record, "unionuser");
    row.ip = TextMember(record, "ip");
    row.operationtype = TextMember(record, "operationtype");
    row.desc = TextMember(record, "desc");
    row.layercnt = TextMember(record, "layercnt");
    row.mac = TextMember(record, "mac");
    row.bommd5 = TextMember(record, "bommd5");
    row.creattime = TextMember(record, "creattime");
    row.firstlogin = IntegerMember(record, "firstlogin");
    row.boardthick = IntegerMember(record, "boardthick");
    row.impecalculation = IntegerMember(record, "impecalculation");
    row.impeexport = IntegerMember(record, "impeexport");
    return row;
}

// The batch document: the body itself, or the deciphered text of its "log".
bool ReadDocument(const std::string& text, Json::Value& document) {
    if (!ServiceJsonRead(text, document) || !document.isObject()) return false;
    const Json::Value* log = ServiceJsonMember(document, "log");
    if (!log) return true;
    std::string cipher;
    std::string plain;
    // The order matters: log points into document, which the last read overwrites, so its text is
    // taken first and log must not be used afterwards. A "log" inside the deciphered text is not
    // unwrapped again.
    return log->isString() && service_wire::Base64Decode(log->asString(), cipher) &&
           service_wire::AesCbcDecrypt(cipher, plain) && ServiceJsonRead(plain, document) && document.isObject();
}

// The records of the document; false when "optrecord" is neither a list of
// objects nor null.
bool ReadRows(const Json::Value& document, std::vector<UsageRow>& rows) {
    const Json::Value* list = ServiceJsonMember(document, "optrecord");
    if (!list || list->isNull()) return true;
    if (!list->isArray()) return false;
    for (const Json::Value& record : *list) {
        // With two good records before a bad one, rows already holds 2 when this refuses the
        // batch.
        if (!record.isObject()) return false;
        rows.push_back(RowOf(record));
    }
    return true;
}

void Operation(ServiceContext& context, const httplib::Request& request, httplib::Response& response) {
    Json::Value document;
    std::vector<UsageRow> rows;
    if (!ReadDocument(request.body, document) || !ReadRows(document, rows)) {
        context.log.Line("usage records refused: not a usage-record batch");
        service_http::SendCode(response, 400, service_wire::kBadRequest, service_wire::kBadRequestText);
        return;
    }
    // A batch without records skips the store and is still answered with 200.
    if (!rows.empty() && !context.store.AddUsageRecords(rows)) {
        service_http::SendCode(response, 500, service_wire::kNotOffered, "the records could not be stored");
        return;
    }
    context.log.Line("usage records stored: " + std::to_string(rows.size()));
    service_http::SendCode(response, 200, "0", std::to_string(rows.size()) + " usage records stored");
}

}  // namespace

void RegisterUsageArea(ServiceRoutes& routes, ServiceContext& context) {
    // The handler keeps a reference, so context must outlive the registered route.
    routes.Api().Post("/operation", [&context](const httplib::Request& request, httplib::Response& response) {
        Operation(context, request, response);
    });
}
