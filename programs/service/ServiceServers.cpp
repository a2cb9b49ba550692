#include "programs/service/ServiceServers.h"

#include <httplib.h>

#include <chrono>

#include <thrift/TConfiguration.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/server/TThreadedServer.h>
#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TServerSocket.h>

#include "AuditDispatchService.h"
#include "deskshell/net/ServiceText.h"
#include "programs/service/ServiceContext.h"
#include "programs/service/ServiceHttp.h"
#include "programs/service/ServiceLogFile.h"
#include "programs/service/ServiceRoutes.h"
#include "programs/service/ServiceTls.h"
#include "programs/service/ServiceWire.h"

using apache::thrift::TConfiguration;
using apache::thrift::transport::TBufferedTransport;
using apache::thrift::transport::TServerSocket;
using apache::thrift::transport::TTransport;

namespace {

const char* const kLoopback = "127.0.0.1";
constexpr int kDispatchBuffer = 512;
constexpr int kHttpTimeoutSeconds = 60;

// A request or a string larger than this is refused by the transport.
std::shared_ptr<TConfiguration> DispatchLimits() {
    const int limit = static_cast<int>(service_http::kMaxBodyBytes);
    // A copy: make_shared takes its arguments by reference, and the library
    // has no definition of the constant for an unoptimised build to link.
    const int depth = TConfiguration::DEFAULT_RECURSION_DEPTH;
    return std::make_shared<TConfiguration>(limit, limit, depth);
}

class LimitedBufferedFactory : public apache::thrift::transport::TTransportFactory {
public:
    std::shared_ptr<TTransport> getTransport(std::shared_ptr<TTransport> transport) override {
        return std::make_shared<TBufferedTransport>(transport, kDispatchBuffer, kDispatchBuffer, DispatchLimits());
    }
};

// Every method of the dispatch service, answered by the area that
// registered it; a method no area offers, or a handler that fails, gets
// the bad-request reply (the number methods: -1).
class DispatchHandler : public AuditDispatchServiceIf {
public:
    DispatchHandler(const ServiceRoutes& routes, ServiceContext& context) : m_routes(routes), m_context(context) {}

    int32_t PushOrder(const std::string& orderTsk) override { return Number("PushOrder", orderTsk); }
    void OrderQuery(std::string& out, const int32_t orderId) override {
        out = Text("OrderQuery", IntToText(orderId));
    }
    void ServiceQuery(std::string& out, const std::string& query) override { out = Text("ServiceQuery", query); }
    int32_t PCBFileQuery(const std::string& pcbFile) override { return Number("PCBFileQuery", pcbFile); }
    int32_t FileAnalyze(const std::string& fileData) override { return Number("FileAnalyze", fileData); }
    void LoginIn(std::string& out, const std::string& request) override { out = Text("LoginIn", request); }
    void PcbTransRequest(std::string& out, const std::string& request) override {
        out = Text("PcbTransRequest", request);
    }
    void GetTransResultRequest(std::string& out, const std::string& request) override {
        out = Text("GetTransResultRequest", request);
    }
    void ValuationOrder(std::string& out, const std::string& request) override {
        out = Text("ValuationOrder", request);
    }

private:
    bool Call(const char* method, const std::string& argument, std::string& answer) {
        try {
            return m_routes.CallDispatch(method, argument, answer);
        } catch (const std::exception& error) {
            m_context.log.Line(std::string(method) + " failed: " + error.what());
            return false;
        }
    }
    std::string Text(const char* method, const std::string& argument) {
        std::string answer;
        return Call(method, argument, answer) ? answer : service_wire::BadRequestReply();
    }
    int32_t Number(const char* method, const std::string& argument) {
        std::string answer;
        return Call(method, argument, answer) ? TextToInt(answer) : -1;
    }

    const ServiceRoutes& m_routes;
    ServiceContext& m_context;
};

}  // namespace

// A server socket bound before the server runs, so that a taken port is
// told before anything starts; the server's own listen call then finds it
// listening already.
class BoundServerSocket : public TServerSocket {
public:
    BoundServerSocket(const std::string& address, int port) : TServerSocket(address, port) {}
    void listen() override {
        if (m_bound) return;
        TServerSocket::listen();
        m_bound = true;
    }

private:
    bool m_bound = false;
};

ServiceServers::ServiceServers(ServiceContext& context) : m_context(context) {
    // Thrift's own messages would add a second line to the service's one
    // (for a taken port, say); the service says what went wrong itself.
    apache::thrift::GlobalOutput.setOutputFunction([](const char*) {});
}

