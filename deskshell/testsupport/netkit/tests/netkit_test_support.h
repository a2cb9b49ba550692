#pragma once

#include <QByteArray>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>

// The outcome of one request made with Qt's network access.
struct Fetched {
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QList<QSslError> sslErrors;
    qint64 received = 0;  // the most bytes reported by the download progress
};

// Sends the request (GET, or POST of the body or multipart) straight to the
// loopback server, never through a proxy, and waits for its end; a request
// without a transfer time-out of its own ends only when it hangs (60 s
// without a byte). With `stallMs`, a reply whose bytes stop coming for that
// long after its first ones is aborted (OperationCanceledError, as at a
// time-out): a stall is seen without racing the first bytes against a
// time-out that runs from the request's start.
inline Fetched Fetch(QNetworkRequest request, const QByteArray& verb = "GET", const QByteArray& body = QByteArray(),
                     QHttpMultiPart* multipart = nullptr, int stallMs = 0) {
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    if (request.transferTimeout() == 0) request.setTransferTimeout(60000);
    QNetworkReply* reply = nullptr;
    if (multipart) {
        reply = manager.post(request, multipart);
    } else if (verb == "GET") {
        reply = manager.get(request);
    } else {
        reply = manager.sendCustomRequest(request, verb, body);
    }
    Fetched result;
    QTimer stall;
    stall.setSingleShot(true);
    QObject::connect(&stall, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::sslErrors,
                     [&result](const QList<QSslError>& errors) { result.sslErrors += errors; });
    QObject::connect(reply, &QNetworkReply::downloadProgress,
                     [&result](qint64 received, qint64) { result.received = std::max(result.received, received); });
    // Qt holds its progress reports back for a while; readyRead comes with
    // each arrival (nothing is read before the end, so all that came waits).
    QObject::connect(reply, &QNetworkReply::readyRead, [&result, &stall, reply, stallMs] {
        result.received = std::max(result.received, reply->bytesAvailable());
        if (stallMs > 0) stall.start(stallMs);
    });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->isOpen()) result.body = reply->readAll();
    result.error = reply->error();
    delete reply;
    return result;
}
