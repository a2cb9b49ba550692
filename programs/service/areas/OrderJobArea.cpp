// The job server that the desktop's job loader asks (the domainUrl of its
// "clientConfig.ini"): the query of an order's job and the job's files.
// Both need the order's number and the sign the order placement handed out.
#include <httplib.h>

#include <fstream>
#include <sstream>

#include "deskshell/net/ServiceText.h"
#include "programs/service/ServiceContext.h"
#include "programs/service/ServiceHttp.h"
#include "programs/service/ServiceRoutes.h"
#include "programs/service/ServiceSecrets.h"
#include "programs/service/areas/OrderAreaParts.h"
#include "programs/service/areas/OrderJobs.h"
#include "programs/service/areas/OrderStore.h"

namespace {

// The order with that number whose job is ready and whose sign matches.
bool ReadyOrder(ServiceContext& context, const std::string& number, const std::string& sign, OrderRow& row) {
    // The number comes from the address, so it is checked before std::stoll, which throws on text
    // it can't convert or that overflows. Eighteen digits are at most 999999999999999999, which
    // fits in 64 bits.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 18)
        return false;
    // A found order still counts as missing until its job state is "ready", so failed jobs and
    // orders without design files are refused too.
    if (!order_store::Find(context.store, std::stoll(number), row) || row.jobState != "ready") return false;
    return service_secrets::SameSecret(sign, row.jobSign);
}

// A refusal travels as HTTP 200 with code 0 and a message, while Query answers code 1 on success;
// the caller has to look at the code, not the status.
void SendFailure(httplib::Response& response, const std::string& message) {
    Json::Value reply(Json::objectValue);
    reply["code"] = 0;
    reply["msg"] = message;
    service_http::SendJson(response, 200, reply);
}

void Query(ServiceContext& context, const httplib::Request& request, httplib::Response& response) {
    OrderRow row;
    const std::string number = request.get_param_value("key");
    // An unknown number, an unready job and a wrong sign all get the same message, so the reply
    // doesn't tell which check failed.
    if (!ReadyOrder(context, number, request.get_param_value("sign"), row)) {
        SendFailure(response, "there is no ready job for this key and sign");
        return;
    }
    Json::Value data(Json::objectValue);
    data["uniqueKey"] = order_jobs::JobKey(row.id);
    // Number and sign form the first two parts of the route that JobFile serves; a file name must
    // follow them. A change to this address has to be made in the route pattern as well.
    data["downLoadUrl"] = context.HttpBase() + "/cam/jobs/" + number + "/" + row.jobSign;
    data["resultFileName"] = order_jobs::ResultFileName(row.id);
    data["gerberNameList"] = row.jobFiles;
    data["attachentUrl"] = "";
    data["attachentNameList"] = "";
    Json::Value reply(Json::objectValue);
    reply["code"] = 1;
    reply["data"] = data;
    service_http::SendJson(response, 200, reply);
}

// The result file, or one of the job's packed layer files.
void JobFile(ServiceContext& context, const httplib::Request& request, httplib::Response& response) {
    OrderRow row;
    const std::string name = request.matches[3];
    if (!ReadyOrder(context, request.matches[1], request.matches[2], row)) {
        response.status = 404;
        return;
    }
    const std::string folder = order_jobs::JobFolder(context.config.dataDir, row.id);
    std::string path;
    if (name == order_jobs::ResultFileName(row.id)) path = folder + "/" + name;
    if (("??" + row.jobFiles + "??").find("??" + name + "??") != std::string::npos) path = folder + "/files/" + name;
    std::ifstream in(path, std::ios::binary);
    if (path.empty() || !in) {
        response.status = 404;
        return;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    response.set_content(bytes.str(), "application/octet-stream");
}

}  // namespace

void RegisterOrderJobRoutes(ServiceRoutes& routes, ServiceContext& context) {
    // The handlers keep a reference to the context, so it must outlive the routes.
    routes.Api().Get("/cam/queryResult", [&context](const httplib::Request& request, httplib::Response& response) {
        Query(context, request, response);
    });
    // JobFile reads the three groups by position: order number, sign of 32 hexadecimal digits,
    // file name.
    routes.Api().Get(R"(/cam/jobs/([0-9]+)/([0-9A-Fa-f]{32})/([A-Za-z0-9._-]+))",
                     [&context](const httplib::Request& request, httplib::Response& response) {
                         JobFile(context, request, response);
                     });
}