ServiceServers::~ServiceServers() {
    Stop();
}

int ServiceServers::DispatchPort() const {
    return m_dispatchSocket ? m_dispatchSocket->getPort() : 0;
}

void ServiceServers::PrepareHttp(httplib::Server& server) {
    server.set_payload_max_length(service_http::kMaxBodyBytes);
    server.set_read_timeout(kHttpTimeoutSeconds);
    server.set_write_timeout(kHttpTimeoutSeconds);
    // Address reuse only: the library's default also shares the port with
    // any other listener, which would let a second service start silently.
    server.set_socket_options([](socket_t socket) {
        int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server.set_exception_handler([this](const httplib::Request& request, httplib::Response& response,
                                        std::exception_ptr) {
        m_context.log.Line("request failed: " + request.method + " " + request.path);
        service_http::SendCode(response, 500, service_wire::kNotOffered, "the request could not be answered");
    });
}

namespace {

// Binds the server to the port (any free one for 0); the bound port, or 0.
int BindHttp(httplib::Server& server, int port) {
    if (port == 0) return server.bind_to_any_port(kLoopback);
    return server.bind_to_port(kLoopback, port) ? port : 0;
}

std::string TakenMessage(int port, const char* option) {
    return "port " + std::to_string(port) + " on 127.0.0.1 is taken (another PelloraService?); choose another with " +
           option + " PORT";
}

}  // namespace

bool ServiceServers::Bind(std::string& error) {
    const std::string& folder = m_context.config.dataDir;
    if (!service_tls::EnsureCertificates(folder, error)) return false;
    m_api = std::make_unique<httplib::Server>();
    m_shop = std::make_unique<httplib::SSLServer>(service_tls::ServerCertificatePath(folder).c_str(),
                                                  service_tls::ServerKeyPath(folder).c_str());
    if (!m_shop->is_valid()) {
        error = "the shop port's certificate in " + folder + " cannot be used";
        return false;
    }
    PrepareHttp(*m_api);
    PrepareHttp(*m_shop);
    m_routes = std::make_unique<ServiceRoutes>(*m_api, *m_shop);

    const ServiceConfig& config = m_context.config;
    m_dispatchSocket = std::make_shared<BoundServerSocket>(kLoopback, config.dispatchPort);
    try {
        m_dispatchSocket->listen();
    } catch (const std::exception&) {
        error = TakenMessage(config.dispatchPort, "--port-dispatch");
        return false;
    }
    m_httpPort = BindHttp(*m_api, config.httpPort);
    if (m_httpPort == 0) {
        error = TakenMessage(config.httpPort, "--port-http");
        return false;
    }
    m_shopPort = BindHttp(*m_shop, config.shopPort);
    if (m_shopPort == 0) {
        error = TakenMessage(config.shopPort, "--port-shop");
        return false;
    }
    m_context.boundHttpPort = m_httpPort;
    for (const ServiceArea& area : ServiceAreas()) area.registerRoutes(*m_routes, m_context);

    auto handler = std::make_shared<DispatchHandler>(*m_routes, m_context);
    auto processor = std::make_shared<AuditDispatchServiceProcessor>(handler);
    const int limit = static_cast<int>(service_http::kMaxBodyBytes);
    auto protocol = std::make_shared<apache::thrift::protocol::TBinaryProtocolFactory>(limit, limit, true, true);
    m_dispatch = std::make_unique<apache::thrift::server::TThreadedServer>(
        processor, m_dispatchSocket, std::make_shared<LimitedBufferedFactory>(), protocol);
    return true;
}

void ServiceServers::Start() {
    m_apiThread = std::thread([this] {
        m_api->listen_after_bind();
        ++m_httpServersEnded;
    });
    m_shopThread = std::thread([this] {
        m_shop->listen_after_bind();
        ++m_httpServersEnded;
    });
    m_dispatchThread = std::thread([this] {
        try {
            m_dispatch->serve();
        } catch (const std::exception& error) {
            m_context.log.Line(std::string("dispatch service stopped: ") + error.what());
        }
    });
    // An HTTP server takes a stop only once it runs: one that comes before is
    // lost, and the server then serves on. Start returns when both run, so
    // that the service says it listens only when any stop will end it.
    while (!(m_api->is_running() && m_shop->is_running()) && m_httpServersEnded.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void ServiceServers::Stop() {
    if (m_dispatch) m_dispatch->stop();
    if (m_api) m_api->stop();
    if (m_shop) m_shop->stop();
    for (std::thread* thread : {&m_apiThread, &m_shopThread, &m_dispatchThread})
        if (thread->joinable()) thread->join();
}
