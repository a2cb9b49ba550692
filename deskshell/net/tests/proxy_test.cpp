/*
 * Checks a Thrift client socket that reaches its service through a SOCKS5 proxy, using scripted
 * proxies and dispatch servers on loopback. ThroughProxy builds the settings; a test then either
 * makes a whole call with SendThriftDataWith and compares the answer and the recorded bytes, or
 * opens a bare socket and gets the failure text from OpenError. Thrift's error output and the
 * address look-up are replaced for the whole process, so LibraryOutput and LookupReplacement must
 * outlive the calls they observe, and two of the same kind must not overlap.
 */
#include <gtest/gtest.h>

#include <netdb.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <thrift/TOutput.h>
#include <thrift/transport/TTransportException.h>

#include "deskshell/net/ThriftDispatch.h"
#include "deskshell/net/ZrProxySocket.h"
#include "deskshell/net/tests/dispatch_test_support.h"
#include "deskshell/testsupport/netkit/DispatchTestServer.h"
#include "deskshell/testsupport/netkit/Socks5TestProxy.h"

using apache::thrift::transport::TTransportException;
using netkit::DispatchTestServer;
using netkit::Socks5Script;
using netkit::Socks5TestProxy;

namespace {

// Makes a byte mismatch readable in a failure message, zero bytes included: the bytes 5, 1 and 0
// become "05 01 00".
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Taken as unsigned, because a byte above 7F could otherwise be negative and index outside the
    // digits.
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// High byte first, as SOCKS5 sends a port: 9090 is hex 2382 and gives 23 82.
std::string PortBytes(int port) {
    return std::string{static_cast<char>((port >> 8) & 0xFF), static_cast<char>(port & 0xFF)};
}

// Settings of a call to host:port through the loopback proxy.
DispatchSettings ThroughProxy(const std::string& host, int port, int proxyPort, const std::string& user = "",
                              const std::string& password = "") {
    // LoopbackDispatch supplies the remaining settings. Its host is then replaced by the target to
    // be named to the proxy, while the connection itself goes to 127.0.0.1.
    DispatchSettings settings = LoopbackDispatch(port);
    settings.host = host;
    settings.proxyHost = "127.0.0.1";
    settings.proxyPort = proxyPort;
    settings.proxyUser = user;
    settings.proxyPassword = password;
    return settings;
}

// Thrift's library error output, collected while a case runs.
std::mutex g_outputMutex;
// Thrift takes a plain function pointer, which cannot carry an object, so the text is gathered in
// a global. The mutex is needed because any thread using the library may report an error.
std::string g_output;
void CollectOutput(const char* message) {
    std::lock_guard<std::mutex> lock(g_outputMutex);
    g_output += message;
    g_output += '\n';
}

// Collects while it lives; the destructor puts back Thrift's default output function. Text()
// returns a copy made under the lock, so a later message cannot change it during a comparison.
class LibraryOutput {
public:
    LibraryOutput() {
        Clear();
        apache::thrift::GlobalOutput.setOutputFunction(&CollectOutput);
    }
    ~LibraryOutput() { apache::thrift::GlobalOutput.setOutputFunction(&apache::thrift::TOutput::errorTimeWrapper); }
    static std::string Text() {
        std::lock_guard<std::mutex> lock(g_outputMutex);
        return g_output;
    }
    static void Clear() {
        std::lock_guard<std::mutex> lock(g_outputMutex);
        g_output.clear();
    }
};

// The message of the exception open() throws, or "" when it connects.
std::string OpenError(ZrProxySocket& socket) {
    // Other kinds of exception pass through and fail the test. A failed open must be of type
    // NOT_OPEN, and an empty result stands for a connection made.
    try {
        socket.open();
    } catch (const TTransportException& error) {
        EXPECT_EQ(error.getType(), TTransportException::NOT_OPEN);
        return error.what();
    }
    return "";
}

}  // namespace

