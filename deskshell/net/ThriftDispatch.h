#pragma once

#include <memory>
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

// One call of the dispatch service over a fresh connection: socket (through
// the proxy when one is set), 512-byte buffered transport, strict binary
// protocol; the method chosen by the selector gets the request text and its
// result lands in answer. True when the call completed. An empty request
// makes no connection. Every error of the call (connect, proxy, time-out,
// protocol, an exception or a missing result from the server) is caught and
// logged with the masked request, and gives false. Reads the client's
// current settings; safe on any thread.
bool SendThriftData(const std::string& request, std::string& answer, int selector);

// The same with given connection settings.
bool SendThriftDataWith(const DispatchSettings& settings, const std::string& request, std::string& answer,
                        int selector);

// The socket of one call, set up from the settings.
std::shared_ptr<ZrProxySocket> MakeDispatchSocket(const DispatchSettings& settings);

// Forwards a request text that the service prepared through PcbTransRequest:
// 1 when the call fails, 2 when the reply is not a readable envelope, else
// the reply body's code read as atoi reads it (empty or not a number: 0).
int pushDataToServer(const std::string& request);
