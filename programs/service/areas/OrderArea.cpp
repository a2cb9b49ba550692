// Orders, price valuation and design conversion over the dispatch service:
// not offered by this service yet. The text methods answer a readable
// envelope whose code and message say so; the number methods answer -1.
#include "deskshell/net/ServiceText.h"
#include "programs/service/ServiceContext.h"
#include "programs/service/ServiceLogFile.h"
#include "programs/service/ServiceRoutes.h"
#include "programs/service/ServiceWire.h"
#include "programs/service/areas/ServiceAreaList.h"

namespace {

struct Unoffered {
    const char* method;
    const char* what;  // nullptr: a number method
};

const Unoffered kMethods[] = {
    {"ValuationOrder", "order valuation and placement"},
    {"PcbTransRequest", "design conversion"},
    {"GetTransResultRequest", "design conversion"},
    {"ServiceQuery", "service queries"},
    {"OrderQuery", "order queries"},
    {"PushOrder", nullptr},
    {"PCBFileQuery", nullptr},
    {"FileAnalyze", nullptr},
};

}  // namespace

void RegisterOrderArea(ServiceRoutes& routes, ServiceContext& context) {
    for (const Unoffered& entry : kMethods) {
        routes.Dispatch(entry.method, [&context, entry](const std::string& argument) {
            context.log.Request(entry.method, argument);
            if (!entry.what) return IntToText(-1);
            return service_wire::ReplyOf(service_wire::CodeBody(
                service_wire::kNotOffered, std::string(entry.what) + " is not available on this service"));
        });
    }
}