TEST(ProxySocket, WithoutProxyNoHandshakeByte) {
    DispatchTestServer server;
    Socks5TestProxy proxy;
    DispatchSettings settings = LoopbackDispatch(server.Port());
    settings.proxyPort = proxy.Port();  // a port without a host sets no proxy
    std::string answer;
    ASSERT_TRUE(SendThriftDataWith(settings, "direct", answer, kDispatchLogin));
    EXPECT_EQ(answer, "LoginIn:direct");
    // The proxy is listening, so zero connections shows that it was left out, not that it could
    // not be reached.
    EXPECT_EQ(proxy.Connections(), 0);
    EXPECT_EQ(proxy.Received(), "");
}

TEST(ProxySocket, HandshakeBytesWithAndWithoutCredentials) {
    DispatchTestServer server;
    // The length 8 is given because the text holds zero bytes, at which a plain C string would
    // end. It is a connect request for the IPv4 address 7F 00 00 01, and the port follows.
    const std::string target = std::string("\x05\x01\x00\x01\x7F\x00\x00\x01", 8) + PortBytes(server.Port());
    // One value is enough to offer method 02 instead of 00. The credentials message then has a
    // length byte before each value, so "bob" without a password is 01 03 bob 00: the empty value
    // keeps its length byte.
    const struct {
        const char* name;
        std::string user;
        std::string password;
        std::string handshake;
    } cases[] = {
        {"no credentials", "", "", std::string("\x05\x01\x00", 3) + target},
        {"user and password", "alice", "s3cret",
         std::string("\x05\x01\x02", 3) + "\x01\x05" + "alice" + "\x06" + "s3cret" + target},
        {"user only", "bob", "", std::string("\x05\x01\x02", 3) + "\x01\x03" + "bob" + std::string(1, '\0') + target},
        {"password only", "", "pw",
         std::string("\x05\x01\x02", 3) + std::string("\x01\x00", 2) + "\x02" + "pw" + target},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Socks5Script script;
        script.relayPort = server.Port();
        // A new proxy for each case, so that its record holds the bytes of one connection.
        Socks5TestProxy proxy(script);
        std::string answer;
        ASSERT_TRUE(SendThriftDataWith(ThroughProxy("127.0.0.1", server.Port(), proxy.Port(), c.user, c.password),
                                       "tunnelled", answer, kDispatchValuation));
        EXPECT_EQ(answer, "ValuationOrder:tunnelled");
        EXPECT_EQ(Hex(proxy.Handshake()), Hex(c.handshake));
        // The Thrift call follows the handshake on the same connection.
        EXPECT_EQ(proxy.Received().substr(0, c.handshake.size()), c.handshake);
        // More than the handshake must have arrived, as the call itself also travels through the
        // proxy.
        EXPECT_GT(proxy.Received().size(), c.handshake.size());
    }
}

TEST(ProxySocket, ServiceHostOutsideIsOnlyNamedToTheProxy) {
    // The proxy relays to the loopback server whatever target it is asked
    // for, so the call works while nothing is sent to 10.1.2.3.
    DispatchTestServer server;
    Socks5Script script;
    script.relayPort = server.Port();
    Socks5TestProxy proxy(script);
    std::string answer;
    ASSERT_TRUE(SendThriftDataWith(ThroughProxy("10.1.2.3", 9090, proxy.Port()), "far", answer, kDispatchLogin));
    EXPECT_EQ(answer, "LoginIn:far");
    EXPECT_EQ(Hex(proxy.Handshake().substr(3)), "05 01 00 01 0A 01 02 03 23 82");
    ASSERT_EQ(proxy.Targets().size(), 1u);
    EXPECT_EQ(proxy.Targets()[0].addressType, 1);
    EXPECT_EQ(proxy.Targets()[0].host, "10.1.2.3");
    EXPECT_EQ(proxy.Targets()[0].port, 9090);
}

