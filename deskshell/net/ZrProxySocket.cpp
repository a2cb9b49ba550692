/*
 * Puts a SOCKS5 handshake between connecting a Thrift socket and using it. open() looks up the
 * proxy and tries its addresses in turn; on a connected one, proxyConnect sends greeting, password
 * and connect request through proxyExchange. The answers are read straight from the descriptor by
 * readAnswer, which takes no more bytes than asked for, so the Thrift stream begins right after
 * the proxy's reply. Once startTotalLimit has set m_end, read() and write() cut the socket's
 * time-outs to the time left before they call TSocket.
 */
#include "deskshell/net/ZrProxySocket.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <vector>

#include <thrift/TOutput.h>
#include <thrift/transport/TTransportException.h>

using apache::thrift::GlobalOutput;
using apache::thrift::transport::TTransportException;

namespace {

// Shared by the sockets of the whole process, hence atomic; nullptr stands for the system's
// getaddrinfo.
std::atomic<ZrProxySocket::AddressLookup> g_lookup{nullptr};

constexpr std::uint8_t kVersion = 5;
constexpr std::uint8_t kMethodNone = 0;
constexpr std::uint8_t kMethodPassword = 2;
constexpr std::size_t kMaxField = 255;

// Writes one length byte, then the text. Callers keep the text within kMaxField, since a longer
// one would get a length byte that does not match what follows.
void AppendField(std::vector<std::uint8_t>& message, const std::string& text) {
    message.push_back(static_cast<std::uint8_t>(text.size()));
    message.insert(message.end(), text.begin(), text.end());
}

// RFC 1928 CONNECT: an IPv4 target when the host is a dotted IPv4 address,
// otherwise a domain name.
std::vector<std::uint8_t> ConnectRequest(const std::string& host, int port) {
    // Version 5, command 1 (connect) and a reserved zero; address type, address and port follow.
    std::vector<std::uint8_t> message{kVersion, 1, 0};
    in_addr address{};
    // An IPv6 address in text form fails this test and is sent as a domain name. s_addr is already
    // in network order, so its bytes are copied as they lie in memory.
    if (inet_pton(AF_INET, host.c_str(), &address) == 1) {
        message.push_back(1);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&address.s_addr);
        message.insert(message.end(), bytes, bytes + 4);
    } else {
        message.push_back(3);
        AppendField(message, host);
    }
    // High byte first: port 443 (0x01BB) goes out as 1, 187.
    message.push_back(static_cast<std::uint8_t>((port >> 8) & 0xFF));
    message.push_back(static_cast<std::uint8_t>(port & 0xFF));
    return message;
}

std::vector<std::uint8_t> PasswordMessage(const std::string& user, const std::string& password) {
    // This 1 is the version of the password step, which is numbered apart from kVersion.
    std::vector<std::uint8_t> message{1};
    AppendField(message, user);
    AppendField(message, password);
    return message;
}

}  // namespace

// TSocket receives the service's address, so host_ and port_ name the target behind the proxy; the
// proxy's own address is kept in proxyHost and proxyPort.
ZrProxySocket::ZrProxySocket(const std::string& host, int port) : TSocket(host, port) {}

void ZrProxySocket::SetAddressLookup(AddressLookup lookup) {
    g_lookup.store(lookup);
}

void ZrProxySocket::setProxy(const std::string& host, int port, const std::string& user, const std::string& password) {
    proxyHost = host;
    proxyPort = port;
    proxyUser = user;
    proxyPassword = password;
    useProxy = !proxyHost.empty();
}

void ZrProxySocket::open() {
    if (!useProxy) {
        TSocket::open();
        return;
    }
    if (isOpen()) return;
    // This is the service port, which has to fit the two bytes of the connect request.
    if (port_ < 0 || port_ > 0xFFFF) {
        throw TTransportException(TTransportException::BAD_ARGS, "Specified port is invalid");
    }
    addrinfo* addresses = lookUpProxy();
    for (addrinfo* address = addresses; address; address = address->ai_next) {
        try {
            connectThroughProxy(address);
            break;
        } catch (TTransportException&) {
            // After a failed handshake the socket is still connected, and openConnection returns
            // at once on an open socket; without this close the next address would never be tried.
            close();
            // A failure on an earlier address is dropped, and the caller sees the one from the
            // last address. The list is freed here because the throw skips the release after the
            // loop.
            if (!address->ai_next) {
                freeaddrinfo(addresses);
                throw;
            }
        }
    }
    freeaddrinfo(addresses);
}

