// The web shop on the HTTPS port: not offered by this service yet; every
// request gets a JSON reply that says so.
#include <httplib.h>

#include "programs/service/ServiceHttp.h"
#include "programs/service/ServiceRoutes.h"
#include "programs/service/ServiceWire.h"
#include "programs/service/areas/ServiceAreaList.h"

void RegisterShopArea(ServiceRoutes& routes, ServiceContext&) {
    const auto notAvailable = [](const httplib::Request&, httplib::Response& response) {
        service_http::SendCode(response, 404, service_wire::kNotOffered, "the web shop is not available on this service");
    };
    routes.Shop().Get(".*", notAvailable);
    routes.Shop().Post(".*", notAvailable);
}