TEST(ProxySocket, NamedTargetsTravelAsDomainNames) {
    DispatchTestServer server;
    Socks5Script script;
    script.relayPort = server.Port();
    // The name's length travels in one byte, so 255 is the longest that fits.
    const std::string longest(255, 'n');
    // "::1" is among the names because an IPv6 text is not turned into an address: it goes out as
    // a name of three characters.
    for (const std::string& name : {std::string("dispatch.service.test"), std::string("::1"), longest}) {
        SCOPED_TRACE(name.size());
        Socks5TestProxy proxy(script);
        std::string answer;
        ASSERT_TRUE(SendThriftDataWith(ThroughProxy(name, 443, proxy.Port()), "n", answer, kDispatchLogin));
        EXPECT_EQ(answer, "LoginIn:n");
        // A length of 255 becomes the byte FF, and port 443 becomes 01 BB.
        const std::string expected =
            std::string("\x05\x01\x00\x03", 4) + static_cast<char>(name.size()) + name + PortBytes(443);
        EXPECT_EQ(Hex(proxy.Handshake().substr(3)), Hex(expected));
    }
}

TEST(ProxySocket, RepliesSplitAcrossSegmentsAreReadWhole) {
    // Each answer arrives a byte at a time; the bound address of the connect
    // answer comes in its three forms. Thrift must then read a clean stream.
    DispatchTestServer server;
    // IPv4 address, name and IPv6 address differ in length. If the socket read too few bytes of
    // one, Thrift would take the remainder for the start of its answer.
    for (int addressType : {1, 3, 4}) {
        SCOPED_TRACE(addressType);
        Socks5Script script;
        script.relayPort = server.Port();
        script.segment = 1;
        script.boundAddressType = addressType;
        Socks5TestProxy proxy(script);
        std::string answer;
        // With credentials the proxy sends one more answer, so the reading of that step is tested
        // byte by byte too.
        ASSERT_TRUE(SendThriftDataWith(ThroughProxy("127.0.0.1", server.Port(), proxy.Port(), "user", "pass"), "split",
                                       answer, kDispatchResultQuery));
        EXPECT_EQ(answer, "GetTransResultRequest:split");
    }
}

TEST(ProxySocket, FailedHandshakeStepsGiveTheirCodes) {
    using Silence = Socks5Script::Silence;
    Socks5Script noMethod;
    // FF is the proxy's reply that it accepts none of the methods offered.
    noMethod.method = 0xFF;
    Socks5Script gssapi;
    gssapi.method = 1;
    Socks5Script rejected;
    // The second byte is the status, and anything but zero means refused.
    rejected.authAnswer = std::string("\x01\x01", 2);
    Socks5Script shortAuth;
    // One byte of the two: the socket waits for the second until its time limit and then fails as
    // if the credentials had been rejected.
    shortAuth.authAnswer = std::string("\x01", 1);
    Socks5Script refused;
    refused.replyCode = 5;
    Socks5Script silentConnect;
    silentConnect.silence = Silence::AfterConnect;
    Socks5Script silentAuth;
    silentAuth.silence = Silence::AfterAuth;
    // An unanswered greeting reads as method 00: the connect request goes
    // out and meets the same silence.
    Socks5Script silentGreeting;
    silentGreeting.silence = Silence::AfterGreeting;
    Socks5Script badAddressType;
    badAddressType.boundAddressType = 7;
    // The code tells which step failed: 5 for the choice of method, 4 for the credentials and 7
    // for the connect request or its answer.
    const struct {
        const char* name;
        Socks5Script script;
        const char* user;
        int code;
        bool endsAtTheLimit;  // a step answered short or not at all
    } cases[] = {
        {"no acceptable method", noMethod, "", 5, false},
        {"other method", gssapi, "", 5, false},
        {"credentials rejected", rejected, "user", 4, false},
        {"short credentials answer", shortAuth, "user", 4, true},
        {"credentials not answered", silentAuth, "user", 4, true},
        {"connect refused", refused, "", 7, false},
        {"connect not answered", silentConnect, "", 7, true},
        {"greeting not answered", silentGreeting, "", 7, true},
        {"unknown bound address type", badAddressType, "", 7, false},
    };
    LibraryOutput output;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the text first, so that a message from an earlier case with the same code cannot
        // satisfy the search below.
        LibraryOutput::Clear();
        Socks5TestProxy proxy(c.script);
        // Port 9 is merely named to the proxy, as these handshakes fail before a call could be
        // relayed. The user text serves as password too, and an empty one means no credentials.
        DispatchSettings settings = ThroughProxy("127.0.0.1", 9, proxy.Port(), c.user, c.user);
        // Such a step ends at the shortest limit of a step (2 s); the others
        // have the long limit, which a loaded machine meets.
        if (c.endsAtTheLimit) settings.connectTimeoutMs = 1000;
        auto socket = MakeDispatchSocket(settings);
        const std::string error = OpenError(*socket);
        EXPECT_EQ(error, "proxy connect() failed: " + std::to_string(c.code));
        // The connection to the proxy did succeed, so the socket has to be closed again when the
        // handshake fails. Otherwise it would look usable.
        EXPECT_FALSE(socket->isOpen());
        EXPECT_NE(LibraryOutput::Text().find("TSocket::open()proxy connect() " + std::to_string(c.code)),
                  std::string::npos)
            << LibraryOutput::Text();
    }
}

