#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "deskshell/net/ServiceClientSettings.h"

class ZrProxySocket;

// The selectors of SendThriftData: the dispatch method each one calls.
enum DispatchSelector {
    kDispatchLogin = 0,        // LoginIn
    kDispatchValuation = 1,    // ValuationOrder
    kDispatchResultQuery = 2,  // GetTransResultRequest
    kDispatchConversion = 3,   // PcbTransRequest (so is any other value)
};

// Lets another thread cut a dispatch call short: Abort shuts the connected
// socket of the call in progress down, so that its blocking read fails at
// once instead of waiting for the receive time-out, and every later call
// made with this handle fails as soon as it has connected. A call still
// connecting ends within the connect time-out.
class DispatchAbort {
public:
    void Abort();
    bool Aborted() const;

    // Used by the call: Attach registers its connected socket (false when
    // the handle is already aborted), Detach removes it before it is closed.
    bool Attach(const std::shared_ptr<ZrProxySocket>& socket);
    void Detach();

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<ZrProxySocket> m_socket;
    bool m_aborted = false;
};

// One call of the dispatch service over a fresh connection: socket (through
// the proxy when one is set), 512-byte buffered transport, strict binary
// protocol; the method chosen by the selector gets the request text and its
// result lands in answer. The call ends within the settings' total limit
// (besides the receive time-out of each read), and a reply may announce no
// string over 64 MiB. True when the call completed. An empty request
// makes no connection. Every error of the call (connect, proxy, time-out,
// protocol, an exception or a missing result from the server) is caught and
// logged with the masked request, and gives false. Reads the client's
// current settings; safe on any thread.
bool SendThriftData(const std::string& request, std::string& answer, int selector);

// The same with given connection settings.
// With an abort handle (may be null) the call can be cut short from another
// thread; it then fails.
bool SendThriftDataWith(const DispatchSettings& settings, const std::string& request, std::string& answer,
                        int selector, DispatchAbort* abort = nullptr);

// The total limit of the calls SendThriftData makes, in receive time-outs
// (kDispatchTotalFactor unless set; settings with their own totalTimeoutMs
// keep it).
int DispatchTotalFactor();
void SetDispatchTotalFactor(int factor);

// The socket of one call, set up from the settings.
std::shared_ptr<ZrProxySocket> MakeDispatchSocket(const DispatchSettings& settings);

// Forwards a request text that the service prepared through PcbTransRequest:
// 1 when the call fails, 2 when the reply is not a readable envelope, else
// the reply body's code read as atoi reads it (empty or not a number: 0).
int pushDataToServer(const std::string& request);
