/*
 * Plays the dispatch service on the loopback address, answering from a script the test sets and
 * keeping a list of the calls. One thread takes a client at a time and gives it either to the
 * generated processor, whose handler comes back to the server for each answer, or to a raw path
 * that decodes the call itself and writes prepared bytes. Script, delay and call list are shared
 * with the test's thread under one mutex, while the stop flag is atomic so that the loops can test
 * it without the lock. The reply builders use no server state.
 */
#include "deskshell/testsupport/netkit/DispatchTestServer.h"

#include <chrono>

#include <thrift/TApplicationException.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TServerSocket.h>
#include <thrift/transport/TSocket.h>

#include "AuditDispatchService.h"
#include "deskshell/testsupport/netkit/LoopbackSocket.h"

using apache::thrift::TApplicationException;
using apache::thrift::protocol::TBinaryProtocol;
using apache::thrift::protocol::TType;
using apache::thrift::transport::TBufferedTransport;
using apache::thrift::transport::TMemoryBuffer;
using apache::thrift::transport::TServerSocket;
using apache::thrift::transport::TSocket;
using apache::thrift::transport::TTransportException;

namespace netkit {

namespace {

// The generated service interface over the server's script.
class ScriptedHandler : public AuditDispatchServiceIf {
public:
    explicit ScriptedHandler(DispatchTestServer& server) : m_server(server) {}

    int32_t PushOrder(const std::string& orderTsk) override { return Number("PushOrder", orderTsk); }
    void OrderQuery(std::string& out, const int32_t orderId) override {
        out = Text("OrderQuery", std::to_string(orderId));
    }
    void ServiceQuery(std::string& out, const std::string& queryCondition) override {
        out = Text("ServiceQuery", queryCondition);
    }
    int32_t PCBFileQuery(const std::string& pcbFile) override { return Number("PCBFileQuery", pcbFile); }
    int32_t FileAnalyze(const std::string& fileData) override { return Number("FileAnalyze", fileData); }
    void LoginIn(std::string& out, const std::string& reqData) override { out = Text("LoginIn", reqData); }
    void PcbTransRequest(std::string& out, const std::string& reqData) override {
        out = Text("PcbTransRequest", reqData);
    }
    void GetTransResultRequest(std::string& out, const std::string& reqData) override {
        out = Text("GetTransResultRequest", reqData);
    }
    void ValuationOrder(std::string& out, const std::string& reqData) override {
        out = Text("ValuationOrder", reqData);
    }

private:
    // The call is recorded before the delay, so a test can see it in Calls() while its answer is
    // held back. The answer is looked up after the delay, so one set in the meantime still counts.
    std::string Text(const std::string& method, const std::string& argument) {
        m_server.Record(method, argument);
        m_server.WaitDelay();
        return m_server.AnswerFor(method, argument);
    }
    // Takes the leading decimal number of the text answer: "42" gives 42. An unscripted method
    // echoes its own name first, as in "PushOrder:7", which has no leading digits and gives 0.
    int32_t Number(const std::string& method, const std::string& argument) {
        const std::string answer = Text(method, argument);
        return static_cast<int32_t>(std::strtol(answer.c_str(), nullptr, 10));
    }

    DispatchTestServer& m_server;
};

std::string BufferBytes(TMemoryBuffer& buffer) {
    return buffer.getBufferAsString();
}

}  // namespace

// Port 0 lets the system pick a free port, which is known only after listen(). The thread starts
// last, when every member that Serve() uses has been initialised and m_port is set.
DispatchTestServer::DispatchTestServer() : m_server(std::make_shared<TServerSocket>("127.0.0.1", 0)) {
    m_server->listen();
    m_port = m_server->getPort();
    m_thread = std::thread([this] { Serve(); });
}

// The stop flag is set before the interrupts, so that Serve() leaves its loop when accept() throws
// instead of accepting again. interrupt() ends a pending accept and interruptChildren() a read on
// an accepted client. The listening socket is closed only after the join, when the thread no
// longer uses it.
DispatchTestServer::~DispatchTestServer() {
    m_stop.store(true);
    m_wake.notify_all();
    m_server->interrupt();
    m_server->interruptChildren();
    if (m_thread.joinable()) m_thread.join();
    m_server->close();
}

void DispatchTestServer::SetAnswer(const std::string& method, const std::string& answer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers[method] = answer;
}

void DispatchTestServer::SetDelayMs(int ms) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_delayMs = ms;
}

