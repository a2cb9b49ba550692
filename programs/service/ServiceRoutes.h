#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace httplib {
class Server;
}
struct ServiceContext;

// The small registry through which every area of the service offers its
// answers: dispatch methods by name (their argument and result as text; the
// Thrift handler turns the i32 ones into numbers) and HTTP routes on the API
// port and on the shop port.
class ServiceRoutes {
public:
    using DispatchHandler = std::function<std::string(const std::string& argument)>;

    ServiceRoutes(httplib::Server& api, httplib::Server& shop) : m_api(api), m_shop(shop) {}

    void Dispatch(const std::string& method, DispatchHandler handler) { m_dispatch[method] = std::move(handler); }
    // The answer of the method's handler; false when no area offers it.
    bool CallDispatch(const std::string& method, const std::string& argument, std::string& answer) const;
    std::vector<std::string> DispatchMethods() const;

    httplib::Server& Api() { return m_api; }
    httplib::Server& Shop() { return m_shop; }

private:
    std::map<std::string, DispatchHandler> m_dispatch;
    httplib::Server& m_api;
    httplib::Server& m_shop;
};

// One area of the service (accounts, usage records, uploads, ...): a name
// for the log and the function that registers its routes.
struct ServiceArea {
    const char* name;
    void (*registerRoutes)(ServiceRoutes& routes, ServiceContext& context);
};

// Every area, in the order they register (ServiceAreas.cpp). A new area is
// one file with its Register function and one line in that list.
const std::vector<ServiceArea>& ServiceAreas();
