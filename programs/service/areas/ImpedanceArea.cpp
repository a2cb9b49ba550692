// The impedance calculation: POST /impedance with the calculator's flat,
// signed JSON request. The signature is recomputed over the members received
// and must match; every number the structure uses is checked against its
// bounds; the row is then solved by the field solver, forward or inversely,
// and answered in the form of the calculator's reply reader:
// {"status", "msg", "data": {"impedance", "incersevalue": [...]}}.
#include <httplib.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "deskshell/net/ServiceImpedance.h"
#include "deskshell/net/ServiceJson.h"
#include "programs/service/ServiceContext.h"
#include "programs/service/ServiceHttp.h"
#include "programs/service/ServiceLogFile.h"
#include "programs/service/ServiceRoutes.h"
#include "programs/service/areas/ServiceAreaList.h"
#include "programs/service/impedance/RowAnswer.h"

namespace {

const char* const kNumberNames[] = {"CEr", "C1", "C2", "C3", "T1", "W1",  "W2",  "S1",  "D1",
                                    "H1",  "Er1", "H2", "Er2", "H3", "Er3", "H4", "Er4", "impedance"};

const char* const kUnreadable = "The impedance request could not be read.";
const char* const kBadSignature = "The impedance request's signature does not match; it was refused.";

// A number member: a JSON number, or a text holding one (C notation, the
// whole text). false when it is neither.
bool ReadNumber(const Json::Value& object, const char* name, double& value) {
    const Json::Value* member = ServiceJsonMember(object, name);
    if (!member) {
        value = 0;
        return true;
    }
    if (member->isNumeric()) {
        value = member->asDouble();
        return std::isfinite(value);
    }
    if (!member->isString()) return false;
    std::istringstream in(member->asString());
    in.imbue(std::locale::classic());
    in >> value;
    return !in.fail() && (in >> std::ws).eof() && std::isfinite(value);
}

bool ReadInt(const Json::Value& object, const char* name, int& value) {
    const Json::Value* member = ServiceJsonMember(object, name);
    if (!member || !member->isInt()) return false;
    value = member->asInt();
    return true;
}

std::string Fixed4(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", v);
    return text;
}

Json::Value Refusal(const std::string& message) {
    Json::Value reply(Json::objectValue);
    reply["status"] = "1";
    reply["msg"] = message;
    return reply;
}

// The request read and checked into a row; a refusal reply otherwise.
bool ReadRow(const std::string& body, impedance::RowRequest& row, Json::Value& refusal) {
    Json::Value request;
    if (!ServiceJsonRead(body, request) || !request.isObject()) {
        refusal = Refusal(kUnreadable);
        return false;
    }
    const Json::Value* sign = ServiceJsonMember(request, "sign");
    if (!sign || !sign->isString() || sign->asString() != ImpedanceSignature(request)) {
        refusal = Refusal(kBadSignature);
        return false;
    }
    if (!ReadInt(request, "calcutype", row.calcutype) || !ReadInt(request, "incerse", row.incerse)) {
        refusal = Refusal("calcutype and incerse must be whole numbers.");
        return false;
    }
    for (const char* name : kNumberNames) {
        double v = 0;
        if (!ReadNumber(request, name, v)) {
            refusal = Refusal(std::string(name) + " is not a number.");
            return false;
        }
        row.numbers[name] = v;
    }
    return true;
}

Json::Value Reply(const impedance::RowAnswer& answer) {
    Json::Value reply(Json::objectValue);
    reply["status"] = answer.status;
    reply["msg"] = answer.message;
    if (answer.status == "0") {
        Json::Value data(Json::objectValue);
        data["impedance"] = Fixed4(answer.impedance);
        Json::Value values(Json::arrayValue);
        for (double v : answer.values) values.append(Fixed4(v));
        data["incersevalue"] = values;
        reply["data"] = data;
    }
    return reply;
}

void Calculate(ServiceContext& context, const httplib::Request& request, httplib::Response& response) {
    impedance::RowRequest row;
    Json::Value reply;
    if (ReadRow(request.body, row, reply)) {
        const impedance::RowAnswer answer = impedance::AnswerRow(row);
        reply = Reply(answer);
        context.log.Line("impedance: structure " + std::to_string(row.calcutype) + ", kind " +
                         std::to_string(row.incerse) + ": status " + answer.status + " " + answer.message);
    } else {
        context.log.Line("impedance refused: " + reply["msg"].asString());
    }
    service_http::SendJson(response, 200, reply);
}

}  // namespace

void RegisterImpedanceArea(ServiceRoutes& routes, ServiceContext& context) {
    routes.Api().Post("/impedance", [&context](const httplib::Request& request, httplib::Response& response) {
        Calculate(context, request, response);
    });
}