TEST(ProxySocket, FailedHandshakeFailsTheDispatchCall) {
    Socks5Script script;
    script.method = 0xFF;
    Socks5TestProxy proxy(script);
    ServiceLogRecorder log;
    std::string answer;
    EXPECT_FALSE(SendThriftDataWith(ThroughProxy("127.0.0.1", 9, proxy.Port()), "x", answer, kDispatchLogin));
    // The log line holds the socket's message followed by the request text, here "x". Code 5 shows
    // that the handshake's reason survives the dispatch call, which itself returns just false.
    EXPECT_NE(log.Text().find("sendthriftdata exception proxy connect() failed: 5 x"), std::string::npos) << log.Text();
}

TEST(ProxySocket, OverlongValuesFailBeforeAnythingIsSent) {
    // Both values exceed the 255 that a length byte can express. Cut to one byte, 300 would be
    // sent as 44 and the proxy would misread what follows.
    const std::string tooLong(300, 'u');
    const std::string longest(255, 'u');
    // Code 0 marks the case that must connect. A value too long for the credentials gives 4, and a
    // host name of 256 characters gives 6.
    const struct {
        const char* name;
        std::string host;
        std::string user;
        std::string password;
        int code;
    } cases[] = {
        {"user", "127.0.0.1", tooLong, "p", 4},
        {"password", "127.0.0.1", "u", tooLong, 4},
        {"user and password together", "127.0.0.1", longest.substr(0, 200), longest.substr(0, 200), 0},
        {"host name", std::string(256, 'h'), "", "", 6},
    };
    DispatchTestServer server;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Socks5Script script;
        script.relayPort = server.Port();
        Socks5TestProxy proxy(script);
        auto socket = MakeDispatchSocket(ThroughProxy(c.host, server.Port(), proxy.Port(), c.user, c.password));
        const std::string error = OpenError(*socket);
        if (c.code == 0) {
            // 400 bytes of credentials fit now that the message grows.
            EXPECT_EQ(error, "");
            // Greeting 3, version and two length bytes 3, credentials 400, connect request 10: 416
            // bytes in all.
            EXPECT_EQ(proxy.Handshake().size(), 3u + 3u + 400u + 10u);
            socket->close();
        } else {
            EXPECT_EQ(error, "proxy connect() failed: " + std::to_string(c.code));
            // Not even the greeting was sent, so the lengths are checked before the handshake
            // starts and not when their own step is reached.
            EXPECT_EQ(proxy.Handshake(), "");
        }
    }
}

