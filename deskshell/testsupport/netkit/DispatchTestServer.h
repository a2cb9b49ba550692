#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace apache {
namespace thrift {
namespace transport {
class TServerSocket;
class TSocket;
}  // namespace transport
}  // namespace thrift
}  // namespace apache

namespace netkit {

// One call the server received: the method name and its argument (an i32
// argument in decimal).
struct DispatchCall {
    std::string method;
    std::string argument;
};

// A dispatch service on 127.0.0.1 and a free port, served on a thread of its
// own, one connection at a time. By default the generated processor answers
// every text method with "<method>:<argument>" and every i32 method with 0;
// SetAnswer scripts the answer of a method, SetDelayMs holds every answer
// back. In raw mode the server reads each call and writes scripted bytes
// instead of the processor's reply (see the *Reply builders), or nothing.
class DispatchTestServer {
public:
    enum class Raw { Off, Bytes, Silence, Trickle };

    DispatchTestServer();
    ~DispatchTestServer();
    DispatchTestServer(const DispatchTestServer&) = delete;
    DispatchTestServer& operator=(const DispatchTestServer&) = delete;

    int Port() const { return m_port; }

    void SetAnswer(const std::string& method, const std::string& answer);
    void SetDelayMs(int ms);
    // Raw::Bytes writes `bytes` after each call; Raw::Trickle writes them one
    // byte every 500 ms; Raw::Silence answers nothing and keeps the
    // connection until the client closes it.
    void SetRaw(Raw mode, const std::string& bytes = std::string());

    std::vector<DispatchCall> Calls() const;
    int Connections() const { return m_connections.load(); }

    // Reply bytes for raw mode, strict binary protocol unless named.
    static std::string ExceptionReply(const std::string& method, const std::string& message);
    static std::string ReplyWithoutResult(const std::string& method);
    static std::string NonStrictReply(const std::string& method, const std::string& answer);
    // A reply whose field 0 announces a string of `length` bytes and carries
    // none of them.
    static std::string OversizedReply(const std::string& method, std::int32_t length);

    // Scripted behaviour, used by the handler.
    std::string AnswerFor(const std::string& method, const std::string& argument);
    void Record(const std::string& method, const std::string& argument);
    void WaitDelay();

private:
    void Serve();
    void ServeProcessor(const std::shared_ptr<apache::thrift::transport::TSocket>& client);
    void ServeRaw(const std::shared_ptr<apache::thrift::transport::TSocket>& client);

    std::shared_ptr<apache::thrift::transport::TServerSocket> m_server;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    int m_port = 0;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<std::string, std::string> m_answers;
    std::vector<DispatchCall> m_calls;
    int m_delayMs = 0;
    Raw m_raw = Raw::Off;
    std::string m_rawBytes;
};

}  // namespace netkit
