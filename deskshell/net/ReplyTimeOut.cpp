/*
 * Waits for a network reply under an idle limit, a total limit and a size cap. The calls go in the
 * order Start, Exec, Status. The limits and the cap all end in end(), which records the status and
 * makes the reply's finished signal fire, and that quits the loop in Exec. While m_status is 0 the
 * guard has not ended the wait itself, and Status then takes the reply's own error.
 */
#include "deskshell/net/ReplyTimeOut.h"

#include <QNetworkReply>

#include "deskshell/net/HttpTransport.h"

namespace {

// The status of a wait that ran out (QNetworkReply::TimeoutError).
constexpr int kTimedOut = 4;

}  // namespace

// As the reply's child the guard is deleted with it, so the status must be read before the reply
// goes.
zrNetworkReplyTimeOut::zrNetworkReplyTimeOut(QNetworkReply* reply) : QObject(reply), m_reply(reply) {}

void zrNetworkReplyTimeOut::Start(int timeoutMs) {
    m_timer.setInterval(timeoutMs);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &zrNetworkReplyTimeOut::onTimeOut);
    // The guard's end stands for the reply's, so the wait below ends either way.
    connect(this, &zrNetworkReplyTimeOut::onFinished, m_reply, &QNetworkReply::finished);
    connect(m_reply, &QNetworkReply::finished, &m_loop, &QEventLoop::quit);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &zrNetworkReplyTimeOut::loadProgress);
    // A long upload moves bytes too: they restart the idle limit as well.
    connect(m_reply, &QNetworkReply::uploadProgress, this, &zrNetworkReplyTimeOut::sendProgress);
    m_timer.start();
    m_total.setSingleShot(true);
    m_total.setInterval(http_transport::TransferTotalLimitMs(timeoutMs));
    connect(&m_total, &QTimer::timeout, this, &zrNetworkReplyTimeOut::onTimeOut);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &zrNetworkReplyTimeOut::checkAnnouncedSize);
    m_total.start();
}

int zrNetworkReplyTimeOut::Exec() {
    // A reply that has already finished will not signal again, and a quit before exec() has no
    // effect, so entering the loop now would miss the end.
    if (m_reply->isFinished() || m_status != 0) return 0;
    return m_loop.exec();
}

int zrNetworkReplyTimeOut::Status() {
    // A limit's status wins over the reply's error.
    if (m_status == 0) m_status = static_cast<int>(m_reply->error());
    const int http = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A 302 that arrives without a network error would otherwise count as success.
    if (m_status == 0 && http >= 300 && http < 400) m_status = QNetworkReply::InsecureRedirectError;
    return m_status;
}

void zrNetworkReplyTimeOut::loadProgress(qint64 bytesReceived, qint64) {
    if (bytesReceived > http_transport::MaxReplyBytes()) {
        end(http_transport::kTooLargeStatus);
        return;
    }
    // Bytes are coming: the idle limit starts again.
    if (m_timer.isActive()) m_timer.start();
}

void zrNetworkReplyTimeOut::sendProgress(qint64, qint64) {
    // A timer that end() has stopped must not be started again by late progress.
    if (m_timer.isActive()) m_timer.start();
}

void zrNetworkReplyTimeOut::checkAnnouncedSize() {
    bool known = false;
    const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && announced > http_transport::MaxReplyBytes()) end(http_transport::kTooLargeStatus);
}

void zrNetworkReplyTimeOut::onTimeOut() {
    end(kTimedOut);
}

void zrNetworkReplyTimeOut::end(int status) {
    // The first cause stays. The status is set before the signal, so slots that run during it can
    // read it; the reply is not aborted here.
    if (m_status != 0) return;
    m_status = status;
    m_timer.stop();
    m_total.stop();
    Q_EMIT onFinished();
}
