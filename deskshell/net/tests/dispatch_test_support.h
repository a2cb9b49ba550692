#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "deskshell/net/ServiceClientSettings.h"
#include "deskshell/testsupport/netkit/LoopbackSocket.h"
#include "platform/Logger.h"

// Collects the lines of the program's logger while it lives and turns the
// service client's log switch on; both are put back afterwards.
class ServiceLogRecorder {
public:
    ServiceLogRecorder() : m_switch(ServiceClientSettings::Instance().LogSwitch()) {
        platform::log::AddDestination(kName, std::make_unique<Sink>(m_shared));
        ServiceClientSettings::Instance().SetLogSwitch(1);
    }
    ~ServiceLogRecorder() {
        platform::log::RemoveDestination(kName);
        ServiceClientSettings::Instance().SetLogSwitch(m_switch);
    }
    ServiceLogRecorder(const ServiceLogRecorder&) = delete;
    ServiceLogRecorder& operator=(const ServiceLogRecorder&) = delete;

    std::string Text() const {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        std::string text;
        for (const std::string& line : m_shared->lines) text += line + "\n";
        return text;
    }

private:
    struct Shared {
        std::mutex mutex;
        std::vector<std::string> lines;
    };
    class Sink : public platform::log::Destination {
    public:
        explicit Sink(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}
        void write(const std::string& line) override {
            std::lock_guard<std::mutex> lock(m_shared->mutex);
            m_shared->lines.push_back(line);
        }

    private:
        std::shared_ptr<Shared> m_shared;
    };

    static constexpr const char* kName = "service-log-recorder";
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    unsigned m_switch;
};

// Puts the process-wide dispatch settings back when a test changed them.
class DispatchSettingsGuard {
public:
    DispatchSettingsGuard() : m_saved(ServiceClientSettings::Instance().Dispatch()) {}
    ~DispatchSettingsGuard() {
        auto& settings = ServiceClientSettings::Instance();
        settings.SetService(m_saved.host, m_saved.port, m_saved.connectTimeoutMs, m_saved.receiveTimeoutMs);
        settings.SetProxy(m_saved.proxyHost, m_saved.proxyPort, m_saved.proxyUser, m_saved.proxyPassword);
    }
    DispatchSettingsGuard(const DispatchSettingsGuard&) = delete;
    DispatchSettingsGuard& operator=(const DispatchSettingsGuard&) = delete;

private:
    DispatchSettings m_saved;
};

// Direct settings for a loopback server, with time-outs that a loopback
// peer on a loaded machine under the sanitizers still meets (the connect
// time-out also limits each step of a proxy's handshake); a case that
// proves a time-out sets a short one of its own.
inline DispatchSettings LoopbackDispatch(int port) {
    DispatchSettings settings;
    settings.host = "127.0.0.1";
    settings.port = port;
    settings.connectTimeoutMs = 10000;
    settings.receiveTimeoutMs = 30000;
    return settings;
}

// Points the process-wide dispatch settings at a loopback server, with the
// time-outs of LoopbackDispatch.
inline void SetLoopbackService(int port) {
    const DispatchSettings loopback = LoopbackDispatch(port);
    ServiceClientSettings::Instance().SetService(loopback.host, loopback.port, loopback.connectTimeoutMs,
                                                 loopback.receiveTimeoutMs);
}

// A port on 127.0.0.1 where nothing listens (bound once, then released).
inline int UnusedLoopbackPort() {
    int port = 0;
    int fd = netkit::ListenLoopback(port);
    netkit::CloseSocket(fd);
    return port;
}