namespace {

// Address look-ups seen by the replacement below.
std::vector<std::string> g_lookups;
std::mutex g_lookupMutex;

// Resolves only numeric loopback texts; "proxy.nodata" has no data while
// the address-configured flag is set; every other name is unknown.
int LoopbackLookup(const char* node, const char* service, const addrinfo* hints, addrinfo** result) {
    {
        // Recorded before the name is judged, so look-ups that fail are seen too. The suffix shows
        // whether the flag was set and so tells a first attempt from a repeated one.
        std::lock_guard<std::mutex> lock(g_lookupMutex);
        g_lookups.push_back(std::string(node) + ((hints->ai_flags & AI_ADDRCONFIG) ? " addrconfig" : ""));
    }
    if (std::strcmp(node, "proxy.nodata") == 0) {
        if (hints->ai_flags & AI_ADDRCONFIG) return EAI_NODATA;
        // Without the flag the name stands for loopback, so the second attempt can reach the test
        // proxy.
        node = "127.0.0.1";
    }
    if (std::strcmp(node, "127.0.0.1") != 0) return EAI_NONAME;
    // Works on a copy because the hints are const. AI_NUMERICHOST keeps getaddrinfo from asking a
    // name server, and the list it allocates can be released with freeaddrinfo as usual.
    addrinfo numeric = *hints;
    numeric.ai_flags |= AI_NUMERICHOST;
    return ::getaddrinfo(node, service, &numeric, result);
}

// Clears the record and installs the replacement. The destructor passes nullptr, so that later
// tests do not go on using LoopbackLookup.
class LookupReplacement {
public:
    LookupReplacement() {
        std::lock_guard<std::mutex> lock(g_lookupMutex);
        g_lookups.clear();
        ZrProxySocket::SetAddressLookup(&LoopbackLookup);
    }
    ~LookupReplacement() { ZrProxySocket::SetAddressLookup(nullptr); }
    static std::vector<std::string> Seen() {
        std::lock_guard<std::mutex> lock(g_lookupMutex);
        return g_lookups;
    }
};

}  // namespace

TEST(ProxySocket, UnresolvableProxyHostLooksUpNothingElse) {
    LookupReplacement lookup;
    LibraryOutput output;
    DispatchSettings settings = ThroughProxy("service.example", 9090, 1080);
    settings.proxyHost = "proxy.unknown";
    auto socket = MakeDispatchSocket(settings);
    EXPECT_EQ(OpenError(*socket), "Could not resolve host for client socket.");
    // A single entry proves two things: the service's name is left for the proxy to resolve, and
    // an unknown proxy name is not tried again, unlike one without data.
    EXPECT_EQ(LookupReplacement::Seen(), std::vector<std::string>{"proxy.unknown addrconfig"});
    EXPECT_NE(LibraryOutput::Text().find("TSocket::open() getaddrinfo() "), std::string::npos);
}

TEST(ProxySocket, ProxyNameWithoutDataIsLookedUpOnceMore) {
    DispatchTestServer server;
    Socks5Script script;
    script.relayPort = server.Port();
    Socks5TestProxy proxy(script);
    LookupReplacement lookup;
    DispatchSettings settings = ThroughProxy("127.0.0.1", server.Port(), proxy.Port());
    settings.proxyHost = "proxy.nodata";
    std::string answer;
    ASSERT_TRUE(SendThriftDataWith(settings, "again", answer, kDispatchLogin));
    EXPECT_EQ(answer, "LoginIn:again");
    // The order matters: first with the flag, then once without it after EAI_NODATA. The test
    // proxy is reached through the second result.
    EXPECT_EQ(LookupReplacement::Seen(), (std::vector<std::string>{"proxy.nodata addrconfig", "proxy.nodata"}));
}

TEST(ProxySocket, ProxyWhereNothingListensFails) {
    auto socket = MakeDispatchSocket(ThroughProxy("127.0.0.1", 9090, UnusedLoopbackPort()));
    // Any message will do, since the test does not fix the wording for a refused connection.
    // OpenError still checks the exception's type.
    EXPECT_NE(OpenError(*socket), "");
    EXPECT_FALSE(socket->isOpen());
}
