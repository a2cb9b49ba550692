#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "deskshell/net/ServiceEnvelope.h"
#include "deskshell/net/ThriftDispatch.h"
#include "deskshell/net/ZrProxySocket.h"
#include "deskshell/net/tests/dispatch_test_support.h"
#include "deskshell/net/tests/result_test_support.h"
#include "deskshell/testsupport/netkit/DispatchTestServer.h"

using netkit::DispatchTestServer;

TEST(ThriftDispatch, EachSelectorCallsItsMethodAndReturnsTheAnswer) {
    DispatchTestServer server;
    const struct {
        int selector;
        const char* method;
    } cases[] = {{0, "LoginIn"},         {1, "ValuationOrder"},  {2, "GetTransResultRequest"},
                 {3, "PcbTransRequest"}, {5, "PcbTransRequest"}, {-1, "PcbTransRequest"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selector);
        const std::string request = "{\"selector\":" + std::to_string(c.selector) + "}";
        std::string answer;
        ASSERT_TRUE(SendThriftDataWith(LoopbackDispatch(server.Port()), request, answer, c.selector));
        EXPECT_EQ(answer, std::string(c.method) + ":" + request);
        ASSERT_FALSE(server.Calls().empty());
        EXPECT_EQ(server.Calls().back().method, c.method);
        EXPECT_EQ(server.Calls().back().argument, request);
    }
    // One connection per call.
    EXPECT_EQ(server.Connections(), 6);
}

TEST(ThriftDispatch, TextsTravelAsTheyAre) {
    DispatchTestServer server;
    // UTF-8, a zero byte, and a text longer than the 512-byte buffers.
    const std::string request =
        std::string("\xE4\xB8\xAD\xE6\x96\x87 ") + std::string(1, '\0') + std::string(70000, 'x');
    server.SetAnswer("LoginIn", request + "!");
    std::string answer;
    ASSERT_TRUE(SendThriftDataWith(LoopbackDispatch(server.Port()), request, answer, kDispatchLogin));
    EXPECT_EQ(answer, request + "!");
    EXPECT_EQ(server.Calls().at(0).argument, request);
}

TEST(ThriftDispatch, EmptyRequestMakesNoConnection) {
    DispatchTestServer server;
    std::string answer = "untouched";
    EXPECT_FALSE(SendThriftDataWith(LoopbackDispatch(server.Port()), "", answer, kDispatchLogin));
    EXPECT_EQ(answer, "untouched");
    // A later call is served first: the empty one never reached the server.
    std::string second;
    ASSERT_TRUE(SendThriftDataWith(LoopbackDispatch(server.Port()), "x", second, kDispatchLogin));
    EXPECT_EQ(server.Connections(), 1);
}

