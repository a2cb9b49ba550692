#include "deskshell/net/QHttpDownLoad.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include "deskshell/net/HttpTransport.h"

QHttpDownLoad::QHttpDownLoad(QObject* parent) : QObject(parent) {}

int QHttpDownLoad::downLoadFile(const QString& url, const QString& filePath) {
    m_finished = false;
    m_result = -1;
    m_file.setFileName(filePath);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_finished = true;
        return -1;
    }
    m_fileName = QFileInfo(filePath).fileName();
    auto* manager = new QNetworkAccessManager(this);
    QNetworkRequest request = http_transport::MakeRequest(url, http_transport::kDownloadUserAgent);
    http_transport::UseSystemTls(request);
    connect(manager, &QNetworkAccessManager::finished, this, &QHttpDownLoad::replyFinished);
    m_reply = manager->get(request);
    Q_EMIT downLoadProgress(m_fileName, 0);
    connect(m_reply, &QNetworkReply::readyRead, this, &QHttpDownLoad::readContent);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &QHttpDownLoad::loadProgress);
    m_sinceBytes.start();
    const int result = waitFinished();
    // The reply has finished; the manager takes it with it.
    delete manager;
    return result;
}

int QHttpDownLoad::waitFinished() {
    while (!m_finished) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
        // A stalled or stopped transfer ends as a network error
        // (replyFinished follows).
        const bool stalled = m_sinceBytes.isValid() && m_sinceBytes.elapsed() > http_transport::TransferIdleLimitMs();
        const bool stopped = m_stop && m_stop->load();
        if (!m_finished && m_reply && (stalled || stopped)) m_reply->abort();
    }
    return m_result;
}

void QHttpDownLoad::readContent() {
    if (m_reply) m_file.write(m_reply->readAll());
}

void QHttpDownLoad::replyFinished(QNetworkReply* reply) {
    if (reply == m_reply && reply->isOpen()) m_file.write(reply->readAll());
    m_result = reply->error() != QNetworkReply::NoError ? -2 : 0;
    reply->deleteLater();
    if (reply == m_reply) m_reply = nullptr;
    m_file.flush();
    m_file.close();
    m_finished = true;
}

void QHttpDownLoad::loadProgress(qint64 bytesReceived, qint64 bytesTotal) {
    m_sinceBytes.restart();
    const double percent = bytesTotal > 0 ? static_cast<double>(bytesReceived) * 100.0 / static_cast<double>(bytesTotal) : 0.0;
    Q_EMIT downLoadProgress(m_fileName, percent);
}

QSimpleFileDownThread::QSimpleFileDownThread(QObject* parent) : QThread(parent) {}

void QSimpleFileDownThread::SetParam(const QString& url, const QString& targetPath) {
    m_url = url;
    m_targetPath = targetPath;
}

void QSimpleFileDownThread::run() {
    QHttpDownLoad downloader;
    const int result = downloader.downLoadFile(m_url, m_targetPath);
    Q_EMIT fileDownFinish(result == 0 ? m_targetPath : QString());
}
