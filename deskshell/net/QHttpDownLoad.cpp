/*
 * Downloads one URL into a file while the calling thread waits in short event loops. downLoadFile
 * sends the request, and the reply's signals then run the slots on the same thread: they write the
 * bytes, watch the size and report progress. replyFinished settles the result and sets m_finished,
 * which ends the wait. m_failure holds the class's own reason for ending a transfer and takes
 * precedence over the network error that the abort itself causes.
 */
#include "deskshell/net/QHttpDownLoad.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include "deskshell/net/HttpTransport.h"

namespace {

constexpr qint64 kReadBufferBytes = 1 << 20;
constexpr int kTooLarge = -3;
constexpr int kTooLong = -4;
constexpr int kRefused = -5;

}  // namespace

QHttpDownLoad::QHttpDownLoad(QObject* parent) : QObject(parent) {}

// One object serves one download at a time: the state lives in members, and other events of the
// thread run during the wait.
int QHttpDownLoad::downLoadFile(const QString& url, const QString& filePath) {
    m_finished = false;
    m_result = -1;
    m_written = 0;
    m_failure = 0;
    QNetworkRequest request = http_transport::MakeRequest(url, http_transport::kDownloadUserAgent);
    // This check comes before the open, whose Truncate would empty an existing file even for a
    // refused URL.
    if (!http_transport::IsWebUrl(request.url())) {
        m_finished = true;
        return kRefused;
    }
    m_file.setFileName(filePath);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_finished = true;
        return -1;
    }
    m_fileName = QFileInfo(filePath).fileName();
    auto* manager = new QNetworkAccessManager(this);
    // The TLS setup has to be in the request before get(), which takes the request as it stands.
    http_transport::UseSystemTls(request);
    connect(manager, &QNetworkAccessManager::finished, this, &QHttpDownLoad::replyFinished);
    m_reply = manager->get(request);
    // The reply holds at most this much that has not been written yet, so
    // memory does not grow with the file when the network outpaces the disk.
    m_reply->setReadBufferSize(kReadBufferBytes);
    Q_EMIT downLoadProgress(m_fileName, 0);
    connect(m_reply, &QNetworkReply::readyRead, this, &QHttpDownLoad::readContent);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &QHttpDownLoad::loadProgress);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &QHttpDownLoad::checkAnnouncedSize);
    m_sinceBytes.start();
    m_sinceStart.start();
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
        const int idle = http_transport::TransferIdleLimitMs();
        const bool stalled = m_sinceBytes.isValid() && m_sinceBytes.elapsed() > idle;
        const bool late = m_sinceStart.isValid() && m_sinceStart.elapsed() > http_transport::TransferTotalLimitMs(idle);
        const bool stopped = m_stop && m_stop->load();
        // Running late records its own code, while a stall or a stop just aborts and so ends as
        // -2. An abort can run replyFinished at once, which clears m_reply, so the next line tests
        // both again.
        if (!m_finished && m_reply && late) fail(kTooLong);
        if (!m_finished && m_reply && (stalled || stopped)) m_reply->abort();
    }
    return m_result;
}

void QHttpDownLoad::fail(int result) {
    // The first reason stays, even if another limit is hit while the abort is under way.
    if (m_failure == 0) m_failure = result;
    if (m_reply && !m_reply->isFinished()) m_reply->abort();
}

void QHttpDownLoad::readContent() {
    if (!m_reply || m_failure != 0) return;
    const QByteArray bytes = m_reply->readAll();
    // The count is checked before the write, so a block that would pass the cap is dropped whole.
    // This also covers answers that announce no length.
    if (m_written + bytes.size() > http_transport::MaxDownloadBytes()) {
        fail(kTooLarge);
        return;
    }
    m_written += bytes.size();
    m_file.write(bytes);
}

void QHttpDownLoad::checkAnnouncedSize() {
    bool known = false;
    // Without a length header known stays false, and the running count in readContent decides
    // alone.
    const qint64 announced = m_reply ? m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known) : 0;
    if (known && announced > http_transport::MaxDownloadBytes()) fail(kTooLarge);
}

void QHttpDownLoad::replyFinished(QNetworkReply* reply) {
    // Fetches what is still buffered, and must come before the result is set because it can still
    // fail as too large. An aborted reply is closed and has nothing to read.
    if (reply == m_reply && reply->isOpen()) readContent();
    const int http = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool redirect = reply->error() == QNetworkReply::InsecureRedirectError || (http >= 300 && http < 400);
    if (m_failure == 0 && redirect) m_failure = kRefused;
    // The class's own code goes first, then any network error as -2, then 0.
    m_result = m_failure != 0 ? m_failure : reply->error() != QNetworkReply::NoError ? -2 : 0;
    reply->deleteLater();
    if (reply == m_reply) m_reply = nullptr;
    m_file.flush();
    // The file is closed before m_finished is set, so the caller gets a complete, closed file.
    m_file.close();
    m_finished = true;
}

void QHttpDownLoad::loadProgress(qint64 bytesReceived, qint64 bytesTotal) {
    m_sinceBytes.restart();
    // 512 of 2048 bytes gives 25.0; a total of -1 or 0 gives 0.0 and avoids the division.
    const double percent = bytesTotal > 0 ? static_cast<double>(bytesReceived) * 100.0 / static_cast<double>(bytesTotal) : 0.0;
    Q_EMIT downLoadProgress(m_fileName, percent);
    Q_EMIT downLoadBytes(m_fileName, bytesReceived, bytesTotal);
}

QSimpleFileDownThread::QSimpleFileDownThread(QObject* parent) : QThread(parent) {}

void QSimpleFileDownThread::SetParam(const QString& url, const QString& targetPath) {
    m_url = url;
    m_targetPath = targetPath;
}

void QSimpleFileDownThread::run() {
    // Created inside run() so that the downloader and its network objects belong to this thread,
    // whose events the download's own wait handles.
    QHttpDownLoad downloader;
    const int result = downloader.downLoadFile(m_url, m_targetPath);
    Q_EMIT fileDownFinish(result == 0 ? m_targetPath : QString());
}