TEST(ThriftDispatch, FaultyRepliesFailAndAreLogged) {
    const struct {
        const char* name;
        std::string bytes;
        const char* logged;  // in the exception line
    } cases[] = {
        {"exception", DispatchTestServer::ExceptionReply("PcbTransRequest", "server fault 42"), "server fault 42"},
        {"no result", DispatchTestServer::ReplyWithoutResult("PcbTransRequest"),
         "PcbTransRequest failed: unknown result"},
        {"non-strict", DispatchTestServer::NonStrictReply("PcbTransRequest", "answer"), "sendthriftdata exception"},
        // A string over the 64 MiB limit is refused on its length field,
        // before any buffer is made for it: nearly 2 GiB, and 90 MiB (under
        // Thrift's own message size, which is checked only after the buffer).
        {"2 GiB string", DispatchTestServer::OversizedReply("PcbTransRequest", 0x7FFFFFF0), "size limit"},
        {"90 MiB string", DispatchTestServer::OversizedReply("PcbTransRequest", 90 << 20), "size limit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DispatchTestServer server;
        server.SetRaw(DispatchTestServer::Raw::Bytes, c.bytes);
        ServiceLogRecorder log;
        std::string answer;
        EXPECT_FALSE(SendThriftDataWith(LoopbackDispatch(server.Port()), "{\"k\":1}", answer, kDispatchConversion));
        const std::string text = log.Text();
        EXPECT_NE(text.find("sendthriftdata exception "), std::string::npos) << text;
        EXPECT_NE(text.find(c.logged), std::string::npos) << text;
        // The exception line ends with the request.
        EXPECT_NE(text.find(" {\"k\":1}\n"), std::string::npos) << text;
        EXPECT_EQ(text.find("sendthriftdata recv"), std::string::npos) << text;
    }
}

TEST(ThriftDispatch, NoServerOrNoAnswerFails) {
    std::string answer;
    EXPECT_FALSE(SendThriftDataWith(LoopbackDispatch(UnusedLoopbackPort()), "x", answer, kDispatchLogin));

    // A server that takes the call and never answers: the receive time-out
    // ends the call.
    DispatchTestServer silent;
    silent.SetRaw(DispatchTestServer::Raw::Silence);
    DispatchSettings settings = LoopbackDispatch(silent.Port());
    settings.receiveTimeoutMs = 300;
    EXPECT_FALSE(SendThriftDataWith(settings, "x", answer, kDispatchLogin));
    // The server may read the call only after the client gave up.
    EXPECT_TRUE(WaitUntil([&silent] { return silent.Calls().size() == 1; }));
    EXPECT_TRUE(answer.empty());

    // An answer held back longer than the receive time-out.
    DispatchTestServer slow;
    slow.SetDelayMs(2000);
    settings = LoopbackDispatch(slow.Port());
    settings.receiveTimeoutMs = 200;
    EXPECT_FALSE(SendThriftDataWith(settings, "x", answer, kDispatchLogin));
    EXPECT_TRUE(WaitUntil([&slow] { return slow.Calls().size() == 1; }));

    // A port outside 0 to 65535, direct and through a proxy.
    settings = LoopbackDispatch(70000);
    EXPECT_FALSE(SendThriftDataWith(settings, "x", answer, kDispatchLogin));
    settings.proxyHost = "127.0.0.1";
    settings.proxyPort = UnusedLoopbackPort();
    EXPECT_FALSE(SendThriftDataWith(settings, "x", answer, kDispatchLogin));
}

// A peer that answers one byte every 500 ms never lets the receive time-out
// run out; the call's total limit ends it, logins included.
TEST(ThriftDispatch, TrickledAnswerEndsAtTheTotalLimit) {
    DispatchTestServer server;
    // Some 300 bytes: trickled whole, the answer would take well over two
    // minutes.
    server.SetRaw(DispatchTestServer::Raw::Trickle,
                  DispatchTestServer::ExceptionReply("LoginIn", std::string(256, 'x')));
    DispatchSettings settings = LoopbackDispatch(server.Port());
    settings.receiveTimeoutMs = 1000;
    EXPECT_EQ(settings.TotalLimitMs(), 1000 * kDispatchTotalFactor);
    // An idle limit eight times the trickle's pause, which a loaded machine
    // keeps too, and a total limit past it.
    settings.receiveTimeoutMs = 4000;
    settings.totalTimeoutMs = 6000;
    ServiceLogRecorder log;
    std::string answer;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(SendThriftDataWith(settings, "{\"pwd\":1}", answer, kDispatchLogin));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(5900));
    // Far from the whole answer's time.
    EXPECT_LT(took, std::chrono::milliseconds(30000));
    EXPECT_NE(log.Text().find("total limit"), std::string::npos) << log.Text();
}

TEST(ThriftDispatch, SocketTakesTheSettings) {
    // A fresh settings set holds the defaults a call uses before
    // setParameter: no host, port 0, 1000 ms and 25000 ms, no proxy.
    ServiceClientSettings fresh;
    const DispatchSettings defaults = fresh.Dispatch();
    EXPECT_EQ(defaults.host, "");
    EXPECT_EQ(defaults.port, 0);
    auto socket = MakeDispatchSocket(defaults);
    EXPECT_EQ(socket->getPort(), 0);
    EXPECT_EQ(socket->connectTimeout(), 1000);
    EXPECT_EQ(socket->receiveTimeout(), 25000);
    EXPECT_FALSE(socket->useProxy);

    DispatchSettings set = LoopbackDispatch(9090);
    set.connectTimeoutMs = 2000;
    set.receiveTimeoutMs = 2000000;
    set.proxyHost = "127.0.0.1";
    set.proxyPort = 1080;
    set.proxyUser = "u";
    set.proxyPassword = "p";
    socket = MakeDispatchSocket(set);
    EXPECT_EQ(socket->getHost(), "127.0.0.1");
    EXPECT_EQ(socket->getPort(), 9090);
    EXPECT_EQ(socket->connectTimeout(), 2000);
    EXPECT_EQ(socket->receiveTimeout(), 2000000);
    EXPECT_TRUE(socket->useProxy);
    EXPECT_EQ(socket->proxyHost, "127.0.0.1");
    EXPECT_EQ(socket->proxyPort, 1080);
    EXPECT_EQ(socket->proxyUser, "u");
    EXPECT_EQ(socket->proxyPassword, "p");
}