void DispatchTestServer::SetRaw(Raw mode, const std::string& bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_raw = mode;
    m_rawBytes = bytes;
}

std::vector<DispatchCall> DispatchTestServer::Calls() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

// Scripted answers go by method alone, whatever the argument. An answer set to "" counts as
// scripted and is not replaced by the echo.
std::string DispatchTestServer::AnswerFor(const std::string& method, const std::string& argument) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_answers.find(method);
    return found != m_answers.end() ? found->second : method + ":" + argument;
}

void DispatchTestServer::Record(const std::string& method, const std::string& argument) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back({method, argument});
}

// The mutex is free during the wait, so the test can go on changing the script and reading the
// calls. The delay is read once at the start: a change made meanwhile holds from the next call on.
void DispatchTestServer::WaitDelay() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait_for(lock, std::chrono::milliseconds(m_delayMs), [this] { return m_stop.load(); });
}

void DispatchTestServer::Serve() {
    while (!m_stop.load()) {
        std::shared_ptr<TSocket> client;
        try {
            client = std::dynamic_pointer_cast<TSocket>(m_server->accept());
        } catch (const TTransportException&) {
            continue;  // interrupted (stop) or a failed accept
        }
        if (!client) continue;
        m_connections.fetch_add(1);
        Raw mode;
        {
            // The choice between processor and raw path is made once per connection. A client
            // already with the processor stays there when SetRaw is called, and the next
            // connection follows the new mode.
            std::lock_guard<std::mutex> lock(m_mutex);
            mode = m_raw;
        }
        // An exception leaving the thread function would end the whole test process, so a failing
        // client costs only its own connection.
        try {
            if (mode == Raw::Off) {
                ServeProcessor(client);
            } else {
                ServeRaw(client);
            }
        } catch (const std::exception&) {
            // The client went away or sent something unreadable.
        }
        client->close();
    }
}

void DispatchTestServer::ServeProcessor(const std::shared_ptr<TSocket>& client) {
    auto transport = std::make_shared<TBufferedTransport>(client);
    auto protocol = std::make_shared<TBinaryProtocol>(transport);
    AuditDispatchServiceProcessor processor(std::make_shared<ScriptedHandler>(*this));
    while (!m_stop.load() && processor.process(protocol, protocol, nullptr)) {
        // Waits for the next call's first byte and returns false once the client has closed, which
        // ends the connection without a failed read. Until then no other client is served.
        if (!transport->peek()) break;
    }
}

