/*
 * Answers HTTP requests from a socket server that lives on a worker thread, with replies scripted
 * from the caller's thread. The bytes of a connection gather until ParseRequest finds a complete
 * request; Handle then records it, asks ReplyFor for an answer and passes that to Send after the
 * reply's delay. Scripts and recorded requests are shared by both threads behind one mutex. Start
 * returns only once the attempt to listen is over, and the destructor ends the worker thread
 * before the members it uses are destroyed.
 */
#include "deskshell/testsupport/netkit/HttpTestServer.h"

#include <memory>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>

#include "platform/ThreadHandOver.h"

namespace netkit {

namespace {

HttpHeaders ParseHeaderLines(const QByteArray& text) {
    HttpHeaders headers;
    for (const QByteArray& line : text.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        const int colon = trimmed.indexOf(':');
        // Drops lines without a colon and lines with nothing before it. Only the first colon
        // separates, so "Host: a:80" gives the value "a:80".
        if (colon <= 0) continue;
        headers.append({trimmed.left(colon).trimmed(), trimmed.mid(colon + 1).trimmed()});
    }
    return headers;
}

// A missing header and a header with an empty value look the same to the caller.
QByteArray FindHeader(const HttpHeaders& headers, const QByteArray& name) {
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) return header.second;
    }
    return QByteArray();
}

QByteArray Unquoted(QByteArray value) {
    value = value.trimmed();
    // A value of a single quote both starts and ends with one; the size check leaves it as it is.
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) value = value.mid(1, value.size() - 2);
    return value;
}

// A parameter (name=value or name="value") of a header value such as
// Content-Disposition or Content-Type.
QByteArray HeaderParameter(const QByteArray& value, const QByteArray& name) {
    for (const QByteArray& item : value.split(';')) {
        const QByteArray trimmed = item.trimmed();
        const int equals = trimmed.indexOf('=');
        // In `form-data; name="a"` the first item has no equals sign and is passed over, and the
        // second yields a.
        if (equals > 0 && trimmed.left(equals).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            return Unquoted(trimmed.mid(equals + 1));
        }
    }
    return QByteArray();
}

HttpPart ParsePart(const QByteArray& chunk) {
    HttpPart part;
    const int headerEnd = chunk.indexOf("\r\n\r\n");
    // Without a blank line there are no headers to tell apart, so the whole chunk counts as data.
    if (headerEnd < 0) {
        part.data = chunk;
        return part;
    }
    part.headers = ParseHeaderLines(chunk.left(headerEnd));
    part.data = chunk.mid(headerEnd + 4);
    const QByteArray disposition = FindHeader(part.headers, "Content-Disposition");
    part.name = HeaderParameter(disposition, "name");
    part.fileName = HeaderParameter(disposition, "filename");
    part.contentType = FindHeader(part.headers, "Content-Type");
    return part;
}

// The length is passed separately because Progress may announce a body other than the one in the
// reply.
QByteArray StatusHead(const HttpReply& reply, qint64 contentLength) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " " + reply.reason + "\r\n";
    if (reply.announceLength) head += "Content-Length: " + QByteArray::number(contentLength) + "\r\n";
    head += "Connection: close\r\n";
    for (const auto& header : reply.headers) head += header.first + ": " + header.second + "\r\n";
    return head + "\r\n";
}

// One connection's request as it arrives.
struct Incoming {
    QByteArray bytes;
    // Set once a complete request was parsed; whatever the connection delivers later gets no
    // second answer.
    bool handled = false;
};

// Parses a complete request from `bytes`; false while it is incomplete.
bool ParseRequest(const QByteArray& bytes, HttpRequest& request) {
    // For "GET /a HTTP/1.1", CRLF, "Host: x" and a blank line, lineEnd is 15 and headerEnd 24, so
    // the header text starts at 17 and is 24 - 15 - 2 = 7 bytes long.
    const int headerEnd = bytes.indexOf("\r\n\r\n");
    if (headerEnd < 0) return false;
    const int lineEnd = bytes.indexOf("\r\n");
    const QList<QByteArray> line = bytes.left(lineEnd).split(' ');
    // value() yields an empty array for a missing field, so a short request line needs no check of
    // its own.
    request.method = line.value(0);
    request.target = line.value(1);
    request.version = line.value(2);
    request.headers = ParseHeaderLines(bytes.mid(lineEnd + 2, headerEnd - lineEnd - 2));
    // A missing or unreadable length converts to 0, which makes the request complete at the blank
    // line.
    const qint64 length = request.Header("Content-Length").toLongLong();
    // Parsing starts over from the first byte at the next arrival. By now `request` is partly
    // filled, so the caller must discard it when the result is false.
    if (bytes.size() - headerEnd - 4 < length) return false;
    request.body = bytes.mid(headerEnd + 4, static_cast<int>(length));
    const QByteArray type = request.Header("Content-Type");
    // Only the comparison uses lower case; the boundary is taken from the original value because
    // its case matters.
    if (type.trimmed().toLower().startsWith("multipart/form-data")) {
        request.parts = ParseMultipart(request.body, MultipartBoundary(type));
    }
    return true;
}

}  // namespace

