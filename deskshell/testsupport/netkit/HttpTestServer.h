#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QThread>

#include <functional>
#include <mutex>

namespace netkit {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// What the server answers to a request.
struct HttpReply {
    enum class Behaviour {
        Answer,    // status line, headers and body
        Progress,  // headers announcing the whole body, its first byte, then a stall
        Drop,      // the connection is closed without an answer
        Silence,   // nothing is sent and the connection stays open
        Trickle,   // headers announcing the whole body, then the body in
                   // pieces of `pieceBytes`, one every `pieceIntervalMs`
        EndlessChunks,  // chunked transfer coding, the body as one chunk every
                        // `pieceIntervalMs` (1 or more: 0 starves the
                        // server's socket), never the last chunk
    };
    int status = 200;
    QByteArray reason = "OK";
    HttpHeaders headers;  // besides Content-Length and Connection
    QByteArray body;
    int delayMs = 0;  // before anything is sent
    Behaviour behaviour = Behaviour::Answer;
    int pieceBytes = 1;        // Trickle only
    int pieceIntervalMs = 100;  // Trickle only
    bool announceLength = true;  // false: no Content-Length, the end of the body closes the connection
};

// One part of a multipart/form-data body.
struct HttpPart {
    HttpHeaders headers;
    QByteArray name;      // from Content-Disposition
    QByteArray fileName;  // from Content-Disposition, empty for a plain field
    QByteArray contentType;
    QByteArray data;
};

// A request as the server received it.
struct HttpRequest {
    QByteArray method;
    QByteArray target;  // the request line's target, e.g. "/upload?x=1"
    QByteArray version;
    HttpHeaders headers;
    QByteArray body;
    QList<HttpPart> parts;  // for multipart/form-data bodies
    bool tls = false;

    // The first header of that name (case-insensitive), or empty.
    QByteArray Header(const QByteArray& name) const;
    QByteArray Path() const;  // the target without its query
};

class HttpServerWorker;

// HTTP/1.1 on 127.0.0.1 and a free port, served by a QTcpServer on a thread
// of its own, optionally over TLS (QSslSocket with the given certificate and
// key). Every request is recorded; its answer is the reply scripted for its
// path, a file of a served folder, or the default reply (200, empty body).
// Each connection carries one request and is closed after the answer.
class HttpTestServer {
public:
    HttpTestServer();
    // TLS with this server certificate and key (see TestCa).
    HttpTestServer(const QSslCertificate& certificate, const QSslKey& key);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    bool Listening() const { return m_port != 0; }
    quint16 Port() const { return m_port; }
    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>".
    QString BaseUrl() const;

    void SetReply(const QByteArray& path, const HttpReply& reply);
    // A reply used once, for the next request of the path (queued replies
    // go in order, before the path's scripted reply).
    void QueueReply(const QByteArray& path, const HttpReply& reply);
    void SetDefaultReply(const HttpReply& reply);
    // Answers the requests of the path from their contents: `responder`
    // runs on the server's thread for each request that no queued or
    // scripted reply answers.
    using Responder = std::function<HttpReply(const HttpRequest&)>;
    void SetResponder(const QByteArray& path, Responder responder);
    // GET <prefix>/<name> answers the file <folder>/<name> (404 when it is
    // missing or the name leaves the folder).
    void ServeFolder(const QByteArray& prefix, const QString& folder);

    QList<HttpRequest> Requests() const;
    // Waits (running no event loop of the caller's) until `count` requests
    // have been recorded; false when the time runs out first.
    bool WaitForRequests(int count, int timeoutMs) const;

    // Used by the server's thread.
    HttpReply ReplyFor(const HttpRequest& request);
    void Record(const HttpRequest& request);

private:
    void Start(bool tls, const QSslCertificate& certificate, const QSslKey& key);
    bool ServeFile(const HttpRequest& request, HttpReply& reply) const;

    QThread m_thread;
    HttpServerWorker* m_worker = nullptr;
    quint16 m_port = 0;
    bool m_tls = false;

    mutable std::mutex m_mutex;
    QMap<QByteArray, HttpReply> m_replies;
    QMap<QByteArray, QList<HttpReply>> m_queued;
    QMap<QByteArray, Responder> m_responders;
    HttpReply m_default;
    QByteArray m_folderPrefix;
    QString m_folder;
    QList<HttpRequest> m_requests;
};

// Reads the parts of a multipart/form-data body with this boundary.
QList<HttpPart> ParseMultipart(const QByteArray& body, const QByteArray& boundary);
// The boundary parameter of a Content-Type value, or empty.
QByteArray MultipartBoundary(const QByteArray& contentType);

}  // namespace netkit
