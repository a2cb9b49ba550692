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

// The outcome of one request made with Qt's network access.
struct Fetched {
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QList<QSslError> sslErrors;
    qint64 received = 0;  // the most bytes reported by the download progress
};

// Sends the request (GET, or POST of the body or multipart) straight to the
// loopback server, never through a proxy, and waits for its end.
inline Fetched Fetch(QNetworkRequest request, const QByteArray& verb = "GET", const QByteArray& body = QByteArray(),
                     QHttpMultiPart* multipart = nullptr) {
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    if (request.transferTimeout() == 0) request.setTransferTimeout(10000);
    QNetworkReply* reply = nullptr;
    if (multipart) {
        reply = manager.post(request, multipart);
    } else if (verb == "GET") {
        reply = manager.get(request);
    } else {
        reply = manager.sendCustomRequest(request, verb, body);
    }
    Fetched result;
    QObject::connect(reply, &QNetworkReply::sslErrors,
                     [&result](const QList<QSslError>& errors) { result.sslErrors += errors; });
    QObject::connect(reply, &QNetworkReply::downloadProgress,
                     [&result](qint64 received, qint64) { result.received = std::max(result.received, received); });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->isOpen()) result.body = reply->readAll();
    result.error = reply->error();
    delete reply;
    return result;
}
