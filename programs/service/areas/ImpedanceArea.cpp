// The impedance calculation: not offered by this service yet; every request
// gets the reply that says so, in the form of the calculator's reply reader.
#include <httplib.h>

#include "programs/service/ServiceHttp.h"
#include "programs/service/ServiceRoutes.h"
#include "programs/service/areas/ServiceAreaList.h"

namespace {

const char* const kNotAvailable = "The impedance calculation is not available on this service.";

}  // namespace

void RegisterImpedanceArea(ServiceRoutes& routes, ServiceContext&) {
    routes.Api().Post("/impedance", [](const httplib::Request&, httplib::Response& response) {
        Json::Value reply(Json::objectValue);
        reply["status"] = "1";
        reply["msg"] = kNotAvailable;
        service_http::SendJson(response, 200, reply);
    });
}