// Reads one call (method and its one field), records it and answers with the
// scripted bytes or with silence.
void DispatchTestServer::ServeRaw(const std::shared_ptr<TSocket>& client) {
    auto transport = std::make_shared<TBufferedTransport>(client);
    TBinaryProtocol protocol(transport);
    std::string method;
    apache::thrift::protocol::TMessageType type;
    int32_t sequence = 0;
    protocol.readMessageBegin(method, type, sequence);
    std::string name;
    std::string argument;
    TType fieldType;
    int16_t fieldId = 0;
    protocol.readStructBegin(name);
    for (;;) {
        protocol.readFieldBegin(name, fieldType, fieldId);
        if (fieldType == apache::thrift::protocol::T_STOP) break;
        if (fieldType == apache::thrift::protocol::T_STRING) {
            protocol.readString(argument);
        } else {
            // A field of another type still has to be consumed, or the next field header would be
            // read from the middle of its value.
            protocol.skip(fieldType);
        }
        protocol.readFieldEnd();
    }
    protocol.readStructEnd();
    protocol.readMessageEnd();
    Record(method, argument);
    WaitDelay();
    std::string bytes;
    Raw mode;
    {
        // Mode and bytes are read after the delay, so a SetRaw made while the call was held
        // decides its answer. With Silence neither branch below writes anything.
        std::lock_guard<std::mutex> lock(m_mutex);
        mode = m_raw;
        bytes = m_rawBytes;
    }
    if (mode == Raw::Bytes) WriteAll(client->getSocketFD(), bytes);
    if (mode == Raw::Trickle) {
        // The stop flag is checked before each byte, so a stopping server sits out at most the
        // current pause and not the rest of the bytes. Three bytes take about 1.5 s, as the last
        // one is followed by a pause too.
        for (std::size_t at = 0; at < bytes.size() && !m_stop.load(); ++at) {
            if (!WriteAll(client->getSocketFD(), bytes.substr(at, 1))) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    }
    // A raw connection carries a single call. Returning makes Serve() close the socket, so the
    // wait keeps a silent or cut-short reply from looking like a dropped connection.
    WaitForPeerClose(client->getSocketFD(), m_stop);
}

std::string DispatchTestServer::ExceptionReply(const std::string& method, const std::string& message) {
    auto buffer = std::make_shared<TMemoryBuffer>();
    TBinaryProtocol protocol(buffer);
    protocol.writeMessageBegin(method, apache::thrift::protocol::T_EXCEPTION, 0);
    TApplicationException(TApplicationException::INTERNAL_ERROR, message).write(&protocol);
    protocol.writeMessageEnd();
    return BufferBytes(*buffer);
}

// The result struct holds only the stop marker, so the message is well formed but a generated
// client finds no return value in it.
std::string DispatchTestServer::ReplyWithoutResult(const std::string& method) {
    auto buffer = std::make_shared<TMemoryBuffer>();
    TBinaryProtocol protocol(buffer);
    protocol.writeMessageBegin(method, apache::thrift::protocol::T_REPLY, 0);
    protocol.writeStructBegin("result");
    protocol.writeFieldStop();
    protocol.writeStructEnd();
    protocol.writeMessageEnd();
    return BufferBytes(*buffer);
}

std::string DispatchTestServer::NonStrictReply(const std::string& method, const std::string& answer) {
    auto buffer = std::make_shared<TMemoryBuffer>();
    // The two zeros set no limit on strings and containers. The last argument turns strict writing
    // off, so the message starts with the length of the method name instead of a version word.
    TBinaryProtocol protocol(buffer, 0, 0, false, false);
    protocol.writeMessageBegin(method, apache::thrift::protocol::T_REPLY, 0);
    protocol.writeStructBegin("result");
    protocol.writeFieldBegin("success", apache::thrift::protocol::T_STRING, 0);
    protocol.writeString(answer);
    protocol.writeFieldEnd();
    protocol.writeFieldStop();
    protocol.writeStructEnd();
    protocol.writeMessageEnd();
    return BufferBytes(*buffer);
}

std::string DispatchTestServer::OversizedReply(const std::string& method, std::int32_t length) {
    auto buffer = std::make_shared<TMemoryBuffer>();
    TBinaryProtocol protocol(buffer);
    protocol.writeMessageBegin(method, apache::thrift::protocol::T_REPLY, 0);
    protocol.writeStructBegin("result");
    protocol.writeFieldBegin("success", apache::thrift::protocol::T_STRING, 0);
    // A binary protocol string is an i32 length followed by its bytes, so this writes just the
    // prefix: with 1000 the client is told to expect 1000 bytes and gets none. The message stops
    // here, inside the field, with no closing parts.
    protocol.writeI32(length);
    return BufferBytes(*buffer);
}

}  // namespace netkit
