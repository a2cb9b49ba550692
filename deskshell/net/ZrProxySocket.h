#pragma once

#include <netdb.h>

#include <chrono>
#include <cstdint>
#include <string>

#include <thrift/transport/TSocket.h>

// Thrift's socket transport with an optional SOCKS5 proxy (RFC 1928, with the
// user name and password method of RFC 1929). Without a proxy it is
// TSocket. With one, open() resolves and connects the proxy host, asks the
// proxy to connect to the service host and port, and from then on carries
// the Thrift traffic unchanged through the tunnel.
//
// The user name and the password travel in the clear, as RFC 1929 has them;
// the proxy protocol offers nothing else.
class ZrProxySocket : public apache::thrift::transport::TSocket {
public:
    // The system's address look-up or a test's replacement (same contract
    // as getaddrinfo; results are released with freeaddrinfo).
    using AddressLookup = int (*)(const char* node, const char* service, const addrinfo* hints, addrinfo** result);

    ZrProxySocket(const std::string& host, int port);

    // Stores the proxy; useProxy is true exactly when the host is not empty.
    // Called before open().
    void setProxy(const std::string& host, int port, const std::string& user, const std::string& password);

    // Without a proxy: TSocket::open(). With one: look-up of the proxy host
    // (repeated once without the address-configured flag when the name has
    // no data), each address connected in turn and the handshake run on it.
    // A failed handshake throws NOT_OPEN "proxy connect() failed: <code>";
    // an unresolvable proxy host throws NOT_OPEN "Could not resolve host for
    // client socket." (the service host is never looked up then).
    void open() override;

    // Runs the handshake on the connected socket: 0 tunnel established;
    // 3 greeting not sent; 4 user name and password step failed (not sent,
    // no answer, rejected, or a user or password over 255 bytes); 5 the
    // proxy chose a method other than 00 and 02; 6 connect request not sent
    // (also a host name over 255 bytes); 7 connect request rejected or not
    // answered in full. Over-long values fail before any byte is sent.
    int proxyConnect(const std::string& targetHost, int targetPort, const std::string& user,
                     const std::string& password);

    // Sends one handshake message and reads its answer: answerLength gives
    // the bytes wanted and receives the bytes read, which stop early when the
    // proxy closes or the time limit (the connect time-out, at least 2000
    // ms) passes. False only when the message could not be sent.
    bool proxyExchange(const std::uint8_t* message, std::uint32_t length, std::uint8_t* answer,
                       std::uint32_t& answerLength);

    // Bounds the traffic from now on to `totalMs` in all: each later read
    // waits at most the receive time-out and never past that end, each
    // write never past it, and a read or write after it throws TIMED_OUT.
    void startTotalLimit(int totalMs);
    uint32_t read(uint8_t* buf, uint32_t len) override;
    void write(const uint8_t* buf, uint32_t len) override;

    int connectTimeout() const { return connTimeout_; }
    int receiveTimeout() const { return recvTimeout_; }

    // Replaces the look-up for every proxy socket (tests); nullptr restores
    // the system's.
    static void SetAddressLookup(AddressLookup lookup);

    bool useProxy = false;
    std::string proxyHost;
    int proxyPort = 0;
    std::string proxyUser;
    std::string proxyPassword;

private:
    // Milliseconds left of the total limit (throws TIMED_OUT when none).
    int totalLeftMs() const;
    [[noreturn]] static void throwTotalLimit();

    bool m_limited = false;
    std::chrono::steady_clock::time_point m_end;
    int m_idleMs = 0;

    addrinfo* lookUpProxy();
    void connectThroughProxy(addrinfo* address);
    std::uint32_t readAnswer(std::uint8_t* buffer, std::uint32_t wanted, int limitMs);
    bool readConnectReplyTail(const std::uint8_t* head);
    int exchangeLimitMs() const;
};
