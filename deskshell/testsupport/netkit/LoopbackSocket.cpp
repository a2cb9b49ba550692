/*
 * Wraps POSIX sockets for test peers that talk over the loopback address. Accepting, reading and
 * waiting for a close all loop over WaitReadable, whose short polls let them look at the caller's
 * stop flag again and again; another thread can thus end a wait without touching the descriptor.
 * Connecting and writing do not watch that flag. Descriptors handed out belong to the caller, who
 * gives them back through CloseSocket.
 */
#include "deskshell/testsupport/netkit/LoopbackSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace netkit {

namespace {

constexpr int kPollStepMs = 20;

sockaddr_in LoopbackAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// 1 readable, 0 not yet, -1 error or stop.
int WaitReadable(int fd, const std::atomic<bool>& stop) {
    // Checked first, so a stop wins over data that is already waiting.
    if (stop.load()) return -1;
    pollfd descriptor{fd, POLLIN, 0};
    const int ready = ::poll(&descriptor, 1, kPollStepMs);
    if (ready < 0) return errno == EINTR ? 0 : -1;
    // A hang-up or socket error also counts as readable; the accept or recv that follows then
    // reports it.
    return ready > 0 ? 1 : 0;
}

}  // namespace

int ListenLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    // Port 0 asks for a free port, and getsockname below replaces it with the real one. `port` is
    // written only on success.
    sockaddr_in address = LoopbackAddress(0);
    socklen_t length = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

int AcceptUnlessStopped(int listener, const std::atomic<bool>& stop) {
    for (;;) {
        const int ready = WaitReadable(listener, stop);
        if (ready < 0) return -1;
        if (ready == 0) continue;
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            // Sends small writes at once, so that the pieces of WriteAll are not merged while
            // earlier ones await acknowledgement.
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
            return fd;
        }
        // A client may vanish between poll and accept; such errors end that attempt, not the
        // listener.
        if (errno != EINTR && errno != EAGAIN && errno != ECONNABORTED) return -1;
    }
}

int ConnectLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address = LoopbackAddress(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    return fd;
}

bool ReadExact(int fd, std::size_t n, std::string& out, const std::atomic<bool>& stop) {
    char buffer[4096];
    while (n > 0) {
        const int ready = WaitReadable(fd, stop);
        if (ready < 0) return false;
        if (ready == 0) continue;
        // Never asks for more than is still due, so later bytes stay in the socket for the next
        // read. For n = 5000 the first call takes at most 4096.
        const ssize_t got = ::recv(fd, buffer, std::min(n, sizeof(buffer)), 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        out.append(buffer, static_cast<std::size_t>(got));
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

bool WriteAll(int fd, const std::string& bytes, std::size_t segment) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        std::size_t piece = bytes.size() - sent;
        // Five bytes with a segment of 2 go out as 2, 2 and 1, with a pause before the second and
        // the third piece.
        if (segment > 0) {
            piece = std::min(piece, segment);
            if (sent > 0) std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE and could end
        // the process.
        const ssize_t n = ::send(fd, bytes.data() + sent, piece, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

void WaitForPeerClose(int fd, const std::atomic<bool>& stop) {
    char buffer[4096];
    for (;;) {
        const int ready = WaitReadable(fd, stop);
        if (ready < 0) return;
        if (ready == 0) continue;
        // Data that still arrives is read and thrown away, since the close shows up only behind
        // it.
        const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
        if (got == 0 || (got < 0 && errno != EINTR)) return;
    }
}

void CloseSocket(int& fd) {
    if (fd >= 0) {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
    // Marks the descriptor as closed, so a second call does nothing and cannot hit a reused
    // number.
    fd = -1;
}

}  // namespace netkit