addrinfo* ZrProxySocket::lookUpProxy() {
    const AddressLookup lookup = g_lookup.load() ? g_lookup.load() : &::getaddrinfo;
    addrinfo hints{};
    hints.ai_family = PF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_ADDRCONFIG;
    const std::string port = std::to_string(proxyPort);
    addrinfo* addresses = nullptr;
    int error = lookup(proxyHost.c_str(), port.c_str(), &hints, &addresses);
    // AI_ADDRCONFIG leaves out address families for which the machine has no address configured,
    // so a name can look empty although it has addresses. The second look-up asks without that
    // filter.
    if (error == EAI_NODATA) {
        hints.ai_flags &= ~AI_ADDRCONFIG;
        error = lookup(proxyHost.c_str(), port.c_str(), &hints, &addresses);
    }
    if (error) {
        const std::string text =
            "TSocket::open() getaddrinfo() <Host: " + proxyHost + " Port: " + port + ">" + gai_strerror(error);
        GlobalOutput(text.c_str());
        close();
        throw TTransportException(TTransportException::NOT_OPEN, "Could not resolve host for client socket.");
    }
    return addresses;
}

// One proxy address: the library's connect step, then the handshake for the
// service host and port.
void ZrProxySocket::connectThroughProxy(addrinfo* address) {
    openConnection(address);
    const int code = proxyConnect(host_, port_, proxyUser, proxyPassword);
    if (code != 0) {
        GlobalOutput(("TSocket::open()proxy connect() " + std::to_string(code)).c_str());
        throw TTransportException(TTransportException::NOT_OPEN, "proxy connect() failed: " + std::to_string(code));
    }
}

// For user "ab" and password "c" the greeting is 5 1 2. If the proxy answers 5 2, the message 1,
// 2, "ab", 1, "c" follows, and a status of 1 0 leads on to the connect request.
int ZrProxySocket::proxyConnect(const std::string& targetHost, int targetPort, const std::string& user,
                                const std::string& password) {
    // Lengths travel in one byte: longer values cannot be expressed.
    if (user.size() > kMaxField || password.size() > kMaxField) return 4;
    if (targetHost.size() > kMaxField) return 6;

    const bool withPassword = !user.empty() || !password.empty();
    // Exactly one method is offered, chosen by whether a user or a password is set.
    const std::uint8_t greeting[3] = {kVersion, 1, withPassword ? kMethodPassword : kMethodNone};
    std::uint8_t answer[2] = {0, 0};
    // Holds the bytes wanted before an exchange and the bytes read after it, so it is set anew for
    // each one.
    std::uint32_t got = sizeof(answer);
    if (!proxyExchange(greeting, sizeof(greeting), answer, got)) return 3;
    // A missing answer reads as method 00, as from a zero-filled buffer.
    const std::uint8_t method = got >= 2 ? answer[1] : kMethodNone;
    // The proxy's choice decides here, not withPassword: a proxy that picks 02 unasked gets a
    // message with two empty fields.
    if (method == kMethodPassword) {
        const std::vector<std::uint8_t> message = PasswordMessage(user, password);
        std::uint8_t status[2] = {0, 0};
        got = sizeof(status);
        if (!proxyExchange(message.data(), static_cast<std::uint32_t>(message.size()), status, got) || got < 2 ||
            status[1] != 0) {
            return 4;
        }
    } else if (method != kMethodNone) {
        return 5;
    }

    const std::vector<std::uint8_t> request = ConnectRequest(targetHost, targetPort);
    std::uint8_t head[4] = {0, 0, 0, 0};
    got = sizeof(head);
    if (!proxyExchange(request.data(), static_cast<std::uint32_t>(request.size()), head, got)) return 6;
    if (got < 2 || head[1] != 0) return 7;
    // The bound address and port follow; all of it is read here so that no
    // byte of the reply is left for the Thrift stream.
    if (got < sizeof(head) || !readConnectReplyTail(head)) return 7;
    return 0;
}

