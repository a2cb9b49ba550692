#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace netkit {

// How the proxy answers; the defaults make a well-behaved SOCKS5 proxy
// (RFC 1928, RFC 1929) that accepts whatever the client offers.
struct Socks5Script {
    // The method byte answered to the greeting; -1: the client's first one.
    int method = -1;
    // The answer to the user name and password message.
    std::string authAnswer = std::string("\x01\x00", 2);
    // The reply code of the connect answer and the type of the bound address
    // it carries (1 IPv4, 3 name, 4 IPv6).
    int replyCode = 0;
    int boundAddressType = 1;
    // The proxy stops answering (and waits for the client to close) after
    // the greeting, the user name and password message or the connect
    // request.
    enum class Silence { Never, AfterGreeting, AfterAuth, AfterConnect } silence = Silence::Never;
    // > 0: every answer goes out in pieces of this many bytes with a short
    // pause between them.
    std::size_t segment = 0;
    // The loopback port the tunnel leads to, whatever target the client
    // names (the proxy never connects elsewhere); 0: none, the connection
    // closes after the connect answer.
    int relayPort = 0;
};

// The target of one connect request.
struct Socks5Target {
    int addressType = 0;  // 1 IPv4, 3 name, 4 IPv6
    std::string host;     // dotted IPv4, the name, or the 16 raw bytes
    int port = 0;
};

// A scripted SOCKS5 peer on 127.0.0.1 and a free port, serving one
// connection at a time on a thread of its own. It records every byte the
// clients send (handshake and tunnel) and the targets they ask for.
class Socks5TestProxy {
public:
    explicit Socks5TestProxy(const Socks5Script& script = Socks5Script());
    ~Socks5TestProxy();
    Socks5TestProxy(const Socks5TestProxy&) = delete;
    Socks5TestProxy& operator=(const Socks5TestProxy&) = delete;

    int Port() const { return m_port; }
    void SetScript(const Socks5Script& script);

    // The handshake bytes of all connections (greeting to connect request).
    std::string Handshake() const;
    // Every byte received from clients, the tunnel included.
    std::string Received() const;
    std::vector<Socks5Target> Targets() const;
    int Connections() const { return m_connections.load(); }

private:
    void Serve();
    void Handle(int client);
    bool Read(int client, std::size_t n, std::string& into);
    bool Answer(int client, const std::string& bytes);
    std::string ConnectAnswer() const;
    bool ReadTarget(int client, Socks5Target& target);
    void Relay(int client);
    Socks5Script Script() const;

    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};

    mutable std::mutex m_mutex;
    Socks5Script m_script;
    std::string m_handshake;
    std::string m_received;
    std::vector<Socks5Target> m_targets;
};

}  // namespace netkit
