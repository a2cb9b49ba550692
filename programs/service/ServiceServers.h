#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
class SSLServer;
}  // namespace httplib
namespace apache {
namespace thrift {
namespace server {
class TThreadedServer;
}
}  // namespace thrift
}  // namespace apache

struct ServiceContext;
class ServiceRoutes;
class BoundServerSocket;

// The service's three listeners on 127.0.0.1: the dispatch service (Thrift,
// buffered transport, strict binary protocol), the HTTP API and the HTTPS
// shop port, each served by threads of its own.
class ServiceServers {
public:
    explicit ServiceServers(ServiceContext& context);
    ~ServiceServers();

    // Makes the shop's TLS set-up, registers every area's routes and binds
    // the three ports. False with a one-line `error` (for a port taken: its
    // number and the option that chooses another).
    bool Bind(std::string& error);
    // Serves the bound ports, each on threads of its own; returns once they
    // serve.
    void Start();
    // Stops every listener and waits for their threads.
    void Stop();

    int DispatchPort() const;
    int HttpPort() const { return m_httpPort; }
    int ShopPort() const { return m_shopPort; }

private:
    void PrepareHttp(httplib::Server& server);

    ServiceContext& m_context;
    std::unique_ptr<httplib::Server> m_api;
    std::unique_ptr<httplib::SSLServer> m_shop;
    std::unique_ptr<ServiceRoutes> m_routes;
    std::shared_ptr<BoundServerSocket> m_dispatchSocket;
    std::unique_ptr<apache::thrift::server::TThreadedServer> m_dispatch;
    std::thread m_apiThread, m_shopThread, m_dispatchThread;
    std::atomic<int> m_httpServersEnded{0};
    int m_httpPort = 0;
    int m_shopPort = 0;
};