// The fourth byte of the reply gives the address type: 1 is IPv4 with 4 bytes, 4 is IPv6 with 16,
// and 3 is a name preceded by its length byte. Two port bytes are added, so an IPv4 reply has 6
// bytes left to read. The content is dropped; what counts is that it leaves the socket.
bool ZrProxySocket::readConnectReplyTail(const std::uint8_t* head) {
    std::uint32_t addressLength = 0;
    switch (head[3]) {
        case 1:
            addressLength = 4;
            break;
        case 4:
            addressLength = 16;
            break;
        case 3: {
            std::uint8_t nameLength = 0;
            if (readAnswer(&nameLength, 1, exchangeLimitMs()) != 1) return false;
            addressLength = nameLength;
            break;
        }
        default:
            return false;
    }
    std::vector<std::uint8_t> rest(addressLength + 2);
    const auto wanted = static_cast<std::uint32_t>(rest.size());
    return readAnswer(rest.data(), wanted, exchangeLimitMs()) == wanted;
}

bool ZrProxySocket::proxyExchange(const std::uint8_t* message, std::uint32_t length, std::uint8_t* answer,
                                  std::uint32_t& answerLength) {
    const std::uint32_t wanted = answerLength;
    answerLength = 0;
    try {
        write(message, length);
    } catch (TTransportException&) {
        return false;
    }
    // A short answer is still a true result; callers judge it by the count.
    answerLength = readAnswer(answer, wanted, exchangeLimitMs());
    return true;
}

void ZrProxySocket::startTotalLimit(int totalMs) {
    m_limited = true;
    // Kept apart because read() overwrites recvTimeout_ through setRecvTimeout, and the original
    // idle limit would be lost after the first read.
    m_idleMs = recvTimeout_;
    m_end = std::chrono::steady_clock::now() + std::chrono::milliseconds(totalMs);
}

void ZrProxySocket::throwTotalLimit() {
    throw TTransportException(TTransportException::TIMED_OUT, "the call took longer than its total limit");
}

int ZrProxySocket::totalLeftMs() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_end - std::chrono::steady_clock::now());
    // A rest below one millisecond rounds to 0 and counts as used up; passed on as a socket
    // time-out, 0 would mean waiting without end.
    if (left.count() <= 0) throwTotalLimit();
    return left.count() > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(left.count());
}

uint32_t ZrProxySocket::read(uint8_t* buf, uint32_t len) {
    if (!m_limited) return TSocket::read(buf, len);
    const int left = totalLeftMs();
    // When what is left of the total is shorter than the idle limit, a time-out
    // of this read is the total limit running out, and is reported as that.
    const bool totalBound = m_idleMs <= 0 || left < m_idleMs;
    setRecvTimeout(totalBound ? left : m_idleMs);
    try {
        return TSocket::read(buf, len);
    } catch (TTransportException& e) {
        if (totalBound && e.getType() == TTransportException::TIMED_OUT) throwTotalLimit();
        throw;
    }
}

void ZrProxySocket::write(const uint8_t* buf, uint32_t len) {
    if (!m_limited) return TSocket::write(buf, len);
    setSendTimeout(totalLeftMs());
    try {
        TSocket::write(buf, len);
    } catch (TTransportException& e) {
        if (e.getType() == TTransportException::TIMED_OUT) throwTotalLimit();
        throw;
    }
}

int ZrProxySocket::exchangeLimitMs() const {
    // A connect time-out of 500 gives 2000, and 5000 stays 5000. The limit applies to one
    // readAnswer call, so a whole handshake can take several times as long.
    return std::max(connTimeout_, 2000);
}

// Reads up to `wanted` bytes, waiting for the rest while the time limit
// lasts; stops at the limit, at the end of the stream or on an error.
std::uint32_t ZrProxySocket::readAnswer(std::uint8_t* buffer, std::uint32_t wanted, int limitMs) {
    using Clock = std::chrono::steady_clock;
    // Fixed once before the loop, so a proxy that sends single bytes slowly cannot stretch the
    // wait.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    std::uint32_t got = 0;
    while (got < wanted) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        pollfd descriptor{socket_, POLLIN, 0};
        const int ready = ::poll(&descriptor, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        // poll can report a socket ready when there is nothing to take; MSG_DONTWAIT then returns
        // EAGAIN and the loop goes on, where a blocking recv could overrun the deadline. A result
        // of 0 is the end of the stream and ends the loop.
        const ssize_t n = ::recv(socket_, buffer + got, wanted - got, MSG_DONTWAIT);
        if (n > 0) {
            got += static_cast<std::uint32_t>(n);
        } else if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
            continue;
        } else {
            break;
        }
    }
    return got;
}
