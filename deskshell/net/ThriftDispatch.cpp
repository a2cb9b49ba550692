/*
 * Makes single calls to the dispatch service, each over its own socket, transport and client.
 * SendThriftData copies the current settings, fills in a missing total limit and hands them to
 * SendThriftDataWith, which connects, registers the socket with the caller's abort handle, runs
 * the selected method and turns a std::exception into false. The mutex of DispatchAbort orders
 * Abort against Attach and Detach, so a shutdown reaches a socket only while its call has it
 * registered.
 */
#include "deskshell/net/ThriftDispatch.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <exception>

#include <sys/socket.h>

#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TTransportException.h>

#include "AuditDispatchService.h"
#include "deskshell/net/LogMasking.h"
#include "deskshell/net/ServiceEnvelope.h"
#include "deskshell/net/ServiceText.h"
#include "deskshell/net/ZrProxySocket.h"

using apache::thrift::protocol::TBinaryProtocol;
using apache::thrift::transport::TBufferedTransport;

namespace {

constexpr std::uint32_t kBufferSize = 512;
// The largest string and container a reply may announce: far above the
// largest real answer, far below what a hostile length field could make the
// client allocate (Thrift's message size is checked only after a string's
// buffer has been made).
constexpr std::int32_t kMaxReplyString = 64 << 20;
constexpr std::int32_t kMaxReplyContainer = 1 << 20;

void CallSelected(AuditDispatchServiceClient& client, int selector, const std::string& request, std::string& answer) {
    switch (selector) {
        case kDispatchLogin:
            client.LoginIn(answer, request);
            break;
        case kDispatchValuation:
            client.ValuationOrder(answer, request);
            break;
        case kDispatchResultQuery:
            client.GetTransResultRequest(answer, request);
            break;
        default:
            client.PcbTransRequest(answer, request);
            break;
    }
}

// Atomic because it is read and set without a lock. SendThriftData reads it once per call, so a
// change affects only calls that have not yet worked out their limit.
std::atomic<int> g_totalFactor{kDispatchTotalFactor};

// Closing a buffered transport flushes it first, which can throw again on a broken connection.
// This is called from inside a catch block whose function reports failure by returning false, so
// nothing may escape here.
void CloseQuietly(TBufferedTransport& transport) {
    try {
        transport.close();
    } catch (...) {
    }
}

}  // namespace

void DispatchAbort::Abort() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_aborted = true;
    // The socket stays open (and its descriptor valid) until the call has
    // detached it, so the descriptor cannot belong to anything else here.
    if (m_socket && m_socket->isOpen()) ::shutdown(m_socket->getSocketFD(), SHUT_RDWR);
}

bool DispatchAbort::Aborted() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_aborted;
}

// Whichever of Abort and Attach gets the mutex first, the call ends: after Abort this returns
// false, and after Attach the stored socket is there for Abort to shut down.
bool DispatchAbort::Attach(const std::shared_ptr<ZrProxySocket>& socket) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_aborted) return false;
    m_socket = socket;
    return true;
}

void DispatchAbort::Detach() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_socket.reset();
}

// Only configures the socket; the connection is made when the caller opens the transport around
// it.
std::shared_ptr<ZrProxySocket> MakeDispatchSocket(const DispatchSettings& settings) {
    auto socket = std::make_shared<ZrProxySocket>(settings.host, settings.port);
    socket->setConnTimeout(settings.connectTimeoutMs);
    socket->setRecvTimeout(settings.receiveTimeoutMs);
    socket->setProxy(settings.proxyHost, settings.proxyPort, settings.proxyUser, settings.proxyPassword);
    return socket;
}

bool SendThriftDataWith(const DispatchSettings& settings, const std::string& request, std::string& answer,
                        int selector, DispatchAbort* abort) {
    if (request.empty()) return false;
    auto socket = MakeDispatchSocket(settings);
    auto transport = std::make_shared<TBufferedTransport>(socket, kBufferSize, kBufferSize);
    auto protocol =
        std::make_shared<TBinaryProtocol>(transport, kMaxReplyString, kMaxReplyContainer, true, true);
    AuditDispatchServiceClient client(protocol);
    ServiceLog("sendthriftdata " + MaskSecrets(request));
    try {
        // Started before open, so the limit is already running while the connection is made.
        socket->startTotalLimit(settings.TotalLimitMs());
        transport->open();
        // Attached only once open has returned, as there is no connected socket to shut down
        // earlier. An abort made during the connect is noticed here, and the throw leads into the
        // same clean-up as a failed call.
        if (abort && !abort->Attach(socket)) {
            throw apache::thrift::transport::TTransportException(
                apache::thrift::transport::TTransportException::INTERRUPTED, "dispatch call aborted");
        }
        CallSelected(client, selector, request, answer);
        if (abort) abort->Detach();
        transport->close();
    } catch (const std::exception& error) {
        ServiceLog("sendthriftdata exception " + std::string(error.what()) + " " + MaskSecrets(request));
        // Also correct when the failure came before Attach: it then resets an empty pointer.
        if (abort) abort->Detach();
        CloseQuietly(*transport);
        return false;
    }
    ServiceLog("sendthriftdata recv " + MaskSecrets(answer));
    return true;
}

int DispatchTotalFactor() {
    return g_totalFactor.load();
}

void SetDispatchTotalFactor(int factor) {
    g_totalFactor.store(factor);
}

bool SendThriftData(const std::string& request, std::string& answer, int selector) {
    DispatchSettings settings = ServiceClientSettings::Instance().Dispatch();
    if (settings.totalTimeoutMs <= 0) {
        // Multiplied in 64 bits, then brought into the range 1 to 0x7FFFFFFF: 30000 ms times 3
        // gives 90000, 3000000 ms times 1000 is cut to 2147483647, and a zero factor gives 1 ms.
        const long long total = static_cast<long long>(settings.receiveTimeoutMs) * g_totalFactor.load();
        settings.totalTimeoutMs = total > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(std::max(total, 1LL));
    }
    return SendThriftDataWith(settings, request, answer, selector);
}

int pushDataToServer(const std::string& request) {
    std::string answer;
    if (!SendThriftData(request, answer, kDispatchConversion)) return 1;
    ServiceEnvelope reply;
    if (reply.FromJson(answer) == -1) return 2;
    return TextToInt(reply.body.code);
}
