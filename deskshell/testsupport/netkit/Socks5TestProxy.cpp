/*
 * Plays a SOCKS5 proxy that follows a script, one client at a time, on a background thread. Serve
 * accepts a connection and Handle leads it through greeting, optional password exchange and
 * connect request, falling silent or refusing where the script says so; Relay may then pass bytes
 * to a local port. Script, recorded bytes and targets are shared with the caller's threads under
 * m_mutex. The stop flag ends the polling waits so that the destructor can join the thread.
 */
#include "deskshell/testsupport/netkit/Socks5TestProxy.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "deskshell/testsupport/netkit/LoopbackSocket.h"

namespace netkit {

namespace {

using Silence = Socks5Script::Silence;

std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int value : values) out.push_back(static_cast<char>(value));
    return out;
}

int Byte(const std::string& text, std::size_t at) {
    // The detour over unsigned char keeps bytes from 0x80 up positive: 0xFF reads as 255, not -1.
    return static_cast<unsigned char>(text[at]);
}

// Copies what one side sends to the other; false when that side closed.
bool Pump(int from, int to, std::string* record, std::mutex& mutex) {
    char buffer[4096];
    const ssize_t got = ::recv(from, buffer, sizeof(buffer), 0);
    if (got < 0 && errno == EINTR) return true;
    if (got <= 0) return false;
    if (record) {
        std::lock_guard<std::mutex> lock(mutex);
        record->append(buffer, static_cast<std::size_t>(got));
    }
    // The lock is already released here, so a slow receiver does not hold up readers of the
    // record.
    return WriteAll(to, std::string(buffer, static_cast<std::size_t>(got)));
}

}  // namespace

Socks5TestProxy::Socks5TestProxy(const Socks5Script& script) : m_script(script) {
    // Listener and port must be set before the thread starts, because it reads both without a
    // lock.
    m_listener = ListenLoopback(m_port);
    m_thread = std::thread([this] { Serve(); });
}

Socks5TestProxy::~Socks5TestProxy() {
    // Stop, join, then close: the thread polls the listener until it has ended, and a descriptor
    // closed earlier could be reused under it.
    m_stop.store(true);
    if (m_thread.joinable()) m_thread.join();
    CloseSocket(m_listener);
}

void Socks5TestProxy::SetScript(const Socks5Script& script) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_script = script;
}

Socks5Script Socks5TestProxy::Script() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_script;
}

std::string Socks5TestProxy::Handshake() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_handshake;
}

std::string Socks5TestProxy::Received() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

std::vector<Socks5Target> Socks5TestProxy::Targets() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_targets;
}

void Socks5TestProxy::Serve() {
    while (!m_stop.load()) {
        int client = AcceptUnlessStopped(m_listener, m_stop);
        if (client < 0) return;
        m_connections.fetch_add(1);
        // Further clients wait in the listen queue until this one is finished.
        Handle(client);
        CloseSocket(client);
    }
}

bool Socks5TestProxy::Read(int client, std::size_t n, std::string& into) {
    std::string bytes;
    // Reads without the lock, since this can block. Bytes of an incomplete read are recorded as
    // well.
    const bool complete = ReadExact(client, n, bytes, m_stop);
    into += bytes;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handshake += bytes;
    m_received += bytes;
    return complete;
}

bool Socks5TestProxy::Answer(int client, const std::string& bytes) {
    return WriteAll(client, bytes, Script().segment);
}