// The server of the worker thread.
class HttpServerWorker : public QTcpServer {
public:
    // Runs on the creating thread, before the move to the worker thread. The owner is kept by
    // reference and must outlive this object.
    HttpServerWorker(HttpTestServer& owner, bool tls, const QSslCertificate& certificate, const QSslKey& key)
        : m_owner(owner), m_tls(tls), m_certificate(certificate), m_key(key) {}

protected:
    // Creates the socket here so that a connection can become a TLS one. The sockets are children
    // of the server and are deleted with it.
    void incomingConnection(qintptr descriptor) override {
        QTcpSocket* socket = nullptr;
        if (m_tls) {
            auto* secure = new QSslSocket(this);
            secure->setSocketDescriptor(descriptor);
            // Certificate and key have to be in place before the handshake starts; VerifyNone
            // means that the client is not asked for a certificate.
            secure->setLocalCertificate(m_certificate);
            secure->setPrivateKey(m_key);
            secure->setPeerVerifyMode(QSslSocket::VerifyNone);
            secure->startServerEncryption();
            socket = secure;
        } else {
            socket = new QTcpSocket(this);
            socket->setSocketDescriptor(descriptor);
        }
        // The two signal connections share no state; the buffer belongs to the readyRead handler
        // and lives as long as that connection of signal and slot.
        auto incoming = std::make_shared<Incoming>();
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, incoming] {
            incoming->bytes += socket->readAll();
            Handle(socket, *incoming);
        });
        // Deleting the socket also cancels the timers that use it as their context, which ends
        // delayed, trickled and chunked replies.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    void Handle(QTcpSocket* socket, Incoming& incoming) {
        if (incoming.handled) return;
        HttpRequest request;
        if (!ParseRequest(incoming.bytes, request)) return;
        incoming.handled = true;
        request.tls = m_tls;
        m_owner.Record(request);
        const HttpReply reply = m_owner.ReplyFor(request);
        // Even a delay of 0 goes through the event loop. The reply is captured by value because
        // the local one is gone when the timer fires.
        QTimer::singleShot(reply.delayMs, socket, [socket, reply] { Send(socket, reply); });
    }

    static void Send(QTcpSocket* socket, const HttpReply& reply) {
        switch (reply.behaviour) {
            case HttpReply::Behaviour::Answer:
                socket->write(StatusHead(reply, reply.body.size()) + reply.body);
                // Closes only after the queued bytes were written, so the body is not cut short.
                socket->disconnectFromHost();
                break;
            case HttpReply::Behaviour::Progress: {
                // A stall needs at least one byte left to send. A shorter body is therefore
                // replaced: 1024 bytes are announced and 1 is sent.
                const QByteArray body = reply.body.size() >= 2 ? reply.body : QByteArray(1024, 'p');
                socket->write(StatusHead(reply, body.size()) + body.left(1));
                break;
            }
            case HttpReply::Behaviour::Drop:
                // Unlike disconnectFromHost, this closes at once without waiting for queued data.
                socket->abort();
                break;
            case HttpReply::Behaviour::Silence:
                break;
            case HttpReply::Behaviour::Trickle:
                socket->write(StatusHead(reply, reply.body.size()));
                SendPiece(socket, reply, 0);
                break;
            case HttpReply::Behaviour::EndlessChunks: {
                HttpReply chunked = reply;
                // A chunked body must not come with a Content-Length, so the head is built from a
                // changed copy. SendChunk needs only the body and the interval and takes the
                // original.
                chunked.announceLength = false;
                chunked.headers.append(qMakePair(QByteArray("Transfer-Encoding"), QByteArray("chunked")));
                socket->write(StatusHead(chunked, 0));
                SendChunk(socket, reply);
                break;
            }
        }
    }

    // One chunk of an endless body, while the client is there; little is
    // queued at a time, so a client that stops reading holds no memory here.
    static void SendChunk(QTcpSocket* socket, const HttpReply& reply) {
        // Ends the chain of timers once the client has left.
        if (socket->state() != QAbstractSocket::ConnectedState) return;
        // With 1 MiB or more waiting, this round writes nothing but the timer goes on. The size
        // line is hexadecimal, so 26 bytes are announced as "1a". The body must not be empty,
        // since a chunk of size 0 marks the end.
        if (socket->bytesToWrite() < (1 << 20))
            socket->write(QByteArray::number(reply.body.size(), 16) + "\r\n" + reply.body + "\r\n");
        QTimer::singleShot(reply.pieceIntervalMs, socket, [socket, reply] { SendChunk(socket, reply); });
    }

    // One piece of a trickled body; the next follows after the interval.
    static void SendPiece(QTcpSocket* socket, const HttpReply& reply, int offset) {
        // At least one byte per piece keeps the offset moving when pieceBytes is 0 or negative.
        const int size = std::max(1, reply.pieceBytes);
        socket->write(reply.body.mid(offset, size));
        // A body of 5 bytes in pieces of 2 goes out at offsets 0, 2 and 4, and 4 + 2 >= 5 closes
        // the connection. An empty body closes on the first call.
        if (offset + size >= reply.body.size()) {
            socket->disconnectFromHost();
            return;
        }
        QTimer::singleShot(reply.pieceIntervalMs, socket,
                           [socket, reply, offset, size] { SendPiece(socket, reply, offset + size); });
    }

    HttpTestServer& m_owner;
    bool m_tls;
    QSslCertificate m_certificate;
    QSslKey m_key;
};

