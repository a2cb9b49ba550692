#pragma once

#include <atomic>
#include <cstddef>
#include <string>

// Small POSIX socket helpers of the loopback test peers. Every socket binds
// or connects 127.0.0.1 only. Waits poll in short steps so that a peer stops
// promptly when its stop flag is set.
namespace netkit {

// A listening socket on 127.0.0.1 and a free port chosen by the system;
// -1 on failure.
int ListenLoopback(int& port);
// The next connection, or -1 once stop is set or the listener fails.
int AcceptUnlessStopped(int listener, const std::atomic<bool>& stop);
// A connection to 127.0.0.1:port, or -1.
int ConnectLoopback(int port);

// Reads exactly n bytes; false when the peer closes, an error occurs or stop
// is set first. The bytes that did arrive are appended to `out`.
bool ReadExact(int fd, std::size_t n, std::string& out, const std::atomic<bool>& stop);
// Writes all bytes (in pieces of `segment` bytes with a short pause between
// them when segment > 0); false on an error.
bool WriteAll(int fd, const std::string& bytes, std::size_t segment = 0);
// Waits until the peer closes the connection or stop is set.
void WaitForPeerClose(int fd, const std::atomic<bool>& stop);
void CloseSocket(int& fd);

}  // namespace netkit