TEST(ThriftDispatch, ProcessSettingsReachEveryCall) {
    DispatchTestServer server;
    DispatchSettingsGuard guard;
    SetLoopbackService(server.Port());
    std::string answer;
    ASSERT_TRUE(SendThriftData("r", answer, kDispatchResultQuery));
    EXPECT_EQ(answer, "GetTransResultRequest:r");
}

TEST(ThriftDispatch, LoggedTextsHaveTheirSecretsMasked) {
    DispatchTestServer server;
    const std::string request =
        "{\"body\":\"{\\\"password\\\":\\\"hunter2\\\",\\\"token\\\":\\\"tok-9f\\\"}\","
        "\"union_pwd\":\"order-pw\"}";
    server.SetAnswer("LoginIn", "{\"token\":\"new-token-77\",\"code\":\"0\"}");
    ServiceLogRecorder log;
    std::string answer;
    ASSERT_TRUE(SendThriftDataWith(LoopbackDispatch(server.Port()), request, answer, kDispatchLogin));
    const std::string text = log.Text();
    EXPECT_NE(text.find("sendthriftdata {"), std::string::npos) << text;
    EXPECT_NE(text.find("sendthriftdata recv {"), std::string::npos) << text;
    for (const char* secret : {"hunter2", "tok-9f", "order-pw", "new-token-77"}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << "\n" << text;
    }
}

TEST(ThriftDispatch, NothingIsLoggedWithTheSwitchOff) {
    DispatchTestServer server;
    ServiceLogRecorder log;
    ServiceClientSettings::Instance().SetLogSwitch(0);
    std::string answer;
    ASSERT_TRUE(SendThriftDataWith(LoopbackDispatch(server.Port()), "quiet", answer, kDispatchLogin));
    EXPECT_EQ(log.Text(), "");
}

namespace {

std::string EnvelopeWithCode(const std::string& code) {
    ServiceEnvelope reply;
    reply.body.code = code;
    return reply.ToJson();
}

}  // namespace

TEST(PushDataToServer, ReturnsTheReplyCodeOrItsOwnFailure) {
    const struct {
        const char* name;
        std::string reply;
        int expected;
    } cases[] = {
        {"code 7", EnvelopeWithCode("7"), 7},
        {"empty code", EnvelopeWithCode(""), 0},
        {"code with text", EnvelopeWithCode("12abc"), 12},
        {"negative code", EnvelopeWithCode(" -3"), -3},
        {"code out of range", EnvelopeWithCode("99999999999"), 2147483647},
        {"unreadable reply", "<html>busy</html>", 2},
        {"empty reply", "", 2},
    };
    DispatchTestServer server;
    DispatchSettingsGuard guard;
    SetLoopbackService(server.Port());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.SetAnswer("PcbTransRequest", c.reply);
        EXPECT_EQ(pushDataToServer("{\"prepared\":true}"), c.expected);
        EXPECT_EQ(server.Calls().back().method, "PcbTransRequest");
        EXPECT_EQ(server.Calls().back().argument, "{\"prepared\":true}");
    }
    // No request, then no server.
    EXPECT_EQ(pushDataToServer(""), 1);
    SetLoopbackService(UnusedLoopbackPort());
    EXPECT_EQ(pushDataToServer("{\"prepared\":true}"), 1);
}

TEST(ThriftDispatch, CallsOnSeveralThreadsWhileTheSettingsChange) {
    DispatchTestServer server;
    DispatchSettingsGuard guard;
    auto& settings = ServiceClientSettings::Instance();
    SetLoopbackService(server.Port());
    std::atomic<int> completed{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 3; ++t) {
        callers.emplace_back([t, &completed] {
            for (int i = 0; i < 10; ++i) {
                const std::string request = std::to_string(t) + "/" + std::to_string(i);
                std::string answer;
                if (SendThriftData(request, answer, kDispatchValuation) && answer == "ValuationOrder:" + request) {
                    ++completed;
                }
            }
        });
    }
    // The user interface's thread rewrites the same settings meanwhile.
    for (int i = 0; i < 200; ++i) {
        SetLoopbackService(server.Port());
        settings.SetProxy("", 0, "", "");
    }
    for (auto& caller : callers) caller.join();
    EXPECT_EQ(completed.load(), 30);
    EXPECT_EQ(server.Calls().size(), 30u);
}