QByteArray HttpRequest::Header(const QByteArray& name) const {
    return FindHeader(headers, name);
}

QByteArray HttpRequest::Path() const {
    // Replies are looked up by this path, so "/a?x=1" and "/a" share one script.
    const int query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

QByteArray MultipartBoundary(const QByteArray& contentType) {
    return HeaderParameter(contentType, "boundary");
}

// Walks from delimiter to delimiter, with `at` on the leading dashes of the current one. Text
// before the first delimiter is skipped, and a part without a delimiter after it is left out.
QList<HttpPart> ParseMultipart(const QByteArray& body, const QByteArray& boundary) {
    QList<HttpPart> parts;
    // An empty boundary would make the delimiter a bare "--", which can occur anywhere in the
    // data.
    if (boundary.isEmpty()) return parts;
    const QByteArray delimiter = "--" + boundary;
    int at = body.indexOf(delimiter);
    while (at >= 0) {
        int start = at + delimiter.size();
        if (body.mid(start, 2) == "--") break;  // the closing delimiter
        start = body.indexOf("\r\n", start);
        if (start < 0) break;
        start += 2;
        // The line break before a delimiter belongs to the delimiter, so it is not part of the
        // data.
        const int next = body.indexOf("\r\n" + delimiter, start);
        if (next < 0) break;
        parts.append(ParsePart(body.mid(start, next - start)));
        // Steps over that line break, back onto the dashes.
        at = next + 2;
    }
    return parts;
}

HttpTestServer::HttpTestServer() {
    Start(false, QSslCertificate(), QSslKey());
}

HttpTestServer::HttpTestServer(const QSslCertificate& certificate, const QSslKey& key) {
    Start(true, certificate, key);
}

void HttpTestServer::Start(bool tls, const QSslCertificate& certificate, const QSslKey& key) {
    m_tls = tls;
    // Created without a parent, because Qt does not move an object that has one to another thread.
    m_worker = new HttpServerWorker(*this, tls, certificate, key);
    m_worker->moveToThread(&m_thread);
    m_thread.start();
    quint16 port = 0;
    // The call blocks until the worker has run it, which is why the lambda may write to the local
    // `port`. The thread must be running by then, or nobody would execute the call.
    platform::EmitAcross([&] {
        QMetaObject::invokeMethod(
            m_worker,
            [this, &port] {
                // Port 0 lets the system choose. If listening fails, `port` stays 0 and
                // Listening() reports false.
                if (m_worker->listen(QHostAddress::LocalHost, 0)) port = m_worker->serverPort();
            },
            Qt::BlockingQueuedConnection);
    });
    m_port = port;
}

HttpTestServer::~HttpTestServer() {
    // The worker and its connections are deleted as its thread finishes.
    HttpServerWorker* worker = m_worker;
    // Closing runs on the worker's thread, where its sockets belong. It must come before quit(),
    // since the blocking call needs a running event loop.
    platform::EmitAcross([&] {
        QMetaObject::invokeMethod(
            worker,
            [worker] {
                worker->close();
                worker->deleteLater();
            },
            Qt::BlockingQueuedConnection);
    });
    m_thread.quit();
    // After this no code of the worker can touch the mutex, the scripts or the recorded requests,
    // which are destroyed next.
    m_thread.wait();
}

QString HttpTestServer::BaseUrl() const {
    return QString(m_tls ? "https" : "http") + "://127.0.0.1:" + QString::number(m_port);
}

void HttpTestServer::SetReply(const QByteArray& path, const HttpReply& reply) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replies[path] = reply;
}

