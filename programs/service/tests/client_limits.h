#pragma once

// The service client's limits in the tests against the local service:
// generous, so that only a hung service reaches them, also the sanitized
// service on a loaded machine (the program's own limits are made for a
// service that answers at its full speed).
#include "deskshell/net/ServiceClientSettings.h"

namespace clientlimits {

constexpr int kConnectMs = 10000;
// The idle limit of a dispatch call, of an impedance calculation and of the
// login dialog's login ("login_timeout_ms").
constexpr int kIdleMs = 60000;

// The client's dispatch service at 127.0.0.1:port (0: the port the local
// service picks) and its impedance calculations, with those limits.
inline void Apply(int dispatchPort) {
    ServiceClientSettings& settings = ServiceClientSettings::Instance();
    settings.SetService("127.0.0.1", dispatchPort, kConnectMs, kIdleMs);
    settings.SetImpedanceTimeouts(kIdleMs, kIdleMs);
}

}  // namespace clientlimits