void Socks5TestProxy::Handle(int client) {
    // This copy fixes the decisions made here for the whole connection. Answer, ConnectAnswer and
    // Relay fetch the script anew, so a SetScript in between already affects them.
    const Socks5Script script = Script();
    std::string greeting;
    // The second byte counts the methods that follow. For 5 2 0 2, two bytes are read and then two
    // more; the short circuit keeps Byte from indexing a failed read.
    if (!Read(client, 2, greeting) || !Read(client, static_cast<std::size_t>(Byte(greeting, 1)), greeting)) return;
    if (script.silence == Silence::AfterGreeting) return WaitForPeerClose(client, m_stop);
    const int offered = greeting.size() > 2 ? Byte(greeting, 2) : 0xFF;
    // A negative script method accepts the client's first offer, 0 in that example. A client that
    // offers none gets 0xFF, the refusal.
    const int method = script.method >= 0 ? script.method : offered;
    if (!Answer(client, Bytes({5, method})) || method == 0xFF) return WaitForPeerClose(client, m_stop);

    if (method == 2) {
        std::string auth;
        // Reads version and name length, the name, the password length, then the password. After 1
        // 2 'a' 'b' 3 the last byte, at index 4, says that 3 more follow.
        if (!Read(client, 2, auth) || !Read(client, static_cast<std::size_t>(Byte(auth, 1)), auth) ||
            !Read(client, 1, auth) || !Read(client, static_cast<std::size_t>(Byte(auth, auth.size() - 1)), auth)) {
            return;
        }
        if (script.silence == Silence::AfterAuth) return WaitForPeerClose(client, m_stop);
        if (!Answer(client, script.authAnswer)) return;
        // A second byte other than 0 tells the client that it was rejected, so the proxy only
        // waits for it to leave.
        if (script.authAnswer.size() < 2 || script.authAnswer[1] != 0) return WaitForPeerClose(client, m_stop);
    }

    Socks5Target target;
    if (!ReadTarget(client, target)) return;
    {
        // Recorded before any answer, so a test that has seen the answer also finds the target.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_targets.push_back(target);
    }
    if (script.silence == Silence::AfterConnect) return WaitForPeerClose(client, m_stop);
    if (!Answer(client, ConnectAnswer()) || script.replyCode != 0) return WaitForPeerClose(client, m_stop);
    // Without a relay port the function returns and Serve closes the connection.
    if (script.relayPort > 0) Relay(client);
}

bool Socks5TestProxy::ReadTarget(int client, Socks5Target& target) {
    std::string head;
    if (!Read(client, 4, head)) return false;
    // The fourth byte selects the address form. The other three are recorded by Read but not
    // checked.
    target.addressType = Byte(head, 3);
    std::string address;
    if (target.addressType == 1) {
        if (!Read(client, 4, address)) return false;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, address.data(), text, sizeof(text));
        target.host = text;
    } else if (target.addressType == 3) {
        std::string length;
        if (!Read(client, 1, length) || !Read(client, static_cast<std::size_t>(Byte(length, 0)), address)) return false;
        target.host = address;
    } else if (target.addressType == 4) {
        if (!Read(client, 16, address)) return false;
        // Holds the 16 raw bytes of the IPv6 address, not its text form as for IPv4.
        target.host = address;
    } else {
        return false;
    }
    std::string port;
    if (!Read(client, 2, port)) return false;
    // High byte first: 1 and 187 give 1 * 256 + 187 = 443.
    target.port = Byte(port, 0) * 256 + Byte(port, 1);
    return true;
}

// VER REP RSV ATYP, the bound address of the script's type, the bound port.
std::string Socks5TestProxy::ConnectAnswer() const {
    const Socks5Script script = Script();
    std::string answer = Bytes({5, script.replyCode, 0, script.boundAddressType});
    if (script.boundAddressType == 1) {
        answer += Bytes({127, 0, 0, 1});
    } else if (script.boundAddressType == 3) {
        // A name is preceded by its length, and "localhost" has 9 characters.
        answer += Bytes({9}) + "localhost";
    } else {
        // The IPv6 loopback address, fifteen zero bytes and a 1; types other than 1 and 3 end up
        // here.
        answer += std::string(15, '\0') + Bytes({1});
    }
    // The proxy's own port, high byte first: 8080 becomes 31 and 144.
    return answer + Bytes({(m_port >> 8) & 0xFF, m_port & 0xFF});
}

void Socks5TestProxy::Relay(int client) {
    int target = ConnectLoopback(Script().relayPort);
    if (target < 0) return;
    pollfd both[2] = {{client, POLLIN, 0}, {target, POLLIN, 0}};
    while (!m_stop.load()) {
        // The timeout of 20 ms lets the loop notice the stop flag while both sides are quiet.
        const int ready = ::poll(both, 2, 20);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        // Hang-ups and errors go to Pump too, whose recv then sees the close. Only the client's
        // bytes are recorded, and a close on either side ends the relay for both.
        if ((both[0].revents & (POLLIN | POLLHUP | POLLERR)) && !Pump(client, target, &m_received, m_mutex)) break;
        if ((both[1].revents & (POLLIN | POLLHUP | POLLERR)) && !Pump(target, client, nullptr, m_mutex)) break;
    }
    // Closes only the connection opened here; the client's belongs to Serve.
    CloseSocket(target);
}

}  // namespace netkit