void HttpTestServer::QueueReply(const QByteArray& path, const HttpReply& reply) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queued[path].append(reply);
}

void HttpTestServer::SetResponder(const QByteArray& path, Responder responder) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_responders[path] = std::move(responder);
}

void HttpTestServer::SetDefaultReply(const HttpReply& reply) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_default = reply;
}

void HttpTestServer::ServeFolder(const QByteArray& prefix, const QString& folder) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_folderPrefix = prefix;
    // Stored absolute and cleaned, since ServeFile compares cleaned paths with it as text.
    m_folder = QDir(folder).absolutePath();
}

QList<HttpRequest> HttpTestServer::Requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

bool HttpTestServer::WaitForRequests(int count, int timeoutMs) const {
    QDeadlineTimer deadline(timeoutMs);
    // The count is checked before the deadline, so requests that are already there succeed even
    // with a timeout of 0. Each check takes the lock only briefly, which leaves the worker free to
    // record.
    while (Requests().size() < count) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(5);
    }
    return true;
}

void HttpTestServer::Record(const HttpRequest& request) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.append(request);
}

// The order decides: queued reply, scripted reply, responder, served folder, default. A scripted
// reply thus hides a responder for the same path.
HttpReply HttpTestServer::ReplyFor(const HttpRequest& request) {
    std::unique_lock<std::mutex> lock(m_mutex);
    auto queued = m_queued.find(request.Path());
    if (queued != m_queued.end() && !queued->isEmpty()) return queued->takeFirst();
    const auto scripted = m_replies.find(request.Path());
    if (scripted != m_replies.end()) return *scripted;
    const auto responder = m_responders.find(request.Path());
    if (responder != m_responders.end()) {
        // Outside the lock: the responder may read the server's state.
        const Responder answer = *responder;
        // The mutex is not recursive, so a responder calling Requests() would otherwise block
        // forever. The copy stays valid if SetResponder replaces the function meanwhile.
        lock.unlock();
        return answer(request);
    }
    HttpReply reply;
    // Runs with the mutex held and therefore must not lock it again.
    if (ServeFile(request, reply)) return reply;
    return m_default;
}

// A file of the served folder; the name must stay inside the folder.
bool HttpTestServer::ServeFile(const HttpRequest& request, HttpReply& reply) const {
    // The added slash keeps a prefix "/files" from matching "/files2/a".
    if (m_folder.isEmpty() || !request.Path().startsWith(m_folderPrefix + "/")) return false;
    // Decoding comes before cleaning, so an encoded ".." is resolved too. With the folder "/srv",
    // the name "../x" becomes "/x" and fails the comparison below.
    const QString name = QUrl::fromPercentEncoding(request.Path().mid(m_folderPrefix.size() + 1));
    const QString path = QDir::cleanPath(m_folder + "/" + name);
    QFile file(path);
    if (name.isEmpty() || !path.startsWith(m_folder + "/") || !QFileInfo(path).isFile() ||
        !file.open(QIODevice::ReadOnly)) {
        // Returns true all the same: the request falls under the prefix, so the default reply must
        // not step in.
        reply.status = 404;
        reply.reason = "Not Found";
        return true;
    }
    reply.body = file.readAll();
    return true;
}

}  // namespace netkit
